#!/usr/bin/env bash
# Pictures of the e-mail window, the download dialog and the download progress window with
# sample contents, so their look can be reviewed. Nothing is asserted.
#   tests/shell/screenshot_net.sh [build-folder] [output-folder]
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots/net}
program=$(find "$build" -name tess-net-gallery -type f -perm -u+x | head -1)
[ -n "$program" ] || { echo "no tess-net-gallery in $build: build that target first" >&2; exit 1; }
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
# Fresh settings folders, so nothing of the user's shows or changes.
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
  XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run "$program" "$out"
