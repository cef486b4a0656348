#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test:
#  1. the normal build with all tests (ctest);
#  2. an address/undefined-behaviour sanitizer build (with clang, shared with the fuzz targets)
#     running the tests of the libraries that read outside bytes and draw pixels, and of the
#     windows that own documents;
#  3. a repeatable smoke run of every fuzz target over its seeds.
# Every step runs its work in parallel, one process a test case or fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
started=$SECONDS
step() { echo "== $1 ($(( (SECONDS - started) / 60 )) min so far)"; }

step "build and test"
./scripts/build.sh build
# A test that waits for a dialog nobody answers fails after the timeout instead of stalling CI.
# Twice as many tests as cores: many of them wait on a child program, a server or an X server.
(cd build && ctest --output-on-failure --timeout 1800 -j$(( 2 * jobs )))

step "sanitizer build"
# One clang build serves the sanitizer tests and the fuzz targets (see build_sanitized.sh); it
# builds only what those tests and targets link.
sanitized=(platform common paint formats shell editor commands effects publish viewer)
targets=()
for t in "${sanitized[@]}"; do targets+=("test_$t"); done
# The collection tests copy the two viewer templates.
./scripts/build_sanitized.sh build-fuzz "${targets[@]}" tsviewer tsviewer_second fuzzers

step "sanitizer tests"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
labels=$(IFS='|'; echo "^(${sanitized[*]})\$")
(cd build-fuzz && ctest --output-on-failure --timeout 3600 -j"$jobs" -L "$labels")

step "fuzz smoke"
./scripts/fuzz_smoke.sh build-fuzz
step "all tests passed"
