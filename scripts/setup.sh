#!/usr/bin/env bash
# Installs every Debian package Quillbox needs to build, run and test.
# Only what is missing is installed; nothing else on the machine is upgraded.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-serialport-dev qt6-svg-dev
  libadplug-dev libsoxr-dev libsndfile1-dev libmp3lame-dev portaudio19-dev libjack-jackd2-dev jackd2 librtmidi-dev libsdl2-dev
  fonts-dejavu fonts-liberation fonts-urw-base35
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcw-dev ebook2cw ffmpeg
  xvfb xauth imagemagick poppler-utils xdotool
  util-linux
  desktop-file-utils appstream man-db groff-base dpkg-dev binutils
  at-spi2-core python3-pyatspi dbus
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-upgrade "${missing[@]}"
