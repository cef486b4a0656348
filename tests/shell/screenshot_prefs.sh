#!/usr/bin/env bash
# Pictures of each page of the preferences dialog, the tips window, the About box, the
# information window, an assistant, the help window, the e-mail window, the download dialog
# and the download progress window, so their look can be reviewed. Nothing is asserted here
# beyond what the tests assert.
#   tests/shell/screenshot_prefs.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/prefs}
prefs=$(screenshot_program "$build" tests/tools/tess-prefs-gallery tess-prefs-gallery)
net=$(screenshot_program "$build" tests/tools/tess-net-gallery tess-net-gallery)
shell=$(screenshot_program "$build" tests/test_shell test_shell)
mkdir -p "$out"
# The balloons in a pale yellow, so their colour setting shows in the pictures.
run_offscreen "$prefs" "$out" 9FFFFF
run_offscreen "$net" "$out"
run_screenshot_tests "$shell" "$out" \
  'TipForm.Screenshot:AboutBox.Screenshot:InfoForm.Screenshot:Assistant.Screenshot:HelpWindow.Screenshot'
ls "$out"
