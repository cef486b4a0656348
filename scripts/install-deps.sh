#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the format checkers need.
# Idempotent: does nothing (and says nothing) when all packages are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang lld libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6svg6
  libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev zlib1g-dev libdeflate-dev
  libfreetype-dev libfontconfig-dev libcurl4-openssl-dev
  libgl-dev libglu1-mesa-dev libosmesa6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  icoutils imagemagick python3 python3-pil python3-pefile pngcheck python3-numpy python3-fonttools
  python3-pydicom dcmtk medcon python3-nibabel libwmf-bin
  python3-pyftpdlib python3-aiosmtpd desktop-file-utils xdg-utils
  gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  xvfb xauth xdotool openbox x11-utils poppler-utils libtiff-tools x11-apps cups-daemon cups-client xclip
  libsane-dev sane-utils qt6-multimedia-dev libxcb1-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  libwpg-dev librevenge-dev ghostscript netpbm libwpg-tools librsvg2-bin
)

command -v npm >/dev/null && { [ -d "$(npm root -g)/ani-cursor" ] || timeout 300 npm install -g --silent ani-cursor@0.0.5 >/dev/null 2>&1 || true; }
# One query for every package: a second start with everything present answers at once.
declare -A installed=()
while read -r name; do
  installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/install ok installed/ {print $1}' || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
