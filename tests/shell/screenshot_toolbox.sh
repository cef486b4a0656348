#!/usr/bin/env bash
# Writes a picture of the tool box and every variant menu so their look can be reviewed.
# Nothing is asserted.
#   tests/shell/screenshot_toolbox.sh [build-folder] [output.png]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/toolbox.png}
program=$(screenshot_program "$build" tests/tools/tess-toolbox-gallery tess-toolbox-gallery)
mkdir -p "$(dirname "$out")"
run_offscreen "$program" --grab "$out"
echo "screenshot: $out"
