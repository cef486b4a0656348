#!/usr/bin/env bash
# Pictures of the tool bar's option panels (one per tool that brings its own) and of the
# colour bar at 2, 16, 256 colours and 32 bits, taken off screen, so their look can be
# reviewed. Nothing is asserted here beyond what the test asserts.
#   tests/shell/screenshot_panels.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/panels}
program=$(screenshot_program "$build" tests/test_shell test_shell)
run_screenshot_tests "$program" "$out" 'PanelsScreenshots.*'
ls "$out"
