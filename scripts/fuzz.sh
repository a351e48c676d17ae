#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzzer of the load with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for VELMORA_FUZZ_SECONDS (90 unless set), seeded with the bad-input corpus. What the
# fuzzer learns and any input that fails it stay in build/fuzz/tests/fuzz/load/.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
  -DVELMORA_BENCH=OFF -DVELMORA_FUZZ_SECONDS="${VELMORA_FUZZ_SECONDS:-90}"
cmake --build build/fuzz --target fuzz_load fuzz_seeds
ctest --test-dir build/fuzz --output-on-failure
