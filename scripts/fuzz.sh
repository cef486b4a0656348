#!/usr/bin/env bash
# fuzz.sh [SECONDS] [TARGET...]: longer random fuzzing of every fuzz target (or the ones named),
# SECONDS each (default 300), starting from the seeds under fuzz/seeds/. Unlike the test run's
# repeatable smoke pass, each run mutates from a fresh random seed, so it finds new faults:
# a crashing input is written to build-fuzz/findings/<target>/ and the script goes on with the
# next target. Keep each reproducer as a seed under fuzz/seeds/<target>/ once the fault is
# mended, so the smoke pass covers it from then on.
# FUZZ_JOBS=N runs N targets at once (default 1); each ends with a line giving its executions.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
jobs=${FUZZ_JOBS:-1}
./scripts/install-deps.sh
./scripts/build_sanitized.sh build-fuzz fuzzers || exit 1
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] && targets+=("$(basename "$f")")
  done
fi

# One target's run; its verdict goes to findings/<target>/result.
fuzz_one() {
  local name=$1 findings="build-fuzz/findings/$1" corpus="build-fuzz/corpus/$1"
  mkdir -p "$findings" "$corpus"
  local seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  local status=clean
  ASAN_OPTIONS=detect_leaks=0 "build-fuzz/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=25 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$findings/log" 2>&1 ||
    status=FAULT
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$findings/log" | tail -1)
  echo "$name $seconds s: ${runs:-?} executions, $status" | tee "$findings/result"
  [ "$status" = clean ] || tail -20 "$findings/log"
}

running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
wait
failed=()
for name in "${targets[@]}"; do
  grep -q ', clean$' "build-fuzz/findings/$name/result" 2>/dev/null || failed+=("$name")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "== faults found by: ${failed[*]} (inputs in build-fuzz/findings/)"
  exit 1
fi
echo "== no faults found"
