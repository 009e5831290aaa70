#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need; skips what is there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-private-dev qt6-qpa-plugins
  libx11-dev libxext-dev libxi-dev libxtst-dev libxdamage-dev
  nlohmann-json3-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox x11-utils x11-xkb-utils trayer
  fonts-liberation2 fonts-noto-color-emoji
  python3 python3-pil
  python3-gi gir1.2-atspi-2.0 python3-xlib at-spi2-core dbus-daemon
  clang libclang-rt-14-dev llvm
  g++-mingw-w64-x86-64-posix wine wine64
  dpkg-dev file ninja-build zip unzip desktop-file-utils ccache
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The crosshair-code oracle test installs an npm package; Debian ships npm apart from nodejs,
# while a Node.js from elsewhere brings its own.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
