#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Many videos at once: 40 clips of 10 s at 1280x720 (H.264 with grain, 25 fps, a key frame every
# 2 s), one JPEG (quality 90) a second of each, as whole processes timed by hyperfine:
#   velmora-cli -j N DIR         one call for the whole folder, N videos at once (the default N too)
#   a loop of single runs        for f in DIR/*; do velmora-cli f; done
#   ls | xargs -P N ffmpeg       the ffmpeg program, one process per clip, N at once (-vf fps=1 -q:v 3)
# on each set of CORE_SETS (words: a taskset list such as "13,14", or "all"; default "13,14 all"),
# N being the number of cores of the set. Target: the one velmora-cli call at most 0.7 times the
# ffmpeg fan-out. PARTS=jobs also times -j 1, 2, 4, 8 and 16 on every set, the measurement the
# default of -j rests on. The script exits non-zero when a target is missed. RUNS: hyperfine's
# runs (default 3).
#
# Usage: bench/batch.sh [PATH-TO-velmora-cli]   (default: build/bench/src/velmora-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench_lib.sh
. bench/bench_lib.sh
cli="$(realpath "${1:-build/bench/src/velmora-cli}")"
[ -x "$cli" ] || { echo "velmora-cli not found at $cli (build the release folder first)" >&2; exit 1; }
require_tools hyperfine ffmpeg taskset xargs python3
runs="${RUNS:-3}"
parts="${PARTS:-main}"

clip=$(make_clip batch-720p25-10s-grain.mp4 \
  -f lavfi -i "testsrc2=size=1280x720:rate=25,noise=alls=10:allf=t+u" -t 10 \
  -c:v libx264 -preset medium -crf 23 -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0)
clips="$bench_cache/batch-40-clips"
if [ "$(find "$clips" -name '*.mp4' 2>/dev/null | wc -l)" != 40 ]; then
  rm -rf "$clips"
  mkdir -p "$clips"
  for i in $(seq -w 1 40); do
    cp "$clip" "$clips/take-$i-a.mp4" # names that no other's numbered pictures can meet
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results=()
failed=0

# cpu_list SET: taskset's list; cpu_count SET: how many cores it holds.
cpu_list() { if [ "$1" = all ]; then echo "0-$(($(nproc) - 1))"; else echo "$1"; fi; }
cpu_count() { taskset -c "$(cpu_list "$1")" nproc; }

# timed NAME SET COMMAND: hyperfine's median wall time of the command (a bash text) pinned to the
# set, each run into an emptied $work/out; sets $median.
timed() {
  local name="$1" set="$2" command="$3" json="$work/$1.json"
  if ! hyperfine --shell bash --style none --runs "$runs" --export-json "$json" \
    --prepare "rm -rf '$work/out' && mkdir -p '$work/out'" \
    "taskset -c $(cpu_list "$set") bash -c $(printf '%q' "$command")" > /dev/null; then
    echo "failed: $command" >&2
    exit 1
  fi
  median=$(python3 -c 'import json, sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$json")
  pictures=$(find "$work/out" -name '*.jpg' | wc -l)
}

for set in ${CORE_SETS:-13,14 all}; do
  n=$(cpu_count "$set")
  label="$n cores ($set)"
  ffmpeg_job="cd '$clips' && ls | xargs -P $n -I{} ffmpeg -nostdin -hide_banner -loglevel error -i {} -vf fps=1 -q:v 3 '$work/out/{}-%04d.jpg'"
  timed "ffmpeg-$n" "$set" "$ffmpeg_job"
  ffmpeg_time=$median
  ffmpeg_pictures=$pictures
  timed "velmora-$n" "$set" "'$cli' --quiet -f jpg --jpeg-quality 90 -o '$work/out' '$clips'"
  ours_time=$median
  ours_pictures=$pictures
  timed "loop-$n" "$set" "for f in '$clips'/*.mp4; do '$cli' --quiet -f jpg --jpeg-quality 90 -o '$work/out' \"\$f\"; done"
  loop_time=$median
  r=$(ratio "$ours_time" "$ffmpeg_time")
  verdict=ok
  if above "$r" 0.7; then verdict=MISSED; failed=1; fi
  [ "$ours_pictures" = "$ffmpeg_pictures" ] || { verdict="$verdict, pictures differ ($ours_pictures, $ffmpeg_pictures)"; failed=1; }
  results+=("$(printf 'RATIO batch %-16s velmora -j (default) %6.2f s  loop of single runs %6.2f s  ffmpeg xargs -P %-2s %6.2f s  ratio %s (target <= 0.7, %s pictures) %s' \
    "$label" "$ours_time" "$loop_time" "$n" "$ffmpeg_time" "$r" "$ours_pictures" "$verdict")")
  if [[ " $parts " == *" jobs "* ]]; then
    for j in ${JOBS_LIST:-1 2 4 8 16}; do
      timed "jobs-$j-$n" "$set" "'$cli' --quiet -j $j -f jpg --jpeg-quality 90 -o '$work/out' '$clips'"
      results+=("$(printf 'JOBS  batch %-16s -j %-2s %6.2f s  (against ffmpeg: %s)' "$label" "$j" "$median" "$(ratio "$median" "$ffmpeg_time")")")
    done
  fi
done

machine_note
printf '%s\n' "${results[@]}"
exit "$failed"
