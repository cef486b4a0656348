#!/usr/bin/env bash
# Pictures of the tips window, the About box, the information window, an assistant and the
# help window, taken off screen, so their look can be reviewed. Nothing is asserted here
# beyond what the tests assert.
#   tests/shell/screenshot_help.sh [build-folder] [output-folder]
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots/help}
program=$build/tests/test_shell
[ -x "$program" ] || { echo "no $program: build the test_shell target first" >&2; exit 1; }
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
# Fresh settings folders, so nothing of the user's shows or changes.
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
  XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run TESS_SCREENSHOT_DIR=$(cd "$out" && pwd) \
  "$program" --gtest_filter='TipForm.Screenshot:AboutBox.Screenshot:InfoForm.Screenshot:Assistant.Screenshot:HelpWindow.Screenshot'
ls "$out"
