#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-cli's choices by frame against the ffmpeg program doing the same job, as whole processes
# writing JPEG pictures, timed by hyperfine, on a clip made once and kept in the temporary folder:
#   60 s 1920x1080 at 25 fps, H.264 (x264 medium, CRF 23, film grain, B-frames), a key frame every 2 s
# Cases (velmora against ffmpeg; ratio of the mean wall times):
#   --key-frames       vs  -skip_frame nokey -i CLIP -vsync 0              target <= 0.5
#   --every-frame 10   vs  -vf select='not(mod(n,10))' -vsync 0            target <= 0.8
# each on 2 cores (taskset) and on every core of the machine. The ratios are printed together at
# the end; the script exits non-zero when a target is missed. RUNS sets hyperfine's runs (default 5).
#
# Usage: bench/frame_choice.sh [PATH-TO-velmora-cli]   (default: build/bench/src/velmora-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="$(realpath "${1:-build/bench/src/velmora-cli}")"
runs="${RUNS:-5}"
[ -x "$cli" ] || { echo "velmora-cli not found at $cli (build the release folder first)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed (sudo apt-get install hyperfine)" >&2; exit 1; }

cache="${TMPDIR:-/tmp}/velmora-bench-cache"
mkdir -p "$cache"
clip="$cache/choice-1080p25-60s-grain-gop2s.mp4"
if [ ! -f "$clip" ]; then
  echo "making $(basename "$clip") (once)..." >&2
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=25,noise=alls=10:allf=t+u" -t 60 \
    -c:v libx264 -preset medium -crf 23 -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0 \
    "$cache/partial-choice.mp4"
  mv "$cache/partial-choice.mp4" "$clip"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ours" "$work/theirs"
all_cores=$(nproc)
results=()
failed=0

# case NAME TARGET CPUS VELMORA-OPTIONS -- FFMPEG-OPTIONS (before and after the input)
run_case() {
  local name="$1" target="$2" cpus="$3"
  shift 3
  local ours=() theirs_before=() theirs_after=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  while [ "$1" != "-i" ]; do theirs_before+=("$1"); shift; done
  shift
  theirs_after=("$@")
  local pin=""
  if [ "$cpus" != "all" ]; then
    pin="taskset -c 0-$((cpus - 1)) "
  fi
  local json="$work/$name-$cpus.json"
  hyperfine --style basic --runs "$runs" --warmup 1 --export-json "$json" \
    --prepare "rm -rf '$work/ours/OutputPics'" --prepare "rm -rf '$work/theirs'; mkdir -p '$work/theirs'" \
    -n velmora "${pin}'$cli' --quiet -f jpg --jpeg-quality 90 -o '$work/ours' ${ours[*]} '$clip'" \
    -n ffmpeg "${pin}ffmpeg -nostdin -hide_banner -loglevel error ${theirs_before[*]} -i '$clip' ${theirs_after[*]} -q:v 3 '$work/theirs/p%05d.jpg'" \
    >&2
  local ratio
  ratio=$(python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results']; print('%.3f' % (r[0]['mean']/r[1]['mean']))" "$json")
  local pictures_ours pictures_theirs
  pictures_ours=$(find "$work/ours/OutputPics" -name '*.jpg' | wc -l)
  pictures_theirs=$(find "$work/theirs" -name '*.jpg' | wc -l)
  local verdict="ok"
  if python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= float(sys.argv[2]) else 1)" "$ratio" "$target"; then
    :
  else
    verdict="MISSED"
    failed=1
  fi
  [ "$pictures_ours" = "$pictures_theirs" ] || { verdict="$verdict, pictures differ"; failed=1; }
  results+=("$(printf 'RATIO frame_choice %-11s %-9s ratio %s (target <= %s, %s pictures each) %s' "$name" \
    "$([ "$cpus" = all ] && echo "$all_cores cores" || echo "$cpus cores")" "$ratio" "$target" "$pictures_ours" "$verdict")")
}

for cpus in 2 all; do
  run_case key-frames 0.5 "$cpus" --key-frames -- -skip_frame nokey -i -vsync 0
  run_case every-10th 0.8 "$cpus" --every-frame 10 -- -i -vf "\"select='not(mod(n,10))'\"" -vsync 0
done

echo "frame_choice ($(basename "$clip"), hyperfine, $runs runs each; a shared machine is noisy):"
printf '%s\n' "${results[@]}"
exit "$failed"
