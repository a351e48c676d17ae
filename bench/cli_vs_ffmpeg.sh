#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-cli (and the window's run) against the ffmpeg program as whole processes writing the same
# JPEG pictures, wall time and peak resident memory, on clips made once and kept in the temporary
# folder:
#   main   60 s 1920x1080 H.264 (x264 medium, CRF 23, film grain, B-frames), a key frame every 10 s
#   phone  20 s 1920x1080 at 60 fps, H.264 High with B-frames, a key frame every second
#   4k     8 s 3840x2160 HEVC with B-frames, a key frame every 2 s
# Cases, velmora against ffmpeg (targets hold for the main clip; the others are reported):
#   1 picture per second, JPEG quality 90       vs  -vf fps=1 -q:v 3                target <= 0.85
#   0.1 per second, key frames at picture times  vs  -vf fps=0.1                     target <= 0.15
#   0.1 per second from 5 s (mid-interval)       vs  -ss 5 -vf fps=0.1               target <= 0.5
#   every frame of 10 s                          vs  -t 10                           target <= 0.8
# and velmora against itself:
#   the last 10 s against 10 s in the middle                                         target <= 1.05
#   the window's run (bench_window_run) against velmora-cli, 1 per second            target <= 1.05
#   1 per second over 10 minutes (the main clip ten times over): peak memory against 60 s, and
#   against ffmpeg's for the same job                                                target <= 1.0
# and on each set of cores of CORES (default "2 all": cores 0-1, or the first two of CORE_LIST, then
# every core; the processes pinned with taskset), hyperfine's medians of RUNS runs (default 3), each
# run to the clip's end:
#   every frame of 4 s to PNG                    vs  ffmpeg's default PNG            target <= 0.8,
#                                                    total size                      target <= 1.0
#   every frame of 4 s to TIFF with ZIP          vs  -pix_fmt rgb24                  target <= 0.8,
#                                                    -compression_algo deflate,
#                                                    total size                      target <= 1.0
#   every frame of 10 s to JPEG quality 90       vs  -q:v 3                          target <= 0.7
#   1 picture per second over 60 s, JPEG          vs  -vf fps=1 -q:v 3                target <= 0.6
#   the window's run against velmora-cli, 1 per second                               target <= 1.05
# (the 4 s and 10 s clips are made as the main clip is, each as long as its job).
# Each pair runs ROUNDS times (default 3) in alternating order; the summed wall times give the
# ratio. PARTS chooses what runs (default "main phone 4k memory cores"). The script exits non-zero
# when a target of the main clip or of the core sets is missed.
#
# Usage: bench/cli_vs_ffmpeg.sh [PATH-TO-velmora-cli]   (default: build/bench/src/velmora-cli; the
# window's run is taken from bench/bench_window_run beside its src folder; bench/run-all.sh builds
# both)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build/bench/src/velmora-cli}"
window="$(dirname "$cli")/../bench/bench_window_run"
rounds="${ROUNDS:-3}"
[ -x "$cli" ] || { echo "velmora-cli not found at $cli (build the release folder first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is needed for the memory figures (sudo apt-get install time)" >&2; exit 1; }

# shellcheck source=bench/bench_lib.sh
source bench/bench_lib.sh
cache="$bench_cache"

# The main clip's picture and encoding, for SECONDS of video.
main_like() {
  make_clip "main-1080p25-${1}s-grain-gop10s.mp4" \
    -f lavfi -i "testsrc2=size=1920x1080:rate=25,noise=alls=10:allf=t+u" -t "$1" \
    -c:v libx264 -preset medium -crf 23 -pix_fmt yuv420p -g 250 -keyint_min 250 -sc_threshold 0
}
main_clip=$(main_like 60)
phone_clip=$(make_clip phone-1080p60-20s-high-gop1s.mp4 \
  -f lavfi -i "testsrc2=size=1920x1080:rate=60,noise=alls=8:allf=t+u" -t 20 \
  -c:v libx264 -preset fast -profile:v high -bf 3 -crf 23 -pix_fmt yuv420p -g 60 -keyint_min 60 -sc_threshold 0)
uhd_clip=$(make_clip hevc-2160p30-8s-gop2s.mp4 \
  -f lavfi -i "testsrc2=size=3840x2160:rate=30,noise=alls=8:allf=t+u" -t 8 \
  -c:v libx265 -preset ultrafast -crf 26 -pix_fmt yuv420p \
  -x265-params "log-level=error:keyint=60:min-keyint=60:scenecut=0:bframes=3")
