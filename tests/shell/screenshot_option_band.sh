#!/usr/bin/env bash
# A picture of the tool option band in an 800 pixel wide main window for the Fill (style
# Image), Channel Erase, Arrow, Paint with Image, Star and clip-art tools, one band under the
# other with the tool's name above it, taken off screen, so a cut-off panel shows at a glance.
# Nothing is asserted here beyond what the test asserts.
#   tests/shell/screenshot_option_band.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/option_band}
program=$(screenshot_program "$build" tests/test_shell test_shell)
run_screenshot_tests "$program" "$out" 'OptionBandScreenshots.*'
ls "$out"
