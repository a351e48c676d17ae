#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it: a release build of its own, packed by CPack, its declared
# dependencies, unpacked into a scratch root with dpkg -x, and its programs run from there (the
# version, a short conversion, a capture). lintian must report no error; its warnings are printed.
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

step "release build in $build"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j2 >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; fail "the release build failed"; }

step "cpack"
rm -f "$build"/velmora_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$build"/velmora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one velmora_*.deb in $build"
deb=${debs[0]}
echo "package: $(basename "$deb")"

step "declared dependencies"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libavcodec libavformat libjpeg62-turbo libtiff libgif libimagequant \
              libopenjp2 qt6-qpa-plugins libc6; do
  grep -q "$needed" <<<"$depends" || fail "Depends names no $needed"
done

step "dpkg -x into $root"
dpkg -x "$deb" "$root"
for file in usr/bin/velmora usr/bin/velmora-cli usr/share/velmora/ZOV.dll usr/share/velmora/user-guide.html \
            usr/share/applications/org.brindlewick.Velmora.desktop \
            usr/share/metainfo/org.brindlewick.Velmora.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/org.brindlewick.Velmora.svg \
            usr/share/man/man1/velmora-cli.1.gz usr/share/man/man1/velmora.1.gz usr/share/doc/velmora/copyright \
            usr/share/doc/velmora/changelog.Debian.gz; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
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
for page in velmora velmora-cli; do
  man --warnings -l "$root/usr/share/man/man1/$page.1.gz" >/dev/null 2>"$work/man.err"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man warns about $page.1"; }
done

step "velmora-cli from the unpacked root"
cli=$root/usr/bin/velmora-cli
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
"$cli" --capture 1 --save "$scratch/shot.jpg" "$scratch/clip.mp4"
[ "$(identify -format '%m %wx%h' "$scratch/shot.jpg")" = "JPEG 160x120" ] || fail "the capture is no 160 x 120 JPEG"

step "the window from the unpacked root"
# It starts, shows its splash from share/velmora and stays up until it is ended.
QT_QPA_PLATFORM=offscreen HOME=$scratch XDG_RUNTIME_DIR=$scratch timeout 6 "$root/usr/bin/velmora" \
  >"$work/velmora.log" 2>&1 && status=0 || status=$?
[ "$status" -eq 124 ] || { cat "$work/velmora.log"; fail "velmora ended by itself (status $status)"; }

step "lintian"
# As root, lintian wants to be told that this is meant.
lintian --allow-root --tag-display-limit 0 --display-level '>=warning' --fail-on error "$deb" | tee "$work/lintian.txt"
echo "lintian: no error"
step "done"
