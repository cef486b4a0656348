#!/usr/bin/env bash
# Pictures of the e-mail window, the download dialog and the download progress window with
# sample contents, so their look can be reviewed. Nothing is asserted.
#   tests/shell/screenshot_net.sh [build-folder] [output-folder]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/net}
program=$(screenshot_program "$build" tests/tools/tess-net-gallery tess-net-gallery)
mkdir -p "$out"
run_offscreen "$program" "$out"
