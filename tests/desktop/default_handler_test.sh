#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Velmora beside a video player, as a desktop without a list of default programs sees them: the
# player stays the default program of its video types, however the two entries' names sort, with
# the desktop's cache of types and without it, and in whichever data folder either is installed;
# Velmora is still a program that takes a file it is given ("Open With › Other Application").
#
#   default_handler_test.sh DESKTOP_ENTRY VELMORA_PROGRAM WORK_DIR
set -euo pipefail
entry=$(realpath -- "$1")
program=$(realpath -- "$2")
work=$(realpath -m -- "$3")
rm -rf -- "$work"
mkdir -p "$work/bin" "$work/home"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The entry's TryExec names the program: it must be found on the PATH, as when installed.
ln -s "$program" "$work/bin/velmora"

# A player as distributions install one: it claims the video types. Its name sorts after
# Velmora's, so that a desktop that takes the first program of its cache would pick Velmora.
write_player() {
  mkdir -p "$1"
  cat >"$1/org.videolan.Player.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Player
Exec=true %U
MimeType=video/mp4;video/x-matroska;video/webm;video/mp2t;
ENTRY
}

query() {
  env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    XDG_CONFIG_HOME="$work/home/config" XDG_CONFIG_DIRS="$work/etc" XDG_DATA_DIRS="$1" "${@:2}"
}

check() {
  local layout=$1 dirs=$2 cached=$3
  for type in video/mp4 video/x-matroska video/webm video/mp2t; do
    default=$(query "$dirs" xdg-mime query default "$type")
    [ "$default" = org.videolan.Player.desktop ] || fail "$layout: xdg-mime names '$default' for $type, not the player"
    # GLib's answer (GNOME's and Xfce's file managers); without the cache it may know no default.
    gio_default=$(query "$dirs" gio mime "$type" | sed -n 's/^Default application for .*: //p')
    if [ "$cached" = yes ] || [ -n "$gio_default" ]; then
      [ "$gio_default" = org.videolan.Player.desktop ] || fail "$layout: gio names '$gio_default' for $type, not the player"
    fi
  done
  echo "$layout: the player opens the videos"
}

# One data folder holding both, with the cache that update-desktop-database makes and without it.
same=$work/same/share
write_player "$same/applications"
cp "$entry" "$same/applications/"
check "one folder, no cache" "$same" no
update-desktop-database "$same/applications"
check "one folder, cache" "$same" yes

# Velmora in /usr/local's folder (cmake --install), which comes first, the player in /usr's.
local_dir=$work/local/share
system_dir=$work/system/share
mkdir -p "$local_dir/applications"
cp "$entry" "$local_dir/applications/"
write_player "$system_dir/applications"
update-desktop-database "$local_dir/applications"
update-desktop-database "$system_dir/applications"
check "Velmora's folder first" "$local_dir:$system_dir" yes

# Offered among all programs: a valid entry, shown in menus, that takes the files it is given.
desktop-file-validate "$entry"
grep -qx 'Exec=velmora %F' "$entry" || fail "the entry does not hand its files to velmora"
! grep -q '^NoDisplay=true' "$entry" || fail "the entry is hidden from the list of programs"
echo "done"
