#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# WebP, AVIF and JPEG XL pictures of velmora-cli against the ffmpeg program writing the same format
# with the same settings, as whole processes: every frame of a 1080p clip (CLIP_SECONDS, default 4 s at
# 25 fps: 100 pictures), hyperfine's median wall time of RUNS runs (default 3) and the total size
# of the pictures, on each set of cores of CORES (default "2 all": cores 0-1, then every core).
# The clip is a pan over one of Debian's wallpaper photographs with film grain, x264 with B-frames
# and one key frame only, made once into the cache folder.
#   velmora-cli -f webp --webp-quality 90            vs  -c:v libwebp -quality 90
#   velmora-cli -f webp --lossless                   vs  -c:v libwebp -lossless 1
#   velmora-cli -f avif --avif-quality Q --avif-speed S
#                                                    vs  -c:v libaom-av1 -still-picture 1 -crf C -cpu-used S
#     (AVIF_QUALITY, default 60, and AVIF_SPEED, default 6; C = (100 - Q) * 63 / 100 rounded, the
#     quantiser the quality stands for; each picture its own .avif file through the segment muxer)
#   velmora-cli -f jxl --jxl-distance 1 --jxl-effort 7  vs  -c:v libjxl -distance 1 -effort 7
#   velmora-cli -f jxl --lossless                    vs  -c:v libjxl -distance 0 (effort 7)
# and lossless WebP and JPEG XL against velmora-cli's PNG and ffmpeg's default PNG.
# Target: at most the ffmpeg program's time at no larger size (time and size ratios <= 1) for every
# row against ffmpeg; the rows against velmora-cli's own PNG are shown for comparison. The script
# prints one table for all core sets and exits 2 when a target is missed. A format that velmora-cli
# does not offer is left out of its rows (said so), and the ffmpeg side is still measured.
#
# Usage: bench/modern_formats.sh [PATH-TO-velmora-cli]   (default: build/bench/src/velmora-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/bench_lib.sh
source bench/bench_lib.sh
cli="${1:-build/bench/src/velmora-cli}"
[ -x "$cli" ] || { echo "velmora-cli not found at $cli (build the release folder first)" >&2; exit 1; }
require_tools ffmpeg ffprobe hyperfine taskset python3

seconds="${CLIP_SECONDS:-4}"
avif_quality="${AVIF_QUALITY:-60}"
avif_speed="${AVIF_SPEED:-6}"
avif_crf=$(awk -v q="$avif_quality" 'BEGIN { printf "%d", (100 - q) * 63 / 100 + 0.5 }')
photo=/usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg
[ -f "$photo" ] || { echo "$photo is missing (scripts/setup.sh --bench installs the wallpapers)" >&2; exit 1; }
pictures=$((seconds * 25))
# The photograph scaled to 2560 wide, a 1920x1080 window moving 160 pixels a second across it.
clip=$(make_clip "modern-pan-1080p25-${seconds}s-grain-bf3-one-key.mp4" \
  -loop 1 -framerate 25 -i "$photo" -t "$seconds" \
  -vf "scale=2560:-2,crop=1920:1080:x='min(iw-1920,t*160)':y=420,noise=alls=8:allf=t+u" \
  -c:v libx264 -preset medium -crf 20 -bf 3 -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p)

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-formats-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

help_text="$("$cli" --help)"
# offers OPTION...: true when velmora-cli's help lists every option.
offers() {
  local option
  for option in "$@"; do
    grep -q -- "$option" <<< "$help_text" || return 1
  done
}

declare -A wall bytes
# job NAME CORE-SET COMMAND...: measures one job (the command writes into $work/NAME) and records
# its median time and total size; a job that does not write every picture stops the script.
job() {
  local name="$1" set="$2"
  shift 2
  hyperfine_median "$work/$name" "$set" "$@"
  local written
  written=$(folder_files "$work/$name")
  [ "$written" -eq "$pictures" ] || { echo "$name: $written pictures written, not $pictures" >&2; exit 1; }
  wall["$name $set"]=$median
  bytes["$name $set"]=$(folder_bytes "$work/$name")
  printf '  %-22s %8.2f s (user %7.2f s) %9.1f MB\n' "$name" "$median" "$user" \
    "$(awk -v b="${bytes["$name $set"]}" 'BEGIN { print b / 1e6 }')" >&2
}

ours() { # NAME CORE-SET VELMORA-OPTIONS...
  local name="$1" set="$2"
  shift 2
  job "$name" "$set" "$cli" --quiet --overwrite replace -r 25 -o "$work/$name" "$@" "$clip"
}
theirs() { # NAME CORE-SET ENCODER-OPTIONS... PATTERN
  local name="$1" set="$2"
  shift 2
  job "$name" "$set" ffmpeg -nostdin -hide_banner -loglevel error -i "$clip" "$@"
}

