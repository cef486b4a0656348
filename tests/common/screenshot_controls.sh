#!/usr/bin/env bash
# Writes a picture of the controls gallery (every painted control in every style and state)
# so their look can be reviewed. Nothing is asserted.
#   tests/common/screenshot_controls.sh [build-folder] [output.png]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/controls.png}
program=$(screenshot_program "$build" tests/tools/tess-controls-gallery tess-controls-gallery)
mkdir -p "$(dirname "$out")"
run_offscreen "$program" --grab "$out"
echo "screenshot: $out"
