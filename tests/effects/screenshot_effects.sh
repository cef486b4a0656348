#!/usr/bin/env bash
# Writes a picture of the effects dialog on several pages, each after an Apply on a sample
# icon, so its look can be reviewed. Nothing is asserted.
#   tests/effects/screenshot_effects.sh [build-folder] [output.png]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/effects.png}
program=$(screenshot_program "$build" tests/tools/tess-effects-gallery tess-effects-gallery)
mkdir -p "$(dirname "$out")"
run_offscreen "$program" --grab "$out"
echo "screenshot: $out"
