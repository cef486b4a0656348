#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test:
#  1. the normal build with all tests (ctest);
#  2. an address/undefined-behaviour sanitizer build (with clang, shared with the fuzz targets)
#     running the tests of the libraries that read outside bytes and draw pixels, and of the
#     windows that own documents;
#  3. a repeatable smoke run of every fuzz target over its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)

echo "== build and test"
./scripts/build.sh build
# A test that waits for a dialog nobody answers fails after the timeout instead of stalling CI.
(cd build && ctest --output-on-failure --timeout 600 -j"$jobs")

echo "== sanitizer build"
# One clang build serves the sanitizer tests and the fuzz targets (see build_sanitized.sh).
sanitized=(test_platform test_common test_paint test_formats test_shell test_editor test_commands test_effects test_publish test_viewer)
./scripts/build_sanitized.sh build-fuzz
# Only the libraries that have tests yet; the list of targets is read once (grep -q would
# close the pipe early and fail the pipeline).
targets=$(ninja -C build-fuzz -t targets all 2>/dev/null || true)
built=()
for t in "${sanitized[@]}"; do
  if grep -q "^tests/$t:\|^$t:" <<<"$targets"; then built+=("$t"); fi
done
# The collection tests copy the two viewer templates.
./scripts/build_sanitized.sh build-fuzz "${built[@]}" tsviewer tsviewer_second fuzzers
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${built[@]}"; do
  echo "-- $t"
  QT_QPA_PLATFORM=offscreen timeout 1200 "build-fuzz/tests/$t" --gtest_brief=1
done

echo "== fuzz smoke"
# Repeatable: every target runs its seeds (the kept corpus and every reproducer found so far)
# and then a fixed number of mutations from a fixed random seed, so the same commit always
# runs the same inputs. Longer random fuzzing is scripts/fuzz.sh.
for f in build-fuzz/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  work=$(mktemp -d)
  echo "-- $name"
  ASAN_OPTIONS=detect_leaks=0 "$f" -seed=1 -runs="${FUZZ_RUNS:-2000}" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" "$work" "${seeds[@]}" >"$work/log" 2>&1 || { tail -40 "$work/log"; exit 1; }
  rm -rf "$work"
done
echo "== all tests passed"
