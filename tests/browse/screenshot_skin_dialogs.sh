#!/usr/bin/env bash
# Writes pictures of the skinned dialogs so their look can be reviewed: the picture dialog with
# an icon's tiles and with a library's group tiles, the save dialog on its background picture,
# and the font dialog. Nothing is asserted beyond the test's own checks.
#   tests/browse/screenshot_skin_dialogs.sh [build-folder] [output-folder]
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots}
program=$build/tests/test_browse
[ -x "$program" ] || { echo "no $program: build the test_browse target first" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  XDG_RUNTIME_DIR=$home/run TESS_SCREENSHOT_DIR=$out "$program" --gtest_filter='SkinDialogShots.Screenshot' >/dev/null
for f in skin_picture_icon skin_picture_module skin_save skin_font; do echo "screenshot: $out/$f.png"; done
