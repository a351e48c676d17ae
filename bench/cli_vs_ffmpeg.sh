#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-cli against the ffmpeg program as whole processes, on a 60-second 1920x1080 H.264 clip
# with a key frame every 10 s (made once and kept in the temporary folder), writing the same
# number of JPEG pictures:
#   1 picture per second, JPEG quality 90   vs  ffmpeg -i CLIP -vf fps=1 -q:v 3      target <= 1.0
#   0.1 picture per second                  vs  ffmpeg -i CLIP -vf fps=0.1 -q:v 3    target <= 0.5
#   every frame of the first 10 s           vs  ffmpeg -i CLIP -t 10 -q:v 3          target <= 1.1
# Each pair runs ROUNDS times (default 3) in alternating order; the script prints the summed wall
# times and their ratio per case, and exits non-zero when a ratio is above its target.
#
# Usage: bench/cli_vs_ffmpeg.sh [PATH-TO-velmora-cli]   (default: build/bench/src/velmora-cli, which
# bench/run-all.sh builds)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build/bench/src/velmora-cli}"
rounds="${ROUNDS:-3}"
[ -x "$cli" ] || { echo "velmora-cli not found at $cli (build the release folder first)" >&2; exit 1; }

cache="${TMPDIR:-/tmp}/velmora-bench-cache"
# The same clip, under the same name, as the benchmark programs make (bench/BenchSupport.h).
clip="$cache/testsrc2-1080p25-60s-gop10s.mp4"
mkdir -p "$cache"
if [ ! -f "$clip" ]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 60 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 250 -keyint_min 250 -sc_threshold 0 \
    "$cache/testsrc2-1080p25-60s-gop10s.partial.mp4"
  mv "$cache/testsrc2-1080p25-60s-gop10s.partial.mp4" "$clip"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-cli-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Wall time of one command in seconds, its output thrown away.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

add() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a + b }'; }

status=0
run_case() {
  local name="$1" rate="$2" end="$3" pictures="$4" target="$5"
  shift 5
  local cli_total=0 ffmpeg_total=0 round t
  for round in $(seq 1 "$rounds"); do
    rm -rf "$work/cli" "$work/ffmpeg"
    mkdir -p "$work/cli" "$work/ffmpeg"
    if [ $((round % 2)) -eq 0 ]; then
      t=$(seconds ffmpeg -nostdin -hide_banner -loglevel error -i "$clip" "$@" -q:v 3 -frames:v "$pictures" "$work/ffmpeg/picture%04d.jpg")
      ffmpeg_total=$(add "$ffmpeg_total" "$t")
    fi
    t=$(seconds "$cli" --quiet --overwrite replace -o "$work/cli" -f jpg --jpeg-quality 90 -r "$rate" --end "$end" "$clip")
    cli_total=$(add "$cli_total" "$t")
    if [ $((round % 2)) -ne 0 ]; then
      t=$(seconds ffmpeg -nostdin -hide_banner -loglevel error -i "$clip" "$@" -q:v 3 -frames:v "$pictures" "$work/ffmpeg/picture%04d.jpg")
      ffmpeg_total=$(add "$ffmpeg_total" "$t")
    fi
    local written
    written=$(find "$work/cli/OutputPics" -type f | wc -l)
    [ "$written" -eq "$pictures" ] || { echo "velmora-cli wrote $written pictures, not $pictures" >&2; exit 1; }
  done
  local ratio verdict=""
  ratio=$(awk -v a="$cli_total" -v b="$ffmpeg_total" 'BEGIN { printf "%.6f", a / b }')
  if awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r > t) }'; then
    verdict="  ABOVE TARGET"
    status=2
  fi
  printf 'RATIO cli_vs_ffmpeg %s: velmora-cli %.3f s / ffmpeg %.3f s = %.3f (target <= %s)%s\n' \
    "$name" "$cli_total" "$ffmpeg_total" "$ratio" "$target" "$verdict"
}

run_case "1 picture per second over 60 s" 1 60 60 1.0 -vf fps=1
run_case "0.1 picture per second over 60 s" 0.1 60 6 0.5 -vf fps=0.1
run_case "every frame of 10 s" 25 10 250 1.1 -t 10
exit "$status"
