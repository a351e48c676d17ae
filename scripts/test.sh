#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What CI runs: the threaded tests under ThreadSanitizer, the fuzzer of the load for a bounded
# time, then the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Each step prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
  local name=$1
  shift
  local started=$SECONDS
  echo "==== ${name}"
  "$@"
  echo "==== ${name}: $((SECONDS - started)) s"
}

suite() {
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF
  cmake --build build/test
  (cd build/test && ctest --output-on-failure -j "$(nproc)")
}

step "threads (ThreadSanitizer)" scripts/tsan.sh
step "fuzzer" scripts/fuzz.sh
step "test suite (AddressSanitizer, UndefinedBehaviorSanitizer)" suite
