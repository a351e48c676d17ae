#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release configuration and starts the window program. Arguments go to velmora.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
# Everything cmake --install lays out is built too (the manual pages beside the programs).
cmake --build build/release
exec build/release/src/velmora "$@"
