#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-cli --scenes against the ffmpeg program's two scene detectors, scdet and
# select='gt(scene,T)', on the tests' clip of shots made at a realistic size (bench_content_clip:
# photographs panning, joined by 7 hard cuts and 3 one-second cross-fades, with 4 flashes of one or
# two frames; x264 with B-frames, 25 fps, 19 s), each writing the JPEG pictures of the frames it
# finds. For each tool and threshold: precision, recall and F1 of the shots found (a cut at its
# exact frame, a fade within half a second of its end; the first frame, which velmora always takes
# and the others never, left out), then the wall time of each tool at its default threshold as
# hyperfine's median of whole processes (and the processor time they took), on 2 cores and on all
# cores.
# Target: velmora's F1 at its default threshold above each of ffmpeg's at its best threshold, in no
# more time (5% allowed for noise) than the faster of the two at their default thresholds.
#
# Usage: bench/scene_choice.sh [PATH-TO-velmora-cli]   (default: build/bench/src/velmora-cli)
# SIZE (default 1280x720) sets the clip's size, PAIR (default 0,1) the two cores of the 2-core
# figures, RUNS hyperfine's runs (default 3). The exit status is non-zero when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench_lib.sh
source bench/bench_lib.sh
require_tools ffmpeg hyperfine python3 taskset
cli="$(realpath "${1:-build/bench/src/velmora-cli}")"
generator="$(dirname "$cli")/../bench/bench_content_clip"
[ -x "$cli" ] || { echo "velmora-cli not found at $cli (build the bench folder first)" >&2; exit 1; }
[ -x "$generator" ] || { echo "bench_content_clip not found at $generator (VELMORA_BENCH=ON)" >&2; exit 1; }
size="${SIZE:-1280x720}"
pair="${PAIR:-0,1}"
runs="${RUNS:-3}"

clip="$bench_cache/shots-$size.mp4"
truth="$bench_cache/shots-$size.json"
if [ ! -f "$clip" ] || [ ! -f "$truth" ]; then
  echo "making $(basename "$clip") (once)..." >&2
  "$generator" "$bench_cache/partial-shots.mp4" "${size%x*}" "${size#*x}" > "$bench_cache/partial-shots.json"
  mv "$bench_cache/partial-shots.json" "$truth"
  mv "$bench_cache/partial-shots.mp4" "$clip"
fi

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The frames each tool finds, one number a line, into FILE.
velmora_frames() { # THRESHOLD FILE
  rm -rf "$work/v" && mkdir -p "$work/v"
  "$cli" --quiet -f jpg --jpeg-quality 90 --index csv --scenes "$1" -o "$work/v" "$clip"
  tail -n +2 "$work/v/OutputPics/$(basename "${clip%.*}").frames.csv" | cut -d, -f3 > "$2"
}
ffmpeg_frames() { # FILTER FILE
  rm -rf "$work/f" && mkdir -p "$work/f"
  ffmpeg -nostdin -hide_banner -loglevel info -i "$clip" -vf "$1,showinfo" -fps_mode passthrough -q:v 3 \
    "$work/f/p%05d.jpg" 2>&1 | python3 -c '
import re, sys
rate = float(sys.argv[1])
for line in sys.stdin:
    found = re.search(r"Parsed_showinfo.* pts_time:\s*([0-9.]+)", line)
    if found:
        print(round(float(found.group(1)) * rate))' "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["rate"])' "$truth")" > "$2"
}

# Precision, recall and F1 of the frames in FILE: "P R F1 FOUND".
score() { # FILE
  python3 - "$truth" "$1" << 'EOF'
import json, sys
truth = json.load(open(sys.argv[1]))
found = [int(x) for x in open(sys.argv[2]).read().split()]
found = [f for f in found if f != 0]
used = [False] * len(found)
hits = 0
def take(frame, tolerance):
    best = None
    for i, f in enumerate(found):
        if not used[i] and abs(f - frame) <= tolerance and (best is None or abs(f - frame) < abs(found[best] - frame)):
            best = i
    if best is not None:
        used[best] = True
        return 1
    return 0
for cut in truth["cuts"]:
    hits += take(cut, 0)
for fade in truth["fades"]:
    hits += take(fade, truth["rate"] // 2)
total = len(truth["cuts"]) + len(truth["fades"])
p = hits / len(found) if found else 1.0
r = hits / total
f1 = 2 * p * r / (p + r) if p + r else 0.0
print("%.3f %.3f %.3f %d" % (p, r, f1, len(found)))
EOF
}

rows=()
best_velmora=0 best_scdet=0 best_select=0
better() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)" "$1" "$2"; }
for threshold in 4 6 8 10 12; do
  velmora_frames "$threshold" "$work/found"
  read -r p r f1 n < <(score "$work/found")
  rows+=("$(printf 'velmora --scenes %-12s precision %s recall %s F1 %s (%s shots)' "$threshold" "$p" "$r" "$f1" "$n")")
  if [ "$threshold" = 6 ]; then best_velmora=$f1; fi # the default
