#!/usr/bin/env bash
# Pictures of each page of the preferences dialog, the e-mail window, the download dialog and
# the download progress window, so their look can be reviewed. Nothing is asserted.
#   tests/shell/screenshot_prefs.sh [build-folder] [output-folder]
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots/prefs}
find_tool() {
  local found
  found=$(find "$build" -name "$1" -type f -perm -u+x | head -1)
  [ -n "$found" ] || { echo "no $1 in $build: build that target first" >&2; exit 1; }
  echo "$found"
}
prefs=$(find_tool tess-prefs-gallery)
net=$(find_tool tess-net-gallery)
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
# Fresh settings and association folders, so nothing of the user's shows or changes.
run() {
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run "$@"
}
run "$prefs" "$out"
run "$net" "$out"
