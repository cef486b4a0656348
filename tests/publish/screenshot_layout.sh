#!/usr/bin/env bash
# Writes pictures of File > Print's page layout window (two documents, a header, the rulers)
# and of its preview, so their look can be reviewed.
#   tests/publish/screenshot_layout.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots}
program=$(screenshot_program "$build" tests/test_publish test_publish)
run_screenshot_tests "$program" "$out" 'LayoutScreenshots.*'
echo "screenshot: $out/layout_window.png"
echo "screenshot: $out/layout_preview.png"
