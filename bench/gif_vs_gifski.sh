#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-cli's "Best Quality" animated GIF against gifski (-Q 90 and -Q 100, the frames extracted
# to PNG by ffmpeg counted in its whole job) and ffmpeg's palettegen + paletteuse, as whole
# processes on real-content clips of 50 frames at 10 fps made from Debian's wallpapers:
#   forest     pan over a photograph of a wooded stream (fine detail everywhere)
#   mountains  pan over mountains, a path and clouds
#   sky        pan along a bridge's cables across a clear sky (smooth blue gradient)
#   sunset     pan over a sunset (the sun's glare, a gradient sky)
#   text       lines of text scrolling up over Debian's emerald wallpaper
#   gradient   slow zoom into a smooth colour-gradient wallpaper
# at each size of SIZES (default "640x360 1280x720"), on each set of cores of CORES (default
# "2 all"). The clips are lossless (FFV1, RGB), so their frames are the source exactly. For each
# GIF: hyperfine's median wall time of RUNS runs (default 3), the file's size, the peak resident
# memory of one more run (GNU time, every process of the job), SSIM against the source frames
# (ffmpeg's ssim filter, both as 4:4:4, all planes, mean over the frames) and butteraugli per
# frame (mean and maximum; BUTTERAUGLI_EVERY=N scores every N-th frame, BUTTERAUGLI_JOBS frames at
# once, default 2). CLIPS chooses the clips (default all six). A core set of CORES may also be a
# list of cores ("13,14 all": those two, then every core). VELMORA_BEFORE=PATH adds the row of
# another velmora-cli (an earlier build) to each table, measured in the same run.
# Targets, on every clip: size no larger than gifski -Q 90's; SSIM at least and butteraugli at
# most gifski -Q 100's; whole job no slower than the faster gifski; peak memory no more than the
# smaller gifski's. The script prints one table and one line of ratios for each clip and exits 2
# when a target is missed.
#
# Usage: bench/gif_vs_gifski.sh [PATH-TO-velmora-cli]   (default: build/bench/src/velmora-cli;
# gifski comes from VELMORA_GIFSKI or is installed by bench/gif_gifski.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench_lib.sh
source bench/bench_lib.sh
cli="${1:-build/bench/src/velmora-cli}"
[ -x "$cli" ] || { echo "velmora-cli not found at $cli (build the release folder first)" >&2; exit 1; }
require_tools ffmpeg hyperfine taskset python3 butteraugli /usr/bin/time
gifski="${VELMORA_GIFSKI:-$(bench/gif_gifski.sh)}"
[ -x "$gifski" ] || { echo "gifski not found at $gifski" >&2; exit 1; }

backgrounds=/usr/share/backgrounds
card=/usr/share/desktop-base/emerald-theme/grub/grub-16x9.png
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
for file in "$backgrounds/life_by_Aitzol_Berasategi.jpg" "$card" "$font"; do
  [ -f "$file" ] || { echo "$file is missing (scripts/setup.sh --bench installs the wallpapers)" >&2; exit 1; }
done

# The words of the text card, one line each, scrolling up the picture.
text_lines="$bench_cache/card-text.txt"
printf '%s\n' "Velmora" "" "Every picture of a video" "as stills, contact sheets" "or one animated GIF" "" \
  "Pictures per second: 10" "Delay: 0.1 s" "Colours: 256 per frame" "" "Made from Debian's wallpapers" > "$text_lines"

