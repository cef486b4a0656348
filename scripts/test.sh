#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test:
#  1. the normal build with all tests (ctest);
#  2. an address/undefined-behaviour sanitizer build (with clang, shared with the fuzz targets),
#     compiled while the tests of step 1 run, running the tests of the libraries that read
#     outside bytes and draw pixels, and of the windows that own documents;
#  3. a repeatable smoke run of every fuzz target over its seeds.
# Every step runs its work in parallel, one process a test case or fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
started=$SECONDS
step() { echo "== $1 ($(( (SECONDS - started) / 60 )) min so far)"; }
# ctest starts the costliest tests first when it knows their costs; a fresh build tree has no
# record yet, so it starts from the kept one and the long tests do not end up last in the run.
# Runs a test pass in a session of its own for at most $1 seconds. When a test outlives ctest's
# own limit, ctest kills it but still waits for the programs it started, which hold its output;
# a hung one would keep the whole run waiting without a word. Past the limit this prints what
# has been running for more than ten minutes, then stops the pass, so the run ends naming it.
run_limited() {
  _limit=$1
  shift
  setsid "$@" &
  _pass=$!
  setsid sh -c 'sleep "$1"
    echo "== the test pass did not end within $(($1 / 60)) min; what still runs of it:"
    ps -o pid,etimes,args -s "$2" | awk "NR == 1 || \$2 > 600" | cut -c1-240
    kill -TERM "-$2"; sleep 30; kill -KILL "-$2"' watchdog "$_limit" "$_pass" 2>/dev/null &
  _watchdog=$!
  _status=0
  wait "$_pass" || _status=$?
  kill -- "-$_watchdog" 2>/dev/null || true
  wait "$_watchdog" 2>/dev/null || true
  return "$_status"
}
seed_costs() {
  mkdir -p "$1/Testing/Temporary"
  [ -f "$1/Testing/Temporary/CTestCostData.txt" ] || cp tests/ctest_costs.txt "$1/Testing/Temporary/CTestCostData.txt"
}

# One clang build serves the sanitizer tests and the fuzz targets (see build_sanitized.sh); it
# builds only what those tests and targets link.
sanitized=(platform common paint formats shell editor commands effects publish viewer)
targets=()
for t in "${sanitized[@]}"; do targets+=("test_$t"); done

step "build"
./scripts/build.sh build

step "tests, with the sanitizer build beside them"
# Much of the tests' time goes on waiting for child programs, servers and X servers, so the
# sanitizer build runs beside them at a lower priority and takes the cores they leave idle.
# Its output is kept apart and shown when it fails; it runs in a process group of its own, so a
# failed test run stops all of it. The collection tests copy the two viewer
# templates.
sanitizer_log=$(mktemp)
trap 'rm -f "$sanitizer_log"' EXIT
setsid nice -n 10 ./scripts/build_sanitized.sh build-fuzz "${targets[@]}" tsviewer tsviewer_second fuzzers \
  >"$sanitizer_log" 2>&1 &
sanitizer_build=$!
# A test that waits for a dialog nobody answers fails after the timeout instead of stalling CI.
# Twice as many tests as cores: many of them wait on a child program, a server or an X server.
seed_costs build
if ! run_limited 2700 sh -c "cd build && ctest --output-on-failure --timeout 1800 -j$(( 2 * jobs ))"; then
  kill -- "-$sanitizer_build" 2>/dev/null || true
  wait "$sanitizer_build" 2>/dev/null || true
  exit 1
fi
step "tests passed; waiting for the sanitizer build"
if ! wait "$sanitizer_build"; then
  grep -v '^\[[0-9]*/[0-9]*\] ' "$sanitizer_log" | tail -n 200
  echo "sanitizer build failed"
  exit 1
fi

step "sanitizer tests"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
labels=$(IFS='|'; echo "^(${sanitized[*]})\$")
seed_costs build-fuzz
# The sanitizers make the editor's window roads and the tools' runs two or three times slower
# (the longest road takes five minutes beside sixteen busy processes in the normal build).
run_limited 2400 sh -c "cd build-fuzz && ctest --output-on-failure --timeout 1800 -j$jobs -L '$labels'"

step "fuzz smoke"
./scripts/fuzz_smoke.sh build-fuzz
step "all tests passed"