has_webp=no has_avif=no has_jxl=no
offers --webp-quality --lossless && has_webp=yes
offers --avif-quality --avif-speed && has_avif=yes
offers --jxl-distance --jxl-effort --lossless && has_jxl=yes
for format in webp avif jxl; do
  variable="has_$format"
  [ "${!variable}" = yes ] || echo "velmora-cli does not offer $format with these options: its rows are left out"
done

machine_note
echo "clip: $clip ($pictures pictures, 1920x1080)"
for set in $(core_sets); do
  echo "measuring on $(core_label "$set")..." >&2
  ours velmora-png "$set" -f png
  theirs ffmpeg-png "$set" "$work/ffmpeg-png/%04d.png"
  theirs ffmpeg-webp-q90 "$set" -c:v libwebp -quality 90 "$work/ffmpeg-webp-q90/%04d.webp"
  theirs ffmpeg-webp-lossless "$set" -c:v libwebp -lossless 1 "$work/ffmpeg-webp-lossless/%04d.webp"
  theirs ffmpeg-avif "$set" -c:v libaom-av1 -still-picture 1 -crf "$avif_crf" -cpu-used "$avif_speed" -g 1 \
    -f segment -segment_format avif -segment_time 0.0001 -reset_timestamps 1 "$work/ffmpeg-avif/%04d.avif"
  theirs ffmpeg-jxl-d1 "$set" -c:v libjxl -distance 1 -effort 7 "$work/ffmpeg-jxl-d1/%04d.jxl"
  theirs ffmpeg-jxl-lossless "$set" -c:v libjxl -distance 0 -effort 7 "$work/ffmpeg-jxl-lossless/%04d.jxl"
  if [ "$has_webp" = yes ]; then
    ours velmora-webp-q90 "$set" -f webp --webp-quality 90
    ours velmora-webp-lossless "$set" -f webp --lossless
  fi
  [ "$has_avif" = yes ] && ours velmora-avif "$set" -f avif --avif-quality "$avif_quality" --avif-speed "$avif_speed"
  if [ "$has_jxl" = yes ]; then
    ours velmora-jxl-d1 "$set" -f jxl --jxl-distance 1 --jxl-effort 7
    ours velmora-jxl-lossless "$set" -f jxl --lossless
    ours velmora-jxl-lossless-e1 "$set" -f jxl --lossless --jxl-effort 1
  fi
done

status=0
# row LABEL FIRST SECOND JUDGED: one line of the table for every core set, FIRST against SECOND.
row() {
  local label="$1" first="$2" second="$3" judged="$4" set
  for set in $(core_sets); do
    if [ -z "${wall["$first $set"]:-}" ] || [ -z "${wall["$second $set"]:-}" ]; then
      continue
    fi
    local time_ratio size_ratio verdict=""
    time_ratio=$(ratio "${wall["$first $set"]}" "${wall["$second $set"]}")
    size_ratio=$(ratio "${bytes["$first $set"]}" "${bytes["$second $set"]}")
    if [ "$judged" = yes ]; then
      verdict="met"
      if above "$time_ratio" 1 || above "$size_ratio" 1; then
        verdict="MISSED"
        status=2
      fi
    fi
    printf '| %-44s | %-16s | %8.2f | %8.2f | %6s | %9.1f | %9.1f | %6s | %-6s |\n' "$label" "$(core_label "$set")" \
      "${wall["$first $set"]}" "${wall["$second $set"]}" "$time_ratio" \
      "$(awk -v b="${bytes["$first $set"]}" 'BEGIN { print b / 1e6 }')" \
      "$(awk -v b="${bytes["$second $set"]}" 'BEGIN { print b / 1e6 }')" "$size_ratio" "$verdict"
  done
}

echo
printf '| %-44s | %-16s | %8s | %8s | %6s | %9s | %9s | %6s | %-6s |\n' "first / second" cores "first s" "second s" \
  "time" "first MB" "second MB" "size" target
