#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core tests with ThreadSanitizer and runs the tests of the code that uses threads: the
# encoder path's worker and its event queue (with its file written, failing and taken away under
# it), the GIF writer's colour reduction, and the still pictures a run writes beside its
# decoding. A report of ThreadSanitizer fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON -DVELMORA_BENCH=OFF
cmake --build build/tsan --target test_media test_run test_imaging
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
build/tsan/tests/test_media --gtest_filter='Encoder*:*Encoder*'
build/tsan/tests/test_run --gtest_filter='*Encoder*:*AnimatedGif*:*BestQuality*:*MidRun*:*RunShortcuts*:*RunToTheEnd*:*RunFaults*'
build/tsan/tests/test_imaging --gtest_filter='*AnimatedGif*:*Gif*'