if [ ! -f "$cache/main-1080p25-600s.mp4" ]; then
  list="$cache/ten-times.txt"
  for _ in $(seq 10); do echo "file '$main_clip'"; done > "$list"
  ffmpeg -nostdin -hide_banner -loglevel error -y -f concat -safe 0 -i "$list" -c copy "$cache/partial-long.mp4"
  mv "$cache/partial-long.mp4" "$cache/main-1080p25-600s.mp4"
fi
long_clip="$cache/main-1080p25-600s.mp4"

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-cli-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# measure OUT-FOLDER COMMAND...: runs the command (output thrown away) into a fresh folder and sets
# $wall (seconds) and $rss (peak resident KiB).
measure() {
  local folder="$1"
  shift
  rm -rf "$folder"
  mkdir -p "$folder"
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2> "$work/stderr" ||
    { echo "failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }
  read -r wall rss < "$work/time"
}

add() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }
maximum() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b ? a : b) }'; }

status=0
# verdict RATIO TARGET ENFORCED: prints the verdict; a missed enforced target fails the script.
verdict() {
  if awk -v r="$1" -v t="$2" 'BEGIN { exit !(r > t) }'; then
    if [ "$3" = yes ]; then
      status=2
      echo "  ABOVE TARGET"
    else
      echo "  (above the main clip's target)"
    fi
  fi
}

# velmora-cli's options for every run: JPEG pictures of quality 90, replacing older ones.
jpeg=(--quiet --overwrite replace -f jpg --jpeg-quality 90)

# compare NAME TARGET ENFORCED FIRST SECOND FIRST-LABEL SECOND-LABEL: runs the functions FIRST and
# SECOND (each runs one command through measure) ROUNDS times, in turns which goes first, and prints
# the ratio of FIRST's summed wall time to SECOND's with both peak memories.
compare() {
  # Its names are its own: the functions it runs see the variables of whoever called it.
  local c_name="$1" c_target="$2" c_enforced="$3" c_first="$4" c_second="$5" c_first_label="$6" c_second_label="$7"
  local a=0 b=0 a_rss=0 b_rss=0 round
  for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 0 ]; then
      "$c_second"; b=$(add "$b" "$wall"); b_rss=$(maximum "$b_rss" "$rss")
    fi
    "$c_first"; a=$(add "$a" "$wall"); a_rss=$(maximum "$a_rss" "$rss")
    if [ $((round % 2)) -ne 0 ]; then
      "$c_second"; b=$(add "$b" "$wall"); b_rss=$(maximum "$b_rss" "$rss")
    fi
  done
  local ratio
  ratio=$(awk -v x="$a" -v y="$b" 'BEGIN { printf "%.3f", x / y }')
  printf 'RATIO %s: %s%.2f s / %s%.2f s = %s (target <= %s); peak memory %d MiB / %d MiB%s\n' \
    "$c_name" "$c_first_label" "$a" "$c_second_label" "$b" "$ratio" "$c_target" $((a_rss / 1024)) $((b_rss / 1024)) \
    "$(verdict "$ratio" "$c_target" "$c_enforced")"
  [ "$(verdict "$ratio" "$c_target" "$c_enforced")" != "  ABOVE TARGET" ] || status=2
}

# pair NAME CLIP PICTURES TARGET ENFORCED "VELMORA-OPTIONS" FFMPEG-OPTIONS...: velmora-cli against
# ffmpeg writing the same pictures.
pair() {
  local name="$1" clip="$2" pictures="$3" target="$4" enforced="$5" options="$6"
  shift 6
  local ffmpeg_options=("$@")
  # shellcheck disable=SC2317 # run by compare, through its name
  run_ours() {
    # shellcheck disable=SC2086 # the options are words
    measure "$work/cli" "$cli" "${jpeg[@]}" -o "$work/cli" $options "$clip"
    local written
    written=$(find "$work/cli/OutputPics" -type f | wc -l)
    [ "$written" -eq "$pictures" ] || { echo "$name: velmora-cli wrote $written pictures, not $pictures" >&2; exit 1; }
  }
  # shellcheck disable=SC2317 # run by compare, through its name
  run_theirs() {
    measure "$work/ff" ffmpeg -nostdin -hide_banner -loglevel error "${ffmpeg_options[@]}" -q:v 3 -frames:v "$pictures" \
      "$work/ff/p%04d.jpg"
  }
  compare "cli_vs_ffmpeg $name" "$target" "$enforced" run_ours run_theirs "velmora-cli " "ffmpeg "
}

