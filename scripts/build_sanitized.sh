#!/usr/bin/env bash
# build_sanitized.sh <folder> [targets...]: configures (once) and builds the given targets in the
# one clang build that serves both the sanitizer tests and the fuzzers: every library is built
# with the address and undefined-behaviour sanitizers and with the fuzzers' coverage hooks, so
# the tests and the fuzz targets share one configure and one compile of the libraries. It is
# optimised lightly and carries line tables only: enough for the sanitizers' reports, at a
# fraction of a full build's compile and link time.
set -euo pipefail
cd "$(dirname "$0")/.."
# The compiler cache keys objects by paths relative to the checkout, so a fresh clone in
# another folder (as CI makes) reuses what an earlier build of the same sources compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}
dir=$1
shift
if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_FUZZ=ON \
    -DTESS_BENCH=OFF "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" >/dev/null
fi
[ $# -eq 0 ] && exit 0
./scripts/moc_refresh.sh "$dir"
cmake --build "$dir" -j"${TESS_JOBS:-$(nproc)}" --target "$@"
