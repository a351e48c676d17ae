#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window and its dialogs as assistive technology reads them: velmora runs on a virtual display
# under openbox with the accessibility bus of a session of its own, and accessibility_tree.py walks
# the tree through AT-SPI, opening each dialog with the keys.
#
#   accessibility_test.sh VELMORA_PROGRAM WORK_DIR
set -euo pipefail
program=$(realpath -- "$1")
work=$(realpath -m -- "$2")
here=$(dirname "$(realpath -- "$0")")
rm -rf -- "$work"
mkdir -p "$work/Documents" "$work/out"
chmod 700 "$work"

# A short clip, so that every control of the window is enabled.
ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25 -t 2 -pix_fmt yuv420p "$work/clip.mp4"

export HOME=$work XDG_RUNTIME_DIR=$work XDG_DOCUMENTS_DIR=$work/Documents QT_QPA_PLATFORM=xcb \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 LANGUAGE=en LC_ALL=C.UTF-8
unset XDG_CURRENT_DESKTOP
xvfb-run -a -s "-screen 0 1280x1024x24" \
  dbus-run-session -- bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    bus=$!
    sleep 1
    "$1" "$2/clip.mp4" >"$2/velmora.log" 2>&1 &
    app=$!
    status=0
    /usr/bin/python3 "$3/accessibility_tree.py" "$app" "$2/out" || status=$?
    kill "$app" "$bus" "$wm" 2>/dev/null
    wait "$app" 2>/dev/null
    [ "$status" -eq 0 ] || cat "$2/velmora.log" >&2
    exit "$status"
  ' bash "$program" "$work" "$here"