# self_pair NAME TARGET ENFORCED FIRST-COMMAND... -- SECOND-COMMAND...: the first against the second.
self_pair() {
  local name="$1" target="$2" enforced="$3"
  shift 3
  local first=() second=()
  while [ "$1" != -- ]; do first+=("$1"); shift; done
  shift
  second=("$@")
  # shellcheck disable=SC2317 # run by compare, through its name
  run_first() { measure "$work/a" "${first[@]}"; }
  # shellcheck disable=SC2317 # run by compare, through its name
  run_second() { measure "$work/b" "${second[@]}"; }
  compare "$name" "$target" "$enforced" run_first run_second "" ""
}

# LABEL CLIP SECONDS ENFORCED TAIL: TAIL is a whole number of key-frame intervals, so that the last
# stretch and the one in the middle both start on a key frame and differ only by where they lie.
clip_cases() {
  local label="$1" clip="$2" seconds="$3" enforced="$4" tail="$5"
  pair "$label 1 per second" "$clip" "$seconds" 0.85 "$enforced" "-r 1" -i "$clip" -vf fps=1
  if [ "$seconds" -ge 20 ]; then # a clip shorter has fewer than two pictures at 0.1 a second
    pair "$label 0.1 per second" "$clip" $((seconds / 10)) 0.15 "$enforced" "-r 0.1" -i "$clip" -vf fps=0.1
    pair "$label 0.1 per second from 5 s" "$clip" $(((seconds - 5 + 9) / 10)) 0.5 "$enforced" "-r 0.1 --start 5" \
      -ss 5 -i "$clip" -vf fps=0.1
  fi
  local rate
  rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=avg_frame_rate -of csv=p=0 "$clip" | awk -F/ '{ print $1 / $2 }')
  local all=$((seconds < 10 ? seconds : 10))
  pair "$label every frame of $all s" "$clip" $((all * ${rate%.*})) 0.8 "$enforced" "-r $rate --end $all" -i "$clip" -t "$all"
  local middle=$((seconds / 2 / tail * tail))
  self_pair "end_vs_middle $label the last $tail s against $tail s in the middle" 1.05 "$enforced" \
    "$cli" "${jpeg[@]}" -o "$work/a" -r 1 --start $((seconds - tail)) "$clip" -- \
    "$cli" "${jpeg[@]}" -o "$work/b" -r 1 --start "$middle" --end $((middle + tail)) "$clip"
  if [ -x "$window" ]; then
    self_pair "window_vs_cli $label the window's run against velmora-cli, 1 per second" 1.05 "$enforced" \
      "$window" "$clip" "$work/a" 1 -- "$cli" "${jpeg[@]}" -o "$work/b" -r 1 "$clip"
  else
    echo "bench_window_run not found beside $cli: the window's run is left out"
  fi
}

# core_pair NAME CORE-SET PICTURES TIME-TARGET SIZE-JUDGED "VELMORA-OPTIONS" CLIP FFMPEG-OPTIONS...:
# velmora-cli against ffmpeg (its last argument the pictures' pattern, under $work/ff) on those
# cores; the total sizes are compared too when SIZE-JUDGED is yes.
core_pair() {
  local name="$1" set="$2" pictures="$3" target="$4" size_judged="$5" options="$6" clip="$7"
  shift 7
  # shellcheck disable=SC2086 # the options are words
  hyperfine_median "$work/cli" "$set" "$cli" --quiet --overwrite replace $options -o "$work/cli" "$clip"
  local ours="$median" ours_user="$user" ours_bytes ours_count
  ours_bytes=$(folder_bytes "$work/cli")
  ours_count=$(folder_files "$work/cli")
  hyperfine_median "$work/ff" "$set" ffmpeg -nostdin -hide_banner -loglevel error -i "$clip" "$@"
  local theirs_bytes theirs_count
  theirs_bytes=$(folder_bytes "$work/ff")
  theirs_count=$(folder_files "$work/ff")
  if [ "$ours_count" -ne "$pictures" ] || [ "$theirs_count" -ne "$pictures" ]; then
    echo "$name: velmora-cli wrote $ours_count pictures, ffmpeg $theirs_count, not $pictures" >&2
    exit 1
  fi
  local time_ratio size_ratio verdict=""
  time_ratio=$(ratio "$ours" "$median")
  size_ratio=$(ratio "$ours_bytes" "$theirs_bytes")
  above "$time_ratio" "$target" && verdict="  ABOVE TARGET"
  local size_text=""
  if [ "$size_judged" = yes ]; then
    size_text=$(printf '; total size %.1f MB / %.1f MB = %s (target <= 1.0)' \
      "$(awk -v b="$ours_bytes" 'BEGIN { print b / 1e6 }')" "$(awk -v b="$theirs_bytes" 'BEGIN { print b / 1e6 }')" "$size_ratio")
    above "$size_ratio" 1 && verdict="  ABOVE TARGET"
  fi
  [ -z "$verdict" ] || status=2
  printf 'RATIO cores %s, %s: velmora-cli %.2f s (user %.2f s) / ffmpeg %.2f s (user %.2f s) = %s (target <= %s)%s%s\n' \
    "$(core_label "$set")" "$name" "$ours" "$ours_user" "$median" "$user" "$time_ratio" "$target" "$size_text" "$verdict"
}

