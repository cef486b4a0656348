#!/usr/bin/env bash
# Writes a picture of "Animation Effects" on its Wipe page with the preview half way through a
# transition, so its look can be reviewed. Nothing is asserted.
#   tests/effects/screenshot_frame_effects.sh [build-folder] [output.png]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/frame_effects.png}
program=$(screenshot_program "$build" tests/tools/tess-frame-effects-gallery tess-frame-effects-gallery)
mkdir -p "$(dirname "$out")"
run_offscreen "$program" --grab "$out"
echo "screenshot: $out"
