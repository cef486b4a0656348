#!/usr/bin/env bash
# fuzz.sh [SECONDS] [TARGET...]: longer random fuzzing of every fuzz target (or the ones named),
# SECONDS each (default 300), starting from the seeds under fuzz/seeds/. Unlike the test run's
# repeatable smoke pass, each run mutates from a fresh random seed, so it finds new faults:
# a crashing input is written to build-fuzz/findings/<target>/ and the script goes on with the
# next target. Keep each reproducer as a seed under fuzz/seeds/<target>/ once the fault is
# mended, so the smoke pass covers it from then on.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
./scripts/install-deps.sh
./scripts/build_sanitized.sh build-fuzz fuzzers || exit 1
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] && targets+=("$(basename "$f")")
  done
fi
failed=()
for name in "${targets[@]}"; do
  findings="build-fuzz/findings/$name"
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$findings" "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  echo "-- $name ($seconds s)"
  if ! ASAN_OPTIONS=detect_leaks=0 "build-fuzz/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=25 -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$findings/log" 2>&1; then
    tail -20 "$findings/log"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "== faults found by: ${failed[*]} (inputs in build-fuzz/findings/)"
  exit 1
fi
echo "== no faults found"
