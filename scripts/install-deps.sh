#!/bin/sh
# Installs the Debian packages Kivo needs to build, test and run.
# Idempotent: packages already present are left alone. Runs apt-get as root,
# or through sudo when started as another user.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config binutils-sh4-linux-gnu
  zlib1g-dev libpng-dev liblua5.1-0-dev lua-bitop lua-bitop-dev
  libmpg123-dev libarchive-dev libsdl2-dev libimgui-dev libgl-dev
  libgtest-dev libbenchmark-dev xvfb xauth xdotool libgl1-mesa-dri
  binutils-m68k-linux-gnu z80dasm z80asm
  ffmpeg mingw-w64-common mpg123 lame sox xorriso libgd-dev zip xclip
  clang-14 libclang-rt-14-dev"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
