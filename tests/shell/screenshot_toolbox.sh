#!/usr/bin/env bash
# Writes a picture of the tool box and every variant menu so their look can be reviewed.
# Nothing is asserted.
#   tests/shell/screenshot_toolbox.sh [build-folder] [output.png]
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots/toolbox.png}
program=$build/tests/tools/tess-toolbox-gallery
[ -x "$program" ] || { echo "no $program: build the tess-toolbox-gallery target first" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  XDG_RUNTIME_DIR=$home/run "$program" --grab "$out"
echo "screenshot: $out"
