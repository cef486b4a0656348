#!/usr/bin/env bash
# Writes a picture of the skew, rotate and perspective dialogs, the text window, the character
# map and the clip-art and 3D style drop-downs, so their look can be reviewed. Nothing is
# asserted.
#   tests/effects/screenshot_style_dialogs.sh [build-folder] [output.png]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/style_dialogs.png}
program=$(screenshot_program "$build" tests/tools/tess-style-dialogs-gallery tess-style-dialogs-gallery)
mkdir -p "$(dirname "$out")"
# Two clip-art pictures for the drop-down: colour on the left, the mask on the right.
clip=$(mktemp -d)
trap 'rm -rf "$clip"' EXIT
convert -size 24x24 xc:'#c03030' -fill white -draw 'circle 12,12 12,2' \( -size 24x24 xc:black -fill white -draw 'circle 12,12 12,2' \) +append BMP3:"$clip/ball.bmp"
convert -size 24x24 xc:'#30a040' \( -size 24x24 xc:white \) +append BMP3:"$clip/leaf.bmp"
run_offscreen "$program" --clipart "$clip/ball.bmp" --clipart "$clip/leaf.bmp" --grab "$out"
echo "screenshot: $out"
