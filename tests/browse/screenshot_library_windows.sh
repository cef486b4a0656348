#!/usr/bin/env bash
# Writes pictures of the formats folder's windows so their look can be reviewed: the icon
# picker ("Select an Icon") over a module built with the mingw-w64 resource compiler, with
# an icon chosen, the clip-art library window ("Clipart library") with a selection and a
# rubber band, then with the drop indicator of a dragged selection, and the resource window
# ("Extract Resource List from Executable File") with its tree opened and an icon image
# previewed. Nothing is asserted beyond the tests' own checks.
#   tests/browse/screenshot_library_windows.sh [build-folder] [output-folder]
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
  XDG_RUNTIME_DIR=$home/run TESS_SCREENSHOT_DIR=$out "$program" --gtest_filter='PickIconForm.Screenshot:LibraryForm.Screenshot:ResForm.Screenshot' >/dev/null
for f in "$out"/picker.png "$out"/library.png "$out"/library_drop.png "$out"/resource_window.png; do echo "screenshot: $f"; done
