#!/usr/bin/env bash
# Pictures of the drawing tools at work on a document window, taken off screen so their look
# can be reviewed: a shape's rubber band being dragged, a curved line kept with its handles, a
# lifted selection with its handles and text being typed.
# Nothing is asserted here beyond what the tests assert.
#   tests/editor/screenshot_tools.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/tools}
program=$(screenshot_program "$build" tests/test_commands test_commands)
# One filter per tool family's screenshot cases, joined with ':'.
run_screenshot_tests "$program" "$out" 'ShapeToolsWindowTest.Screenshot*:SelectionToolsMainWindow.Screenshot*'
ls "$out"
