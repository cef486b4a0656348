#!/usr/bin/env bash
# build.sh <folder> [targets...]: configures (once) and builds the given targets (all of them
# when none is given) into <folder>.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja >/dev/null
fi
./scripts/moc_refresh.sh "$dir"
if [ $# -eq 0 ]; then
  cmake --build "$dir" -j"$(nproc)"
else
  cmake --build "$dir" -j"$(nproc)" --target "$@"
fi
