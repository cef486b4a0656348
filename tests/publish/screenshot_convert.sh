#!/usr/bin/env bash
# Writes pictures of the Convert dialog with a list of files, its progress window during a run
# and the create-icon assistant, so their look can be reviewed.
#   tests/publish/screenshot_convert.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots}
program=$(screenshot_program "$build" tests/test_publish test_publish)
run_screenshot_tests "$program" "$out" 'ConvertScreenshots.*'
echo "screenshots: $out/convert_form.png $out/convert_progress.png $out/create_icon_form.png"
