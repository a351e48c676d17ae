#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry's StartupWMClass is the class the window gives itself on X11, so that a task bar
# puts the running window under the entry's icon.
#
#   window_class_test.sh DESKTOP_ENTRY VELMORA_PROGRAM WORK_DIR
set -euo pipefail
entry=$(realpath -- "$1")
program=$(realpath -- "$2")
work=$(realpath -m -- "$3")
rm -rf -- "$work"
mkdir -p "$work"

expected=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$expected" ] || { echo "FAIL: the entry has no StartupWMClass" >&2; exit 1; }

# On a display of its own: the window's WM_CLASS, read once it is mapped.
cat >"$work/look.sh" <<'LOOK'
#!/usr/bin/env bash
set -u
"$1" >"$2/velmora.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "${window:-}" ] && xprop -id "$window" WM_CLASS
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
LOOK
chmod +x "$work/look.sh"
class_line=$(HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/look.sh" "$program" "$work")
echo "$class_line"
# WM_CLASS(STRING) = "instance", "Class"
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$class_line")
[ -n "$class" ] || { cat "$work/velmora.log"; echo "FAIL: no window with a WM_CLASS was seen" >&2; exit 1; }
[ "$class" = "$expected" ] || { echo "FAIL: the window's class is '$class', the entry says '$expected'" >&2; exit 1; }
echo "the window's class is the entry's StartupWMClass, $class"
