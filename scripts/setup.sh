#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, running and testing Velmora needs; with --bench
# also what the benchmarks in bench/ need (hyperfine, GNU time, taskset, butteraugli, npm for
# gifski, which bench/gif_gifski.sh installs into the build folders, and the Debian wallpapers the
# benchmark clips are made from).
# Non-interactive and idempotent; elevates itself with sudo when not run as root.
set -euo pipefail

with_bench=no
for argument in "$@"; do
  case "$argument" in
    --bench) with_bench=yes ;;
    *) echo "usage: scripts/setup.sh [--bench]" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  exec sudo -E bash "$0" "$@"
fi

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libavfilter-dev libswresample-dev
  libjpeg62-turbo-dev libexif-dev libpng-dev libtiff-dev libgif-dev libimagequant-dev libdeflate-dev
  libopenjp2-7-dev libwebp-dev libavif-dev libjxl-dev liblcms2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  ffmpeg libjpeg-turbo-progs python3 python3-pil libopenjp2-tools netpbm webp libavif-bin libjxl-tools
  xvfb xauth imagemagick openbox xdotool xcompmgr x11-utils
  at-spi2-core dbus python3-pyatspi
  fonts-liberation fonts-dejavu-core desktop-base lomiri-wallpapers
  qt6-svg-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n locales
  dpkg-dev fakeroot file lintian appstream desktop-file-utils man-db
  bash-completion zsh fish
  devscripts xdg-utils
  parallel
)
if [ "$with_bench" = yes ]; then
  packages+=(hyperfine time util-linux butteraugli desktop-base lomiri-wallpapers)
  # A Node.js that is there already brings its own npm, which Debian's npm package conflicts with.
  command -v npm > /dev/null || packages+=(npm)
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${packages[@]}"
