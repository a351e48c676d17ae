#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs gifski from npm (its package ships a prebuilt binary) into a folder of its own under the
# build folders (default build/bench-tools/gifski), once, for the comparisons in
# bench/gif_quality.cpp and bench/gif_vs_gifski.sh. Prints the binary's path.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p "${1:-build/bench-tools/gifski}"
folder="$(realpath "${1:-build/bench-tools/gifski}")"
binary="$folder/node_modules/gifski/bin/debian/gifski"
if [ ! -x "$binary" ]; then
  (cd "$folder" && npm install --no-audit --no-fund gifski > /dev/null)
fi
"$binary" --version > /dev/null
echo "$binary"