echo "|$(printf -- '-%.0s' $(seq 46))|$(printf -- '-%.0s' $(seq 18))|----------|----------|--------|-----------|-----------|--------|--------|"
row "WebP q90: velmora / ffmpeg libwebp" velmora-webp-q90 ffmpeg-webp-q90 yes
row "WebP lossless: velmora / ffmpeg libwebp" velmora-webp-lossless ffmpeg-webp-lossless yes
row "AVIF q$avif_quality s$avif_speed: velmora / ffmpeg libaom crf $avif_crf" velmora-avif ffmpeg-avif yes
row "JPEG XL d1 e7: velmora / ffmpeg libjxl" velmora-jxl-d1 ffmpeg-jxl-d1 yes
row "JPEG XL lossless: velmora / ffmpeg libjxl d0" velmora-jxl-lossless ffmpeg-jxl-lossless yes
row "WebP lossless velmora / PNG ffmpeg" velmora-webp-lossless ffmpeg-png yes
row "JPEG XL lossless e1 velmora / PNG ffmpeg" velmora-jxl-lossless-e1 ffmpeg-png yes
row "JPEG XL lossless e7 velmora / PNG ffmpeg" velmora-jxl-lossless ffmpeg-png no
row "WebP lossless velmora / PNG velmora" velmora-webp-lossless velmora-png no
row "JPEG XL lossless velmora / PNG velmora" velmora-jxl-lossless velmora-png no
row "PNG velmora / PNG ffmpeg" velmora-png ffmpeg-png no
row "(ffmpeg) WebP lossless / PNG" ffmpeg-webp-lossless ffmpeg-png no
row "(ffmpeg) JPEG XL lossless / PNG" ffmpeg-jxl-lossless ffmpeg-png no

# The same quantiser is not the same quality in two AV1 encoders: libavif encodes a still picture
# in libaom's all-intra mode, ffmpeg in its usual mode. So the AVIF pictures are also compared at
# equal quality: Velmora's pictures are written again at the qualities of the next finer and the
# next coarser quantiser, and Velmora's size at ffmpeg's SSIM is read from the curve (a parabola)
# through the three, measured on the first set of cores.
# mean_ssim FOLDER: the mean SSIM (all planes) of the folder's pictures against the clip's frames.
mean_ssim() {
  local list="$work/ssim-list.txt"
  # The work folder is made by mktemp: no quote in its name.
  find "$1" -type f -name '*.avif' | sort | sed "s/^/file '/; s/\$/'/" > "$list"
  ffmpeg -nostdin -hide_banner -i "$clip" -f concat -safe 0 -i "$list" \
    -lavfi "[0:v]settb=1/25,setpts=N[a];[1:v]format=yuv420p,settb=1/25,setpts=N[b];[a][b]ssim" -f null - 2>&1 |
    sed -n 's/.* All:\([0-9.]*\).*/\1/p' | tail -1
}
# quality_of_quantiser K: the highest AVIF quality whose quantiser is K.
quality_of_quantiser() {
  awk -v k="$1" 'BEGIN { for (q = 100; q >= 1; q--) if (int(((100 - q) * 63 + 50) / 100) == k) { print q; exit } }'
}
if [ "$has_avif" = yes ]; then
  first_set=$(core_sets | awk '{ print $1 }')
  finer_quality=$(quality_of_quantiser $((avif_crf - 1)))
  coarser_quality=$(quality_of_quantiser $((avif_crf + 1)))
  ours velmora-avif-finer "$first_set" -f avif --avif-quality "$finer_quality" --avif-speed "$avif_speed" 2> /dev/null
  ours velmora-avif-coarser "$first_set" -f avif --avif-quality "$coarser_quality" --avif-speed "$avif_speed" 2> /dev/null
  echo
  echo "AVIF at equal quality (mean SSIM of every picture against the clip's frame):"
  points=""
  for name in velmora-avif-finer velmora-avif velmora-avif-coarser ffmpeg-avif; do
    ssim=$(mean_ssim "$work/$name")
    points="$points $ssim ${bytes["$name $first_set"]}"
    printf '  %-22s SSIM %s, %.2f MB\n' "$name" "$ssim" "$(awk -v b="${bytes["$name $first_set"]}" 'BEGIN { print b / 1e6 }')"
  done
  # Newton's form of the parabola through the three points of Velmora's, read at ffmpeg's SSIM.
  equal_quality_ratio=$(awk -v p="$points" 'BEGIN {
    split(p, v, " "); x1 = v[1]; y1 = v[2]; x2 = v[3]; y2 = v[4]; x3 = v[5]; y3 = v[6]; x = v[7]; theirs = v[8]
    m12 = (y2 - y1) / (x2 - x1); m23 = (y3 - y2) / (x3 - x2); c = (m23 - m12) / (x3 - x1)
    y = y1 + m12 * (x - x1) + c * (x - x1) * (x - x2)
    printf "%.3f", y / theirs }')
  verdict=met
  if above "$equal_quality_ratio" 1; then verdict=MISSED; status=2; fi
  echo "  velmora's size at ffmpeg's SSIM / ffmpeg's size: $equal_quality_ratio ($verdict)"
fi
exit "$status"
