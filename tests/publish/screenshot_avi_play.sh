#!/usr/bin/env bash
# Writes a picture of the AVI player playing a clip over a coloured parent, transparent (left)
# and opaque (right), so its look can be reviewed.
#   tests/publish/screenshot_avi_play.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots}
program=$(screenshot_program "$build" tests/test_publish test_publish)
run_screenshot_tests "$program" "$out" 'AviPlayScreenshots.*'
echo "screenshot: $out/avi_play.png"
