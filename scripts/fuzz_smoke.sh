#!/usr/bin/env bash
# fuzz_smoke.sh <folder>: the repeatable fuzz pass of the test run. Every target in
# <folder>/fuzz runs its seeds (the kept corpus and every reproducer found so far) and then a
# fixed number of mutations from a fixed random seed, so the same commit always runs the same
# inputs; the targets run side by side, one a core. Each target's time is printed, on the clock
# and in processor time, and the slowest (by processor time) at the end, so a target whose
# inputs grow costly shows in every run. Longer random fuzzing is scripts/fuzz.sh.
set -uo pipefail
cd "$(dirname "$0")/.."
dir=$1
logs=$(mktemp -d)
run_one() {
  local f=$1 logs=$2 name work status real user sys
  name=$(basename "$f")
  work=$(mktemp -d)
  local seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  # The time limit catches an input that hangs; it is far above what any seed needs, so a busy
  # machine does not fail the pass by chance. Its processor time is what the target costs: on
  # a busy machine the time on the clock says more of the machine than of the target.
  local TIMEFORMAT='%R %U %S'
  { time ASAN_OPTIONS=detect_leaks=0 "$f" -seed=1 -runs="${FUZZ_RUNS:-2000}" -timeout=120 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" "$work" "${seeds[@]}" >"$logs/$name.log" 2>&1; } 2>"$logs/$name.clock"
  status=$?
  read -r real user sys <"$logs/$name.clock"
  local spent
  spent=$(awk -v r="$real" -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f s, processor %.1f s", r, u + s }')
  awk -v u="$user" -v s="$sys" -v n="$name" -v t="$spent" 'BEGIN { printf "%.2f %s (%s)\n", u + s, n, t }' \
    >"$logs/$name.time"
  if [ $status -eq 0 ]; then
    echo "-- $name $spent"
    rm -rf "$work"
  else
    echo "-- $name FAILED after $spent (inputs in $work)"
    touch "$logs/$name.failed"
  fi
}
export -f run_one
find "$dir/fuzz" -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x | sort |
  xargs -r -P "$(nproc)" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"
slowest=$(cat "$logs"/*.time 2>/dev/null | sort -n | tail -1)
[ -n "$slowest" ] && echo "-- slowest: ${slowest#* }"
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