# clip_filter NAME W H: the filter that turns the clip's picture into 50 moving frames of W x H.
clip_filter() {
  local name="$1" w="$2" h="$3"
  # A window of W x H moving across the picture scaled to 1.5 W wide, from one side to the other.
  local pan="scale=$((w * 3 / 2)):-2,crop=$w:$h:x='(iw-$w)*t/5'"
  case "$name" in
    forest | mountains) echo "$pan:y='(ih-$h)/2'" ;;
    sky) echo "$pan:y=0" ;;
    sunset) echo "$pan:y='(ih-$h)/3'" ;;
    text)
      echo "scale=$w:$h,drawtext=fontfile=$font:textfile=$text_lines:fontsize=$((h / 12)):fontcolor=white:" \
        "shadowcolor=black@0.6:shadowx=2:shadowy=2:line_spacing=$((h / 40)):x=(w-text_w)/2:y=h-t*$((h / 3))" | tr -d ' '
      ;;
    gradient)
      echo "scale=$((w * 2)):-2,zoompan=z='1+0.006*on':x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2':d=1:s=${w}x$h:fps=10"
      ;;
  esac
}
clip_picture() {
  case "$1" in
    forest) echo "$backgrounds/life_by_Aitzol_Berasategi.jpg" ;;
    mountains) echo "$backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg" ;;
    sky) echo "$backgrounds/Bridge_by_Sander_Klootwijk.jpg" ;;
    sunset) echo "$backgrounds/sunset_by_Aitzol_Berasategi.jpg" ;;
    text) echo "$card" ;;
    gradient) echo "$backgrounds/umang_by_Abhishek_Mudgal.jpg" ;;
    *) echo "unknown clip $1 (forest mountains sky sunset text gradient)" >&2; exit 1 ;;
  esac
}

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-gif-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# frames_of FILE FOLDER: the 50 frames of a clip or GIF (at 10 a second, as shown) as RGB PNGs.
frames_of() {
  rm -rf "$2"
  mkdir -p "$2"
  ffmpeg -nostdin -hide_banner -loglevel error -i "$1" -vf fps=10 -frames:v 50 -pix_fmt rgb24 "$2/%04d.png"
  local count
  count=$(folder_files "$2")
  [ "$count" -eq 50 ] || { echo "$1 shows $count frames, not 50" >&2; exit 1; }
}

declare -A quality_of # a GIF's checksum -> "SSIM BUTTERAUGLI-MEAN BUTTERAUGLI-MAX"
# quality GIF SOURCE-FRAMES: sets $ssim, $butter_mean and $butter_max (measured once for each file).
quality() {
  local gif="$1" source="$2" sum
  sum=$(md5sum < "$gif" | cut -d' ' -f1)
  if [ -z "${quality_of[$sum]:-}" ]; then
    local frames="$work/gif-frames"
    frames_of "$gif" "$frames"
    local ssim_all
    ssim_all=$(ffmpeg -nostdin -hide_banner -i "$frames/%04d.png" -i "$source/%04d.png" -lavfi \
      "[0:v]format=yuv444p[a];[1:v]format=yuv444p[b];[a][b]ssim" -f null - 2>&1 |
      sed -n 's/.*SSIM .* All:\([0-9.]*\).*/\1/p' | tail -n 1)
    [ -n "$ssim_all" ] || { echo "no SSIM for $gif" >&2; exit 1; }
    local scores
    scores=$(seq -f %04g 1 "${BUTTERAUGLI_EVERY:-1}" 50 |
      xargs -P "${BUTTERAUGLI_JOBS:-2}" -I{} butteraugli "$source/{}.png" "$frames/{}.png" |
      awk '{ s += $1; if ($1 > m) m = $1; n++ } END { printf "%.3f %.3f", s / n, m }')
    quality_of[$sum]="$ssim_all $scores"
  fi
  read -r ssim butter_mean butter_max <<< "${quality_of[$sum]}"
}

status=0
# check NAME VALUE LIMIT at-most|at-least: adds " NAME MISSED" to $missed (and sets the status)
# when the value is beyond its limit.
check() {
  local beyond=no
  if [ "$4" = at-most ]; then
    above "$2" "$3" && beyond=yes
  else
    above "$3" "$2" && beyond=yes
  fi
  if [ "$beyond" = yes ]; then
    missed+=" $1 MISSED"
    status=2
  fi
}

