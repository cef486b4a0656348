#!/usr/bin/env bash
# Writes a picture of the colour drop-down (the 256-colour grid and the true-colour picture,
# each beside the hue ring), the palette editor and the gradient generator, so their look can
# be reviewed. Nothing is asserted.
#   tests/effects/screenshot_palettes.sh [build-folder] [output.png]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/palettes.png}
program=$(screenshot_program "$build" tests/tools/tess-palettes-gallery tess-palettes-gallery)
mkdir -p "$(dirname "$out")"
run_offscreen "$program" --grab "$out"
echo "screenshot: $out"
