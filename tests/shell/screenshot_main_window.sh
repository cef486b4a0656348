#!/usr/bin/env bash
# Starts the editor on a virtual X display with fresh settings and takes a picture of the
# main window, so its look can be reviewed. Nothing is asserted.
#   tests/shell/screenshot_main_window.sh [build-folder] [output.png]
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots/main_window.png}
program=$build/bin/tessarine
[ -x "$program" ] || { echo "no $program: build the tessarine target first" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
home=$(mktemp -d)
mkdir -m 700 "$home/run"
display=:$((90 + RANDOM % 100))

Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
editor=
cleanup() {
  # The editor closes its window on the signal and writes its settings before it ends.
  if [ -n "$editor" ]; then
    kill "$editor" 2>/dev/null || true
    wait "$editor" 2>/dev/null || true
  fi
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
  XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run "$program" >"$home/log" 2>&1 &
editor=$!
window=
for _ in $(seq 100); do
  window=$(DISPLAY=$display xdotool search --onlyvisible --name Tessarine 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the main window did not appear" >&2; cat "$home/log" >&2; exit 1; }
sleep 1  # let it paint
DISPLAY=$display import -window root "$out"
echo "screenshot: $out"
