#!/usr/bin/env bash
# Writes a picture of the controls gallery (every painted control in every style and state)
# so their look can be reviewed. Nothing is asserted.
#   tests/common/screenshot_controls.sh [build-folder] [output.png]
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots/controls.png}
program=$build/tests/tools/tess-controls-gallery
[ -x "$program" ] || { echo "no $program: build the tess-controls-gallery target first" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  XDG_RUNTIME_DIR=$home/run "$program" --grab "$out"
echo "screenshot: $out"