# The targets for many cores: each job on each set of cores, every ratio in this one run.
core_cases() {
  require_tools hyperfine taskset python3
  local png_clip jpeg_clip set
  png_clip=$(main_like 4)
  jpeg_clip=$(main_like 10)
  machine_note
  for set in $(core_sets); do
    core_pair "every frame of 4 s to PNG" "$set" 100 0.8 yes "-f png -r 25" "$png_clip" "$work/ff/p%04d.png"
    # ffmpeg's TIFF keeps the video's 4:2:0 samples unless told to write RGB, as velmora-cli does.
    core_pair "every frame of 4 s to TIFF ZIP" "$set" 100 0.8 yes "-f tif --tif-compression zip -r 25" "$png_clip" \
      -pix_fmt rgb24 -compression_algo deflate "$work/ff/p%04d.tif"
    core_pair "every frame of 10 s to JPEG" "$set" 250 0.7 no "${jpeg[*]:3} -r 25" "$jpeg_clip" -q:v 3 "$work/ff/p%04d.jpg"
    core_pair "1 picture per second of 60 s" "$set" 60 0.6 no "${jpeg[*]:3} -r 1" "$main_clip" -vf fps=1 -q:v 3 \
      "$work/ff/p%04d.jpg"
    if [ -x "$window" ]; then
      hyperfine_median "$work/a" "$set" "$window" "$main_clip" "$work/a" 1
      local window_median="$median"
      hyperfine_median "$work/b" "$set" "$cli" "${jpeg[@]}" -o "$work/b" -r 1 "$main_clip"
      local window_ratio verdict=""
      window_ratio=$(ratio "$window_median" "$median")
      if above "$window_ratio" 1.05; then
        verdict="  ABOVE TARGET"
        status=2
      fi
      printf "RATIO cores %s, the window's run against velmora-cli, 1 per second: %.2f s / %.2f s = %s (target <= 1.05)%s\n" \
        "$(core_label "$set")" "$window_median" "$median" "$window_ratio" "$verdict"
    else
      echo "bench_window_run not found beside $cli: the window's run is left out"
    fi
  done
}

# PARTS chooses what runs (default: all of them).
parts="${PARTS:-main phone 4k memory cores}"
case " $parts " in *" cores "*) core_cases ;; esac
case " $parts " in *" main "*) clip_cases main "$main_clip" 60 yes 10 ;; esac
case " $parts " in *" phone "*) clip_cases phone "$phone_clip" 20 no 3 ;; esac
case " $parts " in *" 4k "*) clip_cases 4k "$uhd_clip" 8 no 2 ;; esac
case " $parts " in *" memory "*) ;; *) exit "$status" ;; esac

# Memory over a long run: the same job over 10 minutes and over 1 minute, and ffmpeg's.
measure "$work/a" "$cli" "${jpeg[@]}" -o "$work/a" -r 1 "$long_clip"
long_wall=$wall long_rss=$rss
measure "$work/b" "$cli" "${jpeg[@]}" -o "$work/b" -r 1 "$main_clip"
short_rss=$rss
measure "$work/ff" ffmpeg -nostdin -hide_banner -loglevel error -i "$long_clip" -vf fps=1 -q:v 3 -frames:v 600 "$work/ff/p%04d.jpg"
ratio=$(awk -v a="$long_rss" -v b="$rss" 'BEGIN { printf "%.3f", a / b }')
printf 'RATIO memory 1 per second over 10 min: velmora-cli %d MiB (%.0f s), over 1 min %d MiB; ffmpeg %d MiB; velmora/ffmpeg = %s (target <= 1.0)%s\n' \
  $((long_rss / 1024)) "$long_wall" $((short_rss / 1024)) $((rss / 1024)) "$ratio" "$(verdict "$ratio" 1.0 yes)"
[ "$(verdict "$ratio" 1.0 yes)" != "  ABOVE TARGET" ] || status=2
growth=$(awk -v a="$long_rss" -v b="$short_rss" 'BEGIN { printf "%.3f", a / b }')
printf 'RATIO memory 10 min against 1 min: %s (target <= 1.05)%s\n' "$growth" "$(verdict "$growth" 1.05 yes)"
[ "$(verdict "$growth" 1.05 yes)" != "  ABOVE TARGET" ] || status=2
exit "$status"
