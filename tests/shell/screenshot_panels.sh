#!/usr/bin/env bash
# Pictures of the tool bar's option panels (one per tool that brings its own) and of the
# colour bar at 2, 16, 256 colours and 32 bits, taken off screen, so their look can be
# reviewed. Nothing is asserted here beyond what the test asserts.
#   tests/shell/screenshot_panels.sh [build-folder] [output-folder]
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots/panels}
program=$build/tests/test_shell
[ -x "$program" ] || { echo "no $program: build the test_shell target first" >&2; exit 1; }
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen TESS_SCREENSHOT_DIR=$(cd "$out" && pwd) "$program" --gtest_filter='PanelsScreenshots.*'
ls "$out"