done
for threshold in 5 10 15 20 30; do
  ffmpeg_frames "scdet=threshold=$threshold:sc_pass=1" "$work/found"
  read -r p r f1 n < <(score "$work/found")
  rows+=("$(printf 'ffmpeg scdet threshold=%-6s precision %s recall %s F1 %s (%s shots)' "$threshold" "$p" "$r" "$f1" "$n")")
  if better "$f1" "$best_scdet"; then best_scdet=$f1; fi
done
for threshold in 0.1 0.2 0.3 0.4 0.5; do
  ffmpeg_frames "select='gt(scene,$threshold)'" "$work/found"
  read -r p r f1 n < <(score "$work/found")
  rows+=("$(printf "ffmpeg select gt(scene,%-4s) precision %s recall %s F1 %s (%s shots)" "$threshold" "$p" "$r" "$f1" "$n")")
  if better "$f1" "$best_select"; then best_select=$f1; fi
done

# Wall times at the default thresholds: velmora's 6, scdet's 10, the usual 0.3 of select.
time_of() { # CORES COMMAND
  local json="$work/time.json"
  hyperfine --shell bash --style none --runs "$runs" --warmup 1 --export-json "$json" \
    --prepare "rm -rf '$work/t' && mkdir -p '$work/t'" "taskset -c $1 $2" > /dev/null
  # The median wall time, and the mean processor time (user and system) in brackets.
  python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][0]; print('%.3fs (cpu %.3fs)' % (r['median'], r['user'] + r['system']))" "$json"
}
all="0-$(($(nproc) - 1))"
times=()
failed=0
for cores in "$pair" "$all"; do
  ours=$(time_of "$cores" "'$cli' --quiet -f jpg --jpeg-quality 90 --scenes -o '$work/t' '$clip'")
  scdet=$(time_of "$cores" "ffmpeg -nostdin -v error -i '$clip' -vf scdet=threshold=10:sc_pass=1 -fps_mode passthrough -q:v 3 '$work/t/p%05d.jpg'")
  select=$(time_of "$cores" "ffmpeg -nostdin -v error -i '$clip' -vf \"select='gt(scene,0.3)'\" -fps_mode passthrough -q:v 3 '$work/t/p%05d.jpg'")
  label=$([ "$cores" = "$all" ] && echo "$(nproc) cores (all)" || echo "cores $cores")
  times+=("$(printf 'TIME %-16s velmora %s   scdet %s   select %s' "$label" "$ours" "$scdet" "$select")")
  ratio=$(python3 -c "import sys; print('%.3f' % (float(sys.argv[1][:-1]) / min(float(sys.argv[2][:-1]), float(sys.argv[3][:-1]))))" \
    "${ours%% *}" "${scdet%% *}" "${select%% *}")
  verdict=ok
  if ! python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= 1.05 else 1)" "$ratio"; then
    verdict=MISSED
    failed=1
  fi
  times+=("$(printf 'RATIO scene_choice time %-16s ratio %s to the faster ffmpeg (target <= 1.05) %s' "$label" "$ratio" "$verdict")")
done

echo "scene_choice ($(basename "$clip"), $(python3 -c 'import json,sys; t=json.load(open(sys.argv[1])); print("%d frames, %d cuts, %d fades, %d flashes" % (t["frames"], len(t["cuts"]), len(t["fades"]), len(t["flashes"])))' "$truth"); a shared machine is noisy):"
printf '%s\n' "${rows[@]}" "${times[@]}"
verdict=ok
if ! better "$best_velmora" "$best_scdet" || ! better "$best_velmora" "$best_select"; then
  verdict=MISSED
  failed=1
fi
echo "RATIO scene_choice F1 velmora $best_velmora at its default, scdet $best_scdet and select $best_select at their best (target: above both) $verdict"
exit "$failed"
