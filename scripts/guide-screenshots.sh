#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes every picture that the user guide (docs/user-guide.html) and the README show: screenshots
# of the real window on a virtual X display under openbox, driven with xdotool, and the README's
# animated GIF, written by velmora-cli from the clip this script makes.
#
#   scripts/guide-screenshots.sh
#
# Builds the release programs first (build/release, as scripts/run.sh does). Velmora runs in a
# scratch home, so the user's own settings stay untouched. The pictures go to docs/images/: look
# at each before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --inside ] && [ "${1:-}" != --inside-scale-2 ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
  cmake --build build/release --target velmora velmora-cli
  # A scratch home with a short name, as the window shows the video's and the output's paths.
  scratch=/tmp/velmora-guide
  rm -rf -- "$scratch"
  trap 'rm -rf -- "$scratch"' EXIT
  mkdir -p "$scratch/Videos" "$scratch/Pictures" "$scratch/Documents"

  # The clip: a sun crossing a sky whose light moves, over the time it shows (eight seconds).
  clip=$scratch/Videos/sunrise.mp4
  ffmpeg -loglevel error -f lavfi \
    -i "gradients=s=640x360:r=25:d=8:c0=0x0b1f3a:c1=0x1f6fa8:c2=0x38b6e8:c3=0x12355e:nb_colors=4:speed=0.015" \
    -f lavfi -i "color=c=0xf4c04e:s=96x96:r=25:d=8,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*lt(hypot(X-48,Y-48),46)'" \
    -filter_complex "[0][1]overlay=x='40+t*62':y='230-sin(t*0.39)*190':eval=frame,drawbox=x=0:y=300:w=640:h=60:color=0x0d2a1c:t=fill,drawtext=fontfile=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf:text='%{pts\:hms}':x=(w-tw)/2:y=h-th-14:fontsize=34:fontcolor=white,format=yuv420p" \
    -c:v libx264 -preset veryfast -crf 20 "$clip"
  # The same clip eight times over, for the run that is caught under way: eight seconds of pictures
  # are written in well under a second.
  ffmpeg -loglevel error -stream_loop 7 -i "$clip" -c copy "$scratch/Videos/sunrise-long.mp4"

  # The README's animated GIF, by velmora-cli: ten pictures a second of the whole clip, 320 x 180.
  build/release/src/velmora-cli -f animated-gif -r 10 --size 320x180 --gif-delay 0.1 --overwrite replace \
    -o "$scratch/Pictures" "$clip"
  cp "$scratch/Pictures/OutputPics/sunrise.gif" docs/images/velmora-sunrise.gif
  echo "made docs/images/velmora-sunrise.gif"

  export HOME=$scratch XDG_DOCUMENTS_DIR=$scratch/Documents XDG_RUNTIME_DIR=$scratch QT_QPA_PLATFORM=xcb
  xvfb-run --auto-servernum --server-args="-screen 0 1280x900x24" "$0" --inside "$scratch"
  # The window at twice the size, as on a screen of high density: a screen of 1920 x 1080 pixels
  # (of which the window, drawn twice as large, takes most).
  xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" env QT_SCALE_FACTOR=2 "$0" --inside-scale-2 "$scratch"
  exit 0
fi

# ---- on the virtual display ----
pass=$1
scratch=$2
app=$(realpath build/release/src/velmora)
clip=$scratch/Videos/sunrise.mp4
images=docs/images
settings=$HOME/Documents/Brindlewick/Velmora/Setup.ini

openbox &
openbox_pid=$!
sleep 1

# Setup.ini as the user left it: the output folder and the format (its place in the format list).
write_settings() {
  mkdir -p "$(dirname "$settings")"
  printf '[Setup]\nOutputDir=%s\nOutputFormat=%s\n' "$scratch/Pictures" "$1" >"$settings"
}

# Starts Velmora (with the video given, if any) and waits until the main window is up, after the
# splash. Sets main to the main window's id.
start_velmora() {
  "$app" "$@" &
  app_pid=$!
  # The title names the video once it is loaded ("sunrise.mp4 - Velmora").
  main=$(xdotool search --sync --onlyvisible --name '^(.* - )?Velmora$' | head -1)
  sleep 2
}

stop_velmora() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
}

# A click at a point of the main window (its own coordinates), then a pause for the answer.
click() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  sleep "${3:-1.5}"
}

key() {
  xdotool key --clearmodifiers "$@"
  sleep 1
}

window_named() {
  xdotool search --sync --onlyvisible --name "^$1\$" | head -1
}

# The main window as it shows on the screen, with whatever dialog stands over it.
shoot_main() {
  local geometry
  geometry=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                                          /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}')
  import -window root -crop "$geometry" +repage "$images/$1"
  echo "made $images/$1"
}

# The main window with a dialog that reaches past it: the smallest part of the screen that holds
# both, the dialog's frame included.
shoot_main_and() {
  local dialog geometry
  dialog=$(window_named "$1")
  geometry=$( (xwininfo -id "$main"; xwininfo -frame -id "$dialog") | awk '
    /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2}
    /Height:/ {h = $2; n++
               if (n == 1 || x < x0) x0 = x; if (n == 1 || y < y0) y0 = y
               if (n == 1 || x + w > x1) x1 = x + w; if (n == 1 || y + h > y1) y1 = y + h}
    END {print (x1 - x0) "x" (y1 - y0) "+" x0 "+" y0}')
  import -window root -crop "$geometry" +repage "$images/$2"
  echo "made $images/$2"
}

