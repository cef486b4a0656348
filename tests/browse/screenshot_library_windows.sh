#!/usr/bin/env bash
# Writes pictures of the icon picker ("Select an Icon") over a module built with the mingw-w64
# resource compiler, with an icon chosen, and over a module of seven icons from 16 to 256
# pixels at three window widths, the clip-art library window ("Clipart library") with
# a selection and a rubber band, then with the drop indicator of a dragged selection, and the
# resource window ("Extract Resource List from Executable File") with its tree opened and an
# icon image previewed, so their look can be reviewed. Nothing is asserted beyond the tests'
# own checks.
#   tests/browse/screenshot_library_windows.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots}
program=$(screenshot_program "$build" tests/test_browse test_browse)
run_screenshot_tests "$program" "$out" 'PickIconForm.Screenshot:PickIconForm.SevenImages*:LibraryForm.Screenshot:ResForm.Screenshot'
for f in picker picker-seven-523 picker-seven-400 picker-seven-300 library library_drop resource_window; do echo "screenshot: $out/$f.png"; done
