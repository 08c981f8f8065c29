#!/usr/bin/env bash
# Installs the Debian packages that building, testing and using Zeltra need.
# Safe to run again: packages already present are skipped without touching apt.
# Works as root or through sudo; set ZELTRA_SKIP_INSTALL=1 to skip it entirely.
set -euo pipefail

[ "${ZELTRA_SKIP_INSTALL:-0}" = 1 ] && exit 0

packages=(
  # build
  g++ cmake make pkg-config qt6-base-dev ccache
  # JPEG and PNG readers that report truncated and damaged files
  libjpeg62-turbo-dev libpng-dev
  # project files (JSON)
  nlohmann-json3-dev
  # tests (GoogleTest for the core, QtTest comes with qt6-base-dev)
  libgtest-dev googletest
  # the include scan of the layer folders
  python3
  # morph videos and GIFs through FFmpeg's libraries; ffprobe for looking at them
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libavfilter-dev ffmpeg
  # line pairs suggested from faces: dlib and its 68-point landmark model
  libdlib-dev libdlib-data
  # running slices of a morph side by side
  parallel
  # sanitizer and fuzzing builds use clang's runtime
  clang libclang-rt-dev
  # text renders and Qt's own dialog buttons speak Czech
  fonts-dejavu-core qt6-translations-l10n
  # looking at the running program under a virtual display
  xvfb xauth xdotool imagemagick openbox
  # the Debian package (dpkg-shlibdeps finds its Depends) and a clean
  # Debian 12 to install it in (scripts/test-deb.sh)
  dpkg-dev debootstrap
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
