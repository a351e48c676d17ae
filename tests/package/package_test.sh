#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages as a user gets them: a release build of its own, packed by CPack into the
# window's package velmora and the command line's velmora-cli; a second build of the same commit in
# another folder gives the same bytes; their declared dependencies (none graphical for
# velmora-cli), each unpacked into a scratch root of its own with dpkg -x, the hardening of their
# programs, velmora-cli run from its package alone (the version, a short conversion, a capture),
# the window from its root, `cmake --install` to a prefix, and lintian --pedantic without a tag.
#
#   package_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$(realpath -- "$1")
work=$(realpath -m -- "$2")
build=$work/build
root=$work/root
scratch=$work/scratch
rm -rf -- "$root" "$scratch"
mkdir -p "$build" "$root" "$scratch"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

step() {
  echo "== $* ($(date +%T))"
}

# The packages' time comes from the commit, not from the environment.
unset SOURCE_DATE_EPOCH
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# A release build in `folder`, packed by CPack.
build_packages() {
  local folder=$1 log=$2
  cmake -S "$source_dir" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF \
    "${launcher[@]}" >"$log" 2>&1 || { tail -50 "$log"; fail "configuring $folder failed"; }
  cmake --build "$folder" -j3 >>"$log" 2>&1 || { tail -50 "$log"; fail "the release build in $folder failed"; }
  rm -f "$folder"/velmora*.deb
  (cd "$folder" && cpack -G DEB >>"$log" 2>&1) || { tail -50 "$log"; fail "cpack in $folder failed"; }
}

