#!/usr/bin/env bash
# Writes pictures of the skinned dialogs so their look can be reviewed: the picture dialog with
# an icon's tiles and with a library's group tiles, the save dialog on its background picture,
# and the font dialog. Nothing is asserted beyond the test's own checks.
#   tests/browse/screenshot_skin_dialogs.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots}
program=$(screenshot_program "$build" tests/test_browse test_browse)
run_screenshot_tests "$program" "$out" 'SkinDialogShots.Screenshot'
for f in skin_picture_icon skin_picture_module skin_save skin_font; do echo "screenshot: $out/$f.png"; done
