#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts velmora on a virtual X display under openbox, optionally with a video to load, waits until
# it has drawn, and saves a picture of its windows.
#
#   scripts/screenshot.sh OUTPUT.png [VIDEO]
#
# VELMORA_BIN names the program (default: build/release/src/velmora, built by scripts/run.sh);
# SCREENSHOT_WAIT the seconds to wait before the picture is taken (default 5; fractions such as 0.8
# catch the splash while it fades);
# SCREENSHOT_COMPOSITOR=1 runs a compositing manager (xcompmgr) on a grey desktop, so that windows
# with their own transparency (the splash) are blended as on a usual desktop;
# SCREENSHOT_SCREEN the virtual screen's size (default 1280x900), e.g. 1920x1080 with
# QT_SCALE_FACTOR=2 to see the window at twice the size;
# SCREENSHOT_STEPS a file of xdotool commands (one per line, as for `xdotool -`) played on the
# display after the wait, e.g. to open a dialog or drag a marker; the picture is taken a second later.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 OUTPUT.png [VIDEO]" >&2
  exit 2
fi
output=$(realpath -m -- "$1")
video=()
if [ $# -eq 2 ]; then
  video=("$(realpath -- "$2")")
fi
cd "$(dirname "$0")/.."
bin=${VELMORA_BIN:-build/release/src/velmora}
wait_seconds=${SCREENSHOT_WAIT:-5}
compositor=${SCREENSHOT_COMPOSITOR:-0}
screen_size=${SCREENSHOT_SCREEN:-1280x900}
steps=/dev/null
if [ -n "${SCREENSHOT_STEPS:-}" ]; then
  steps=$(realpath -- "$SCREENSHOT_STEPS")
fi
if [ ! -x "$bin" ]; then
  echo "$bin not found: build it first (scripts/run.sh) or set VELMORA_BIN" >&2
  exit 1
fi

# Settings of the screenshot run stay in a scratch home, away from the user's own Setup.ini.
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
mkdir -p "$scratch/Documents"

export HOME="$scratch" XDG_DOCUMENTS_DIR="$scratch/Documents" XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=xcb
xvfb-run --auto-servernum --server-args="-screen 0 ${screen_size}x24" \
  bash -c '
    openbox &
    helpers=($!)
    if [ "$4" = 1 ]; then
      # Without a desktop picture the compositor paints the screen grey.
      xcompmgr &
      helpers+=($!)
    fi
    sleep 1
    "$0" "${@:5}" &
    app=$!
    sleep "$2"
    if [ "$3" != /dev/null ]; then
      xdotool - < "$3"
      sleep 1
    fi
    # The screen is one colour around the window, so trimming it leaves the window alone.
    import -window root png:- | convert png:- -trim +repage "$1"
    kill "$app" "${helpers[@]}"
    wait "$app" "${helpers[@]}" 2>/dev/null || true
  ' "$(realpath "$bin")" "$output" "$wait_seconds" "$steps" "$compositor" "${video[@]}"
echo "saved $output"
