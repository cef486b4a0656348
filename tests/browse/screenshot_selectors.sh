#!/usr/bin/env bash
# Writes pictures of the browsing dialogs so their look can be reviewed: the Open selector
# (tree view, detail columns, preview pane), the Save selector with its options area, the
# favourite folders editor and the directory selector. Nothing is asserted beyond the
# tests' own checks.
#   tests/browse/screenshot_selectors.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots}
program=$(screenshot_program "$build" tests/test_browse test_browse)
run_screenshot_tests "$program" "$out" 'SelectorScreens.Screenshot'
for f in open_selector save_selector favorites_editor directory_selector; do echo "screenshot: $out/$f.png"; done
