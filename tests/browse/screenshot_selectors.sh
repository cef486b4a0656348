#!/usr/bin/env bash
# Writes pictures of the browsing dialogs so their look can be reviewed: the Open selector
# (tree view, detail columns, preview pane), the Save selector with its options area, the
# favourite folders editor and the directory selector. Nothing is asserted beyond the
# tests' own checks.
#   tests/browse/screenshot_selectors.sh [build-folder] [output-folder]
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
  XDG_RUNTIME_DIR=$home/run TESS_SCREENSHOT_DIR=$out "$program" --gtest_filter='SelectorScreens.Screenshot' >/dev/null
for f in open_selector save_selector favorites_editor directory_selector; do echo "screenshot: $out/$f.png"; done
