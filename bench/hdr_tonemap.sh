#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-cli against the ffmpeg program tone mapping an HLG video into JPEG pictures, one picture
# per second, as whole processes timed by hyperfine, on 2 cores (taskset) and on all of them. The
# clip is made once and kept in the temporary folder: 8 s of a photograph panned at 3840x2160,
# 30 fps, BT.2020 HLG, 10-bit HEVC (x265 ultrafast, B-frames, a key frame every 2 s).
# ffmpeg's chain is its documented one: zscale to linear light, BT.709 primaries, tonemap, zscale
# back to BT.709; with the Möbius curve that velmora-cli uses by default. Target: velmora <= 0.8 x
# ffmpeg's time. The ratio is printed for each core count; the script exits non-zero when a
# target is missed.
#
# Usage: bench/hdr_tonemap.sh [PATH-TO-velmora-cli]   (default: build/bench/src/velmora-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build/bench/src/velmora-cli}"
runs="${RUNS:-5}"
[ -x "$cli" ] || { echo "velmora-cli not found at $cli (build the release folder first)" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }
photo=/usr/share/desktop-base/softwaves-theme/grub/grub-16x9.png
[ -f "$photo" ] || { echo "the photograph $photo is missing (apt-get install desktop-base)" >&2; exit 1; }

cache="${TMPDIR:-/tmp}/velmora-bench-cache"
mkdir -p "$cache"
clip="$cache/hlg-2160p30-8s.mp4"
if [ ! -f "$clip" ]; then
  echo "making $(basename "$clip") (once)..." >&2
  ffmpeg -nostdin -hide_banner -loglevel error -y -loop 1 -framerate 30 -i "$photo" \
    -vf "scale=4800:2700,crop=3840:2160:x='n*3':y=270,noise=alls=4:allf=t,format=yuv420p,zscale=tin=bt709:pin=bt709:min=bt709:rin=tv:t=arib-std-b67:p=bt2020:m=bt2020nc:r=tv,format=yuv420p10le" \
    -frames:v 240 -c:v libx265 -preset ultrafast -crf 22 \
    -x265-params "log-level=error:keyint=60:min-keyint=60:scenecut=0:bframes=3:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc" \
    -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -color_range tv "$cache/partial.mp4"
  mv "$cache/partial.mp4" "$clip"
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/velmora-hdr-bench-XXXXXX")
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/velmora" "$out/ffmpeg"
velmora="$cli -f jpg --jpeg-quality 90 -r 1 --overwrite replace --quiet -o $out/velmora $clip"
chain="fps=1,zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=mobius:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuvj420p"
ffmpeg="ffmpeg -nostdin -hide_banner -loglevel error -y -i $clip -vf $chain -q:v 3 $out/ffmpeg/%05d.jpg"

status=0
for cores in 2 all; do
  prefix=""
  if [ "$cores" = 2 ]; then
    prefix="taskset -c 0,1 "
  fi
  hyperfine --warmup 1 --runs "$runs" --export-json "$out/$cores.json" \
    -n "velmora-cli ($cores cores)" "$prefix$velmora" -n "ffmpeg zscale,tonemap ($cores cores)" "$prefix$ffmpeg"
  ratio=$(python3 -c "import json,sys; r=json.load(open('$out/$cores.json'))['results']; print('%.2f' % (r[0]['mean']/r[1]['mean']))")
  echo "RATIO hdr_tonemap $cores cores: velmora-cli / ffmpeg = $ratio (target <= 0.8)"
  if python3 -c "import sys; sys.exit(0 if $ratio <= 0.8 else 1)"; then :; else status=1; fi
done
echo "pictures: velmora $(ls "$out/velmora/OutputPics" | wc -l), ffmpeg $(ls "$out/ffmpeg" | wc -l)"
exit $status
