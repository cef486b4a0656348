#!/usr/bin/env bash
# build.sh <folder> [cmake options...]: configures (once) and builds into <folder>.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
fi
# A class header added since the last build would otherwise miss its moc run: make AUTOMOC
# look at every library again (it reruns moc only where something changed).
find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$dir" -j"$(nproc)"
