#!/usr/bin/env bash
# fuzz_smoke.sh <folder>: the repeatable fuzz pass of the test run. Every target in
# <folder>/fuzz runs its seeds (the kept corpus and every reproducer found so far) and then a
# fixed number of mutations from a fixed random seed, so the same commit always runs the same
# inputs; the targets run side by side, one a core. Each target's time is printed, and the
# slowest at the end, so a target whose inputs grow costly shows in every run. Longer random
# fuzzing is scripts/fuzz.sh.
set -uo pipefail
cd "$(dirname "$0")/.."
dir=$1
logs=$(mktemp -d)
run_one() {
  local f=$1 logs=$2 name work start seconds
  name=$(basename "$f")
  work=$(mktemp -d)
  start=$(date +%s%N)
  local seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  # The time limit catches an input that hangs; it is far above what any seed needs, so a busy
  # machine does not fail the pass by chance.
  if ASAN_OPTIONS=detect_leaks=0 "$f" -seed=1 -runs="${FUZZ_RUNS:-2000}" -timeout=120 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" "$work" "${seeds[@]}" >"$logs/$name.log" 2>&1; then
    seconds=$(( ($(date +%s%N) - start) / 10000000 ))
    printf -- '-- %s %d.%02d s\n' "$name" $((seconds / 100)) $((seconds % 100))
    rm -rf "$work"
  else
    seconds=$(( ($(date +%s%N) - start) / 10000000 ))
    printf -- '-- %s FAILED after %d.%02d s (inputs in %s)\n' "$name" $((seconds / 100)) $((seconds % 100)) "$work"
    touch "$logs/$name.failed"
  fi
  echo "$seconds $name" >"$logs/$name.time"
}
export -f run_one
find "$dir/fuzz" -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x | sort |
  xargs -r -P "$(nproc)" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"
slowest=$(cat "$logs"/*.time 2>/dev/null | sort -n | tail -1)
if [ -n "$slowest" ]; then
  seconds=${slowest%% *}
  printf -- '-- slowest: %s %d.%02d s\n' "${slowest#* }" $((seconds / 100)) $((seconds % 100))
fi
status=0
for failed in "$logs"/*.failed; do
  [ -e "$failed" ] || continue
  name=$(basename "$failed" .failed)
  echo "== $name failed:"
  tail -40 "$logs/$name.log"
  status=1
done
rm -rf "$logs"
exit $status
