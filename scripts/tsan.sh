#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core tests with ThreadSanitizer and runs every test of the folders whose code uses
# threads (CTest label `threads`): the decoder's frame threads and held pictures, the encoder
# path's worker and its event queue (with its file written, failing and taken away under it), the
# GIF writer's colour reduction, and the still pictures a run writes beside its decoding. A report
# of ThreadSanitizer fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON -DVELMORA_BENCH=OFF
cmake --build build/tsan --target test_media test_run test_imaging
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
# The tests are chosen by their label, not by their names: a new test of those folders is never
# left out. Only the labelled programs are built here; the others' placeholders carry no label.
(cd build/tsan && ctest --output-on-failure -L threads -j "$(nproc)")
