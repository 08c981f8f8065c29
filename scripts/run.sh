#!/usr/bin/env bash
# Starts the program, or says plainly why it cannot.
set -euo pipefail
exe=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Zeltra is built ($exe) but there is no display to show it on (DISPLAY is not set)." >&2
  echo "Start it from a desktop session, or under a virtual display: xvfb-run -a $exe" >&2
  exit 1
fi
exec "$exe"
