#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test:
#  1. the normal build with all tests (ctest);
#  2. an address/undefined-behaviour sanitizer build running the tests of the libraries that
#     read outside bytes and draw pixels, and of the windows that own documents;
#  3. a short smoke run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)

echo "== build and test"
./scripts/build.sh build
# A test that waits for a dialog nobody answers fails after the timeout instead of stalling CI.
(cd build && ctest --output-on-failure --timeout 600 -j"$jobs")

echo "== sanitizer build"
sanitized=(test_platform test_common test_paint test_formats test_shell test_editor test_commands test_effects test_viewer)
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESS_SANITIZE=ON -DTESS_BENCH=OFF >/dev/null
fi
# Only the libraries that have tests yet; the list of targets is read once (grep -q would
# close the pipe early and fail the pipeline).
targets=$(ninja -C build-asan -t targets all 2>/dev/null || true)
built=()
for t in "${sanitized[@]}"; do
  if grep -q "^tests/$t:\|^$t:" <<<"$targets"; then built+=("$t"); fi
done
find build-asan -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build-asan -j"$jobs" --target "${built[@]}"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${built[@]}"; do
  echo "-- $t"
  QT_QPA_PLATFORM=offscreen timeout 1200 "build-asan/tests/$t" --gtest_brief=1
done

echo "== fuzz smoke"
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_FUZZ=ON \
    -DTESS_BENCH=OFF >/dev/null
fi
find build-fuzz -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build-fuzz -j"$jobs" --target fuzzers
for f in build-fuzz/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  work=$(mktemp -d)
  echo "-- $name"
  ASAN_OPTIONS=detect_leaks=0 "$f" -max_total_time="${FUZZ_SECONDS:-5}" -rss_limit_mb=2048 \
    -artifact_prefix="$work/" "$work" "${seeds[@]}" >"$work/log" 2>&1 || { tail -40 "$work/log"; exit 1; }
  rm -rf "$work"
done
echo "== all tests passed"
