#!/usr/bin/env bash
# Writes pictures of the selectors' preview pane so its look can be reviewed: icon tiles of
# every depth with two marked, an animated cursor's first frame with its Play button, and the
# icons of a DLL built with the mingw-w64 resource compiler. Nothing is asserted beyond the
# tests' own checks.
#   tests/browse/screenshot_previews.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots}
program=$(screenshot_program "$build" tests/test_browse test_browse)
run_screenshot_tests "$program" "$out" 'SelectorPreviewTest.Screenshot'
for f in preview_icons preview_animation preview_module; do echo "screenshot: $out/$f.png"; done