# One window alone (a dialog).
shoot_window() {
  import -window "$(window_named "$1")" "$images/$2"
  echo "made $images/$2"
}

# The main window's controls, in its own coordinates at its first size (903 x 669): the top bar's
# Load button, the bottom bar (from y 480) with the seek bar, the markers, the player buttons, the
# clock button, the four option buttons, Start and the folder button.
load_button=(779 17)
seek_y=487
start_marker=(17 499)
end_marker=(886 499)
play_button=(451 538)
capture_button=(555 538)
clock_button=(869 538)
size_button=(97 600)
effect_button=(265 600)
frames_button=(433 600)
format_button=(601 600)
start_button=(806 600)

if [ "$pass" = --inside-scale-2 ]; then
  write_settings 0
  start_velmora "$clip"
  shoot_main window-scale-2.png
  stop_velmora
  kill "$openbox_pid" 2>/dev/null || true
  wait "$openbox_pid" 2>/dev/null || true
  exit 0
fi

# The splash, blended over a grey desktop by a compositing manager, fully shown.
xcompmgr &
xcompmgr_pid=$!
sleep 1
"$app" &
app_pid=$!
sleep 2
import -window root png:- | convert png:- -trim +repage "$images/splash-full.png"
echo "made $images/splash-full.png"
stop_velmora
kill "$xcompmgr_pid"
wait "$xcompmgr_pid" 2>/dev/null || true

# Before a video is loaded.
write_settings 0
start_velmora
shoot_main look-empty.png
stop_velmora

# A video loaded, the dialogs of the bottom bar, and the format dialog with the animated GIF chosen.
write_settings 2
start_velmora "$clip"
click $((17 + (866 * 45 / 100))) "$seek_y" 2
shoot_main window.png
click "${load_button[@]}"
shoot_main look-open.png
key Escape
xdotool mousemove --window "$main" "${start_marker[@]}" mousedown 1 \
  mousemove --window "$main" 300 "${start_marker[1]}" sleep 0.3 mouseup 1
sleep 1
xdotool mousemove --window "$main" "${end_marker[@]}" mousedown 1 \
  mousemove --window "$main" 600 "${end_marker[1]}" sleep 0.3 mouseup 1
sleep 1.5
shoot_main time-window.png
convert "$images/time-window.png" -gravity south -crop x200+0+0 +repage "$images/time-window-markers.png"
rm "$images/time-window.png"
echo "made $images/time-window-markers.png"
click "${clock_button[@]}"
shoot_window TimeSet time-dialog.png
key Escape
click "${size_button[@]}"
shoot_window Size look-size.png
key Escape
click "${effect_button[@]}"
shoot_window Effects effects.png
key Escape
click "${frames_button[@]}"
shoot_window Frames frames.png
# Every Nth frame, chosen in the list left of OK (the dialog's own coordinates).
xdotool mousemove --window "$(window_named Frames)" 56 140 click 1
sleep 1
key Down
key Return
shoot_window Frames frames-every-nth.png
# Scenes, the last of the list: the area of the choices by content opens below, and the seek bar
# behind the dialog shows where the pictures fall once they are found.
xdotool mousemove --window "$(window_named Frames)" 56 140 click 1
sleep 1
key End
key Return
sleep 3
shoot_main_and Frames frames-scenes.png
key Escape
click "${format_button[@]}"
shoot_window Format look-format-gif.png
key Escape
click "${capture_button[@]}" 2.5
shoot_main_and "Save Picture As.*" capture-save-dialog.png
key Escape
stop_velmora

# A run of JPEG pictures (25 a second), caught under way, its end, and a second run that finds the
# pictures of the first.
write_settings 0
start_velmora "$scratch/Videos/sunrise-long.mp4"
click "${frames_button[@]}"
key ctrl+a
xdotool type --delay 80 25
key Return
click "${start_button[@]}" 0.6
shoot_main look-run.png
window_named Tips >/dev/null
sleep 0.5
shoot_main run-done.png
key Escape
sleep 1
click "${start_button[@]}" 1.5
shoot_main look-overwrite.png
key Escape
stop_velmora

# The window maximised (a double click on its title bar, as openbox maximises a window).
write_settings 0
start_velmora "$clip"
# The title bar lies above the window's own area, as high as the window stands below its frame's top.
title_x=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {x = $4} /Width:/ {w = $2} END {print x + int(w / 2)}')
title_y=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {y = $4} /Relative upper-left Y/ {r = $4} END {print y - int(r / 2)}')
xdotool mousemove "$title_x" "$title_y" click --repeat 2 --delay 120 1
sleep 2
shoot_main window-maximised.png
stop_velmora

kill "$openbox_pid" 2>/dev/null || true
wait "$openbox_pid" 2>/dev/null || true
