#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release configuration with the benchmarks and runs every benchmark program.
# Each program prints its own figures and "RATIO" lines against its reference; a program that
# misses its target exits non-zero, and this script then exits non-zero too (after running all).
# The build folder can be chosen with VELMORA_BENCH_BUILD (default: build/bench). The tools of the
# whole-process comparisons come from `scripts/setup.sh --bench`; gifski from its npm package,
# installed here into build/bench-tools when npm is there.
set -uo pipefail
cd "$(dirname "$0")/.."
build="${VELMORA_BENCH_BUILD:-build/bench}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON || exit 1
targets=()
for source in bench/*.cpp; do
  targets+=("bench_$(basename "$source" .cpp)")
done
cmake --build "$build" -j2 --target "${targets[@]}" velmora-cli || exit 1
if command -v npm > /dev/null; then
  if gifski_binary=$(bench/gif_gifski.sh); then
    export VELMORA_GIFSKI="$gifski_binary"
  else
    echo "gifski could not be installed; its comparison is left out"
  fi
else
  echo "npm is missing (scripts/setup.sh --bench): the comparison with gifski is left out"
fi

status=0
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  # The window's run is a program the comparison with ffmpeg starts itself.
  [ "$(basename "$program")" = bench_window_run ] && continue
  # The clip of shots is made by scene_choice.sh.
  [ "$(basename "$program")" = bench_content_clip ] && continue
  echo "== $(basename "$program")"
  "$program" 2>&1 | tee -a "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
for script in cli_vs_ffmpeg.sh modern_formats.sh gif_vs_gifski.sh frame_choice.sh hdr_tonemap.sh scene_choice.sh; do
  [ "$script" != gif_vs_gifski.sh ] || [ -n "${VELMORA_GIFSKI:-}" ] || continue
  echo "== $script"
  "bench/$script" "$build/src/velmora-cli" 2>&1 | tee -a "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
echo "== ratios"
grep '^RATIO' "$log" || echo "(no ratios printed)"
exit "$status"