machine_note
echo "gifski: $("$gifski" --version)"
for size in ${SIZES:-640x360 1280x720}; do
  w=${size%x*} h=${size#*x}
  for name in ${CLIPS:-forest mountains sky sunset text gradient}; do
    clip=$(make_clip "gif-$name-${size}-50f.mkv" -loop 1 -framerate 10 -i "$(clip_picture "$name")" \
      -vf "$(clip_filter "$name" "$w" "$h"),format=bgr0" -frames:v 50 -c:v ffv1 -pix_fmt bgr0)
    source="$work/source-$name-$size"
    frames_of "$clip" "$source"
    for set in $(core_sets); do
      echo
      echo "$name $size, $(core_label "$set"):"
      echo "| tool                  | time s | size KB | peak MB |  SSIM  | butteraugli mean | max   |"
      echo "|-----------------------|--------|---------|---------|--------|------------------|-------|"
      declare -A t=() kb=() mb=() ss=() bm=()
      tools="velmora gifski-Q90 gifski-Q100 palettegen"
      [ -z "${VELMORA_BEFORE:-}" ] || tools="velmora-before $tools"
      for tool in $tools; do
        out="$work/$tool"
        case "$tool" in
          velmora-before)
            command=("$VELMORA_BEFORE" --quiet --overwrite replace -f animated-gif --gif-quality best --gif-delay 0.1 -r 10 -o "$out" "$clip") ;;
          velmora)
            command=("$cli" --quiet --overwrite replace -f animated-gif --gif-quality best --gif-delay 0.1 -r 10 -o "$out" "$clip") ;;
          gifski-Q*)
            # shellcheck disable=SC2016 # expanded by the inner shell
            command=(bash -c 'ffmpeg -nostdin -hide_banner -loglevel error -i "$1" "$2/%04d.png" &&
              "$3" --quiet -Q "$4" --fps 10 -W "$5" -H "$6" -o "$2/out.gif" "$2"/*.png' gifski-job \
              "$clip" "$out" "$gifski" "${tool#gifski-Q}" "$w" "$h") ;;
          palettegen)
            command=(ffmpeg -nostdin -hide_banner -loglevel error -i "$clip"
              -filter_complex "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse" "$out/out.gif") ;;
        esac
        hyperfine_median "$out" "$set" "${command[@]}"
        peak_memory "$out" "$set" "${command[@]}"
        gif=$(find "$out" -name '*.gif' | head -n 1)
        [ -n "$gif" ] || { echo "$tool wrote no GIF" >&2; exit 1; }
        quality "$gif" "$source"
        t[$tool]=$median kb[$tool]=$(($(stat -c %s "$gif") / 1024)) mb[$tool]=$((peak_kib / 1024))
        ss[$tool]=$ssim bm[$tool]=$butter_mean
        printf '| %-21s | %6.2f | %7d | %7d | %6.4f | %16.3f | %5.2f |\n' "$tool" "$median" "${kb[$tool]}" \
          "${mb[$tool]}" "$ssim" "$butter_mean" "$butter_max"
      done
      fastest_gifski=$(awk -v a="${t[gifski-Q90]}" -v b="${t[gifski-Q100]}" 'BEGIN { print (a < b ? a : b) }')
      smallest_gifski_mb=$((mb[gifski-Q90] < mb[gifski-Q100] ? mb[gifski-Q90] : mb[gifski-Q100]))
      size_ratio=$(ratio "${kb[velmora]}" "${kb[gifski-Q90]}")
      time_ratio=$(ratio "${t[velmora]}" "$fastest_gifski")
      memory_ratio=$(ratio "${mb[velmora]}" "$smallest_gifski_mb")
      butter_ratio=$(ratio "${bm[velmora]}" "${bm[gifski-Q100]}")
      ssim_gain=$(awk -v a="${ss[velmora]}" -v b="${ss[gifski-Q100]}" 'BEGIN { printf "%+.4f", a - b }')
      missed=""
      check size "$size_ratio" 1 at-most
      check time "$time_ratio" 1 at-most
      check memory "$memory_ratio" 1 at-most
      check SSIM "$ssim_gain" 0 at-least
      check butteraugli "$butter_ratio" 1 at-most
      echo "RATIO gif $name $size $(core_label "$set"): size/gifski-Q90 $size_ratio (<= 1)," \
        "time/faster gifski $time_ratio (<= 1), peak memory/gifski $memory_ratio (<= 1)," \
        "SSIM - gifski-Q100 $ssim_gain (>= 0), butteraugli/gifski-Q100 $butter_ratio (<= 1)$missed"
    done
  done
done
exit "$status"