step "release build in $build"
build_packages "$build" "$work/build.log"
deb=$build/velmora_$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")-1_amd64.deb
cli_deb=${deb/velmora_/velmora-cli_}
[ -f "$deb" ] && [ -f "$cli_deb" ] || { ls "$build"/*.deb; fail "expected the packages $(basename "$deb") and $(basename "$cli_deb")"; }
[ "$(ls "$build"/*.deb | wc -l)" -eq 2 ] || fail "expected two packages in $build"
echo "packages: $(basename "$deb") $(basename "$cli_deb")"

step "a second build of the same commit in another folder"
# Built elsewhere and at another time, the same commit gives the same bytes.
build_packages "$work/build-again" "$work/build-again.log"
for package in "$deb" "$cli_deb"; do
  cmp "$package" "$work/build-again/$(basename "$package")" || fail "$(basename "$package") differs between two builds"
done
echo "both packages are byte-identical"

step "declared dependencies"
depends=$(dpkg-deb --field "$deb" Depends)
echo "velmora Depends: $depends"
for needed in libqt6widgets6 libavcodec libavformat libavfilter libjpeg62-turbo libtiff libgif libimagequant \
              libopenjp2 qt6-qpa-plugins libc6; do
  grep -q "$needed" <<<"$depends" || fail "velmora's Depends names no $needed"
done
grep -q 'qt6-wayland' <<<"$(dpkg-deb --field "$deb" Recommends)" || fail "velmora does not recommend qt6-wayland"
cli_depends=$(dpkg-deb --field "$cli_deb" Depends)
echo "velmora-cli Depends: $cli_depends"
for needed in libqt6core6 libavcodec libavformat libavfilter libc6; do
  grep -q "$needed" <<<"$cli_depends" || fail "velmora-cli's Depends names no $needed"
done
# The command line needs no graphical library: neither its package nor its program names one.
for graphical in libqt6gui libqt6widgets libqt6dbus qt6-qpa-plugins libxcb; do
  ! grep -q "$graphical" <<<"$cli_depends" || fail "velmora-cli's Depends names $graphical"
done

step "dpkg -x into $root"
dpkg -x "$deb" "$root"
for file in usr/bin/velmora usr/share/velmora/ZOV.dll usr/share/velmora/user-guide.html \
            usr/share/applications/org.brindlewick.Velmora.desktop \
            usr/share/metainfo/org.brindlewick.Velmora.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/org.brindlewick.Velmora.svg \
            usr/share/man/man1/velmora.1.gz usr/share/doc/velmora/copyright \
            usr/share/doc/velmora/changelog.Debian.gz; do
  [ -f "$root/$file" ] || fail "$file is not in the package velmora"
done
[ ! -e "$root/usr/bin/velmora-cli" ] || fail "velmora-cli is in the package velmora"
for side in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${side}x${side}/apps/org.brindlewick.Velmora.png
  [ "$(identify -format '%wx%h' "$icon")" = "${side}x${side}" ] || fail "$icon is not ${side}x${side}"
done
# Every picture the guide shows is beside it.
grep -o 'src="[^"]*"' "$root/usr/share/velmora/user-guide.html" | sed 's/^src="//; s/"$//' | while read -r picture; do
  [ -f "$root/usr/share/velmora/$picture" ] || fail "the guide's $picture is not installed"
done
desktop-file-validate "$root/usr/share/applications/org.brindlewick.Velmora.desktop"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/org.brindlewick.Velmora.metainfo.xml"

# The command line's package on its own, in a root of its own.
cli_root=$work/root-cli
rm -rf -- "$cli_root"
dpkg -x "$cli_deb" "$cli_root"
for file in usr/bin/velmora-cli usr/share/man/man1/velmora-cli.1.gz usr/share/doc/velmora-cli/copyright \
            usr/share/doc/velmora-cli/changelog.Debian.gz usr/share/bash-completion/completions/velmora-cli \
            usr/share/zsh/vendor-completions/_velmora-cli usr/share/fish/vendor_completions.d/velmora-cli.fish; do
  [ -f "$cli_root/$file" ] || fail "$file is not in the package velmora-cli"
done
[ "$(find "$cli_root/usr/bin" -type f | wc -l)" -eq 1 ] || fail "the package velmora-cli holds more than velmora-cli"
needed_libraries=$(readelf -d "$cli_root/usr/bin/velmora-cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "velmora-cli needs:" $needed_libraries
! grep -Eq 'Qt6(Gui|Widgets|DBus)|libxcb|libGL' <<<"$needed_libraries" || fail "velmora-cli links a graphical library"
# libavfilter is loaded only by the GIF that FFmpeg's encoder writes (its run below).
! grep -q 'libavfilter' <<<"$needed_libraries" || fail "velmora-cli links libavfilter"
man --warnings -l "$root/usr/share/man/man1/velmora.1.gz" >/dev/null 2>"$work/man.err"
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man warns about velmora.1"; }
man --warnings -l "$cli_root/usr/share/man/man1/velmora-cli.1.gz" >/dev/null 2>"$work/man.err"
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man warns about velmora-cli.1"; }

step "hardening"
# The distribution's flags (dpkg-buildflags with every hardening feature): PIE, stack protector,
# fortified functions, read-only relocations and immediate binding. This distribution's flags
# have no control-flow protection, so it is not asked for.
hardening-check --nocfprotection "$root/usr/bin/velmora" "$cli_root/usr/bin/velmora-cli"

step "velmora-cli from its package alone"
cli=$cli_root/usr/bin/velmora-cli
version=$("$cli" --version)
expected=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$version" = "$expected" ] || fail "velmora-cli --version says '$version', not '$expected'"
ffmpeg -loglevel error -f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -c:v mpeg4 -q:v 4 "$scratch/clip.mp4"
"$cli" -f png -r 2 --size 80x60 --overwrite replace -o "$scratch" "$scratch/clip.mp4"
ls "$scratch/OutputPics"
[ "$(ls "$scratch/OutputPics" | wc -l)" -eq 4 ] || fail "the conversion wrote no four pictures"
[ "$(identify -format '%wx%h' "$scratch/OutputPics/clip0.png")" = 80x60 ] || fail "clip0.png is not 80 x 60"
"$cli" -f animated-gif -r 5 --end 1 --overwrite replace -o "$scratch" "$scratch/clip.mp4"
[ "$(identify "$scratch/OutputPics/clip.gif" | wc -l)" -eq 5 ] || fail "the animated GIF has no five pictures"
"$cli" -f animated-gif --gif-quality win256 -r 5 --end 1 --overwrite replace -o "$scratch" "$scratch/clip.mp4"
[ "$(identify "$scratch/OutputPics/clip.mp4.gif" | wc -l)" -eq 5 ] || fail "the win256 animated GIF has no five pictures"
"$cli" --capture 1 --save "$scratch/shot.jpg" "$scratch/clip.mp4"
[ "$(identify -format '%m %wx%h' "$scratch/shot.jpg")" = "JPEG 160x120" ] || fail "the capture is no 160 x 120 JPEG"

step "cmake --install to a prefix"
# Only what belongs to the prefix: the programs and their data, no Debian files.
prefix=$work/prefix
rm -rf -- "$prefix"
cmake --install "$build" --prefix "$prefix/usr/local" >/dev/null
for file in bin/velmora bin/velmora-cli share/applications/org.brindlewick.Velmora.desktop share/man/man1/velmora-cli.1.gz; do
  [ -f "$prefix/usr/local/$file" ] || fail "cmake --install laid out no $file"
done
debian_files=$(find "$prefix" -path '*/doc/*' -o -name 'changelog*' -o -path '*/lintian/*')
[ -z "$debian_files" ] || fail "cmake --install laid out Debian's files: $debian_files"

step "the window from the unpacked root"
# It starts, shows its splash from share/velmora and stays up until it is ended.
QT_QPA_PLATFORM=offscreen HOME=$scratch XDG_RUNTIME_DIR=$scratch timeout 6 "$root/usr/bin/velmora" \
  >"$work/velmora.log" 2>&1 && status=0 || status=$?
[ "$status" -eq 124 ] || { cat "$work/velmora.log"; fail "velmora ended by itself (status $status)"; }

step "lintian --pedantic"
# As root, lintian wants to be told that this is meant. No tag of pedantic level or above, each
# package with its own overrides (their reasons are in resources/debian/).
lintian --allow-root --pedantic --tag-display-limit 0 --fail-on error,warning,pedantic "$deb" "$cli_deb" \
  | tee "$work/lintian.txt"
[ ! -s "$work/lintian.txt" ] || fail "lintian reports the tags above"
echo "lintian: clean"
step "done"
