#!/usr/bin/env bash
# build.sh <folder> [targets...]: configures (once) and builds the given targets (all of them
# when none is given) into <folder>.
set -euo pipefail
cd "$(dirname "$0")/.."
# The compiler cache keys objects by paths relative to the checkout, so a fresh clone in
# another folder (as CI makes) reuses what an earlier build of the same sources compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}
dir=${1:-build}
shift || true
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja >/dev/null
fi
./scripts/moc_refresh.sh "$dir"
if [ $# -eq 0 ]; then
  cmake --build "$dir" -j"${TESS_JOBS:-$(nproc)}"
else
  cmake --build "$dir" -j"${TESS_JOBS:-$(nproc)}" --target "$@"
fi
