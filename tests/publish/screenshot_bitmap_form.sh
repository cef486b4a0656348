#!/usr/bin/env bash
# Writes pictures of the import window: a picture with its frame (bitmap_form.png), crop mode
# with the magnifier during a drag (bitmap_form_crop.png) and a clip's frame controls
# (bitmap_form_clip.png), so their look can be reviewed.
#   tests/publish/screenshot_bitmap_form.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots}
program=$(screenshot_program "$build" tests/test_publish test_publish)
run_screenshot_tests "$program" "$out" 'ImportWindowScreenshots.*'
echo "screenshots: $out/bitmap_form.png $out/bitmap_form_crop.png $out/bitmap_form_clip.png"
