#!/usr/bin/env bash
# Pictures of the animation bar and its dialogs, taken off screen so their look can be
# reviewed: an animation's window with the bar, "Change Delay", "Avi speed" and the canvas size
# dialog. Nothing is asserted here beyond what the tests assert.
#   tests/editor/screenshot_frames.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/frames}
program=$(screenshot_program "$build" tests/test_commands test_commands)
run_screenshot_tests "$program" "$out" 'AnimationScreenshots.*'
ls "$out"
