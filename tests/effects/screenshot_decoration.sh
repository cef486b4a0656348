#!/usr/bin/env bash
# Writes a picture of the fill style window, the brush drop-down, the predefined gradient
# list and the shadow and background dialogs, so their look can be reviewed. Nothing is
# asserted.
#   tests/effects/screenshot_decoration.sh [build-folder] [output.png]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/decoration.png}
program=$(screenshot_program "$build" tests/tools/tess-decoration-gallery tess-decoration-gallery)
mkdir -p "$(dirname "$out")"
run_offscreen "$program" --grab "$out"
echo "screenshot: $out"
