#!/usr/bin/env bash
# Writes pictures of a library document's grid view (a selection with its group framed in
# blue, then the ghost of the selection being dragged), the "Add icon to..." chooser and the
# document dialogs (hot spot, title and author, drawing grid, custom size, icon test), so their
# look can be reviewed. Nothing is asserted beyond the tests' own checks.
#   tests/editor/screenshot_lists.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots}
program=$(screenshot_program "$build" tests/test_editor test_editor)
run_screenshot_tests "$program" "$out" 'DocumentDialogs.Screenshot'
for f in document_grid document_grid_ghost add_icon_to hot_spot author set_grid custom_size icon_test; do
  echo "screenshot: $out/$f.png"
done
