// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::media {

// Keeps the C library from giving the decoder's threads a heap each. Every such heap reserves
// 64 MB of address space, so with one frame thread per processor the heaps alone would outgrow a
// limited address space (ulimit -v) on a many-core machine, long before any picture is large;
// FFmpeg's frame threads then fail allocations they do not all check, and crash. With few heaps
// an allocation fails only when the memory is really used, where it is reported. Called once, at
// the start of the program, before any thread runs.
void KeepThreadHeapsFew();

} // namespace velmora::media
