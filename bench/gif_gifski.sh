#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs gifski from npm (its package ships a prebuilt binary) into a folder outside the
# repository, for the comparison in bench/gif_quality.cpp. Prints the binary's path.
set -euo pipefail
folder="${1:-/tmp/velmora-gifski}"
mkdir -p "$folder"
cd "$folder"
npm install --no-audit --no-fund gifski >/dev/null
binary="$folder/node_modules/gifski/bin/debian/gifski"
"$binary" --version >/dev/null
echo "$binary"
