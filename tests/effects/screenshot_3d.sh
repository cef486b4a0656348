#!/usr/bin/env bash
# Writes a picture of the "3d Scene" dialog with a sphere and a 3D text in its preview, so its
# look can be reviewed.
#   tests/effects/screenshot_3d.sh [build-folder] [output.png]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/scene3d_dialog.png}
program=$(screenshot_program "$build" tests/test_effects test_effects)
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
run_screenshot_tests "$program" "$shots" 'Scene3dScreenshot.*'
mkdir -p "$(dirname "$out")"
cp "$shots/scene3d_dialog.png" "$out"
echo "screenshot: $out"
