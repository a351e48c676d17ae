#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs velmora-cli of the working tree and of an earlier commit over every output format and its
# options on one clip and compares the written files byte for byte. A change that should not alter
# any picture (a refactor) must leave this silent and exit 0.
#
#   scripts/compare-outputs.sh [BASE]      (default BASE: HEAD~1)
#
# The base commit is built (release, command line only) in a temporary worktree; the working tree's
# velmora-cli is built in build/compare. Exits 1 when any file or any exit status differs.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-HEAD~1}
base_commit=$(git rev-parse --verify "$base^{commit}")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-compare-XXXXXX")
cleanup() {
  git worktree remove --force "$scratch/base" > /dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

build_cli() { # source folder, build folder
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF > /dev/null
  cmake --build "$2" --target velmora-cli > /dev/null
}

git worktree add --detach "$scratch/base" "$base_commit" > /dev/null 2>&1
echo "building velmora-cli of $base ($base_commit) and of the working tree"
build_cli "$scratch/base" "$scratch/base-build"
build_cli . build/compare
base_cli="$scratch/base-build/src/velmora-cli"
this_cli="$PWD/build/compare/src/velmora-cli"

# An odd size with B-frames and some grain, so that scaling, dithering and palettes all have work.
clip="$scratch/clip.mp4"
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc2=size=426x240:rate=25 -t 3 \
  -vf noise=alls=12:allf=t -c:v libx264 -bf 2 -g 50 -pix_fmt yuv420p "$clip"

# The Noise effect draws fresh random numbers on every run, so it is left out.
cases=(
  "-f jpg"
  "-f jpg --jpeg-quality 35 --effect Emboss -r 2.5"
  "-f bmp"
  "-f bmp --bmp-colors bw"
  "-f bmp --bmp-colors bw-dither"
  "-f bmp --bmp-colors 16 --size 101x57 --interpolation smooth"
  "-f bmp --bmp-colors 256"
  "-f animated-gif -r 4"
  "-f animated-gif -r 4 --gif-quality web216 --gif-delay 0.25"
  "-f animated-gif -r 4 --gif-quality gray --no-dither"
  "-f animated-gif -r 4 --gif-quality win20"
  "-f animated-gif -r 4 --gif-quality gray4"
  "-f animated-gif -r 4 --gif-quality mono"
  "-f animated-gif -r 4 --gif-quality win256"
  "-f animated-gif -r 2.5 --gif-quality win256 --start 0.52 --end 2.3 --size 161x91 --effect Blur"
  "-f animated-gif -r 29.97 --gif-quality win256 --start 1 --effect GrayScale"
  "-f still-gif"
  "-f still-gif --gif-quality web216 --effect Blur"
  "-f tga"
  "-f tga --tga-colors mono"
  "-f tga --tga-colors 256 --tga-compress"
  "-f tif"
  "-f tif --tif-colors mono --tif-compression lzw"
  "-f tif --tif-colors 256 --tif-compression zip"
  "-f tif --tif-compression jpeg --size 200x120 --interpolation sawtooth"
  "-f pcx --effect Red"
  "-f png"
  "-f png --effect GrayScale --start 1 --end 2.5 -r 7"
  "-f ico"
  "-f ico --ico-size 16 --ico-colors 16"
  "-f ico --ico-size 64 --ico-colors 16m --ico-transparent FFFFFF"
)

status=0
for index in "${!cases[@]}"; do
  read -r -a options <<< "${cases[$index]}"
  for side in base this; do
    mkdir -p "$scratch/$side-$index"
  done
  base_exit=0; this_exit=0
  "$base_cli" --quiet --overwrite replace -o "$scratch/base-$index" "${options[@]}" "$clip" > /dev/null 2>&1 || base_exit=$?
  "$this_cli" --quiet --overwrite replace -o "$scratch/this-$index" "${options[@]}" "$clip" > /dev/null 2>&1 || this_exit=$?
  files=$(find "$scratch/base-$index" -type f | wc -l)
  if [ "$base_exit" != "$this_exit" ]; then
    echo "DIFFERENT exit status ($base_exit vs $this_exit): ${cases[$index]}"
    status=1
  elif ! diff -r "$scratch/base-$index" "$scratch/this-$index" > /dev/null; then
    echo "DIFFERENT files: ${cases[$index]}"
    status=1
  else
    echo "same ($files files): ${cases[$index]}"
  fi
done
if [ "$status" = 0 ]; then
  echo "all outputs identical"
fi
exit "$status"
