// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The effect loops are written so that the compiler vectorises them. On x86-64 each kernel is
// also compiled for the AVX-512 level (x86-64-v4) and for AVX2, and the loader picks the best copy
// the processor runs; the baseline copy keeps the program running everywhere else. All copies
// come from the same source (VELMORA_NO_VECTOR_CLONES builds the baseline copy alone).
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(VELMORA_NO_VECTOR_CLONES)
#define VELMORA_VECTOR_KERNEL __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VELMORA_VECTOR_KERNEL
#endif

// Helpers called from a kernel must be inlined into it, so that they share its instruction set.
#if defined(__GNUC__)
#define VELMORA_INLINE_INTO_KERNEL inline __attribute__((always_inline))
#else
#define VELMORA_INLINE_INTO_KERNEL inline
#endif
