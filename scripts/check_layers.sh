#!/bin/sh
# Lists every include that runs up the library order (a folder including a later one) and
# exits non-zero when there is any. Tests, benchmarks and fuzzers of a folder count as that
# folder. Run from anywhere inside the tree.
cd "$(dirname "$0")/.." || exit 2
order="platform paint formats common browse shell editor commands effects publish viewer"
found=0
rank() {
  i=0
  for f in $order; do
    [ "$f" = "$1" ] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}
for folder in $order; do
  mine=$(rank "$folder")
  for dir in "$folder" "tests/$folder" "bench/$folder" "fuzz/$folder"; do
    [ -d "$dir" ] || continue
    hits=$(grep -rnoE '#include "[a-z]+/' "$dir" --include='*.cpp' --include='*.h') || continue
    [ -n "$hits" ] || continue
    echo "$hits" | while IFS= read -r hit; do
      target=$(echo "$hit" | sed -E 's/.*#include "([a-z]+)\/.*/\1/')
      theirs=$(rank "$target")
      if [ "$theirs" -gt "$mine" ]; then
        echo "$hit"
      fi
    done
  done
done | tee /tmp/check_layers.$$ 
[ -s /tmp/check_layers.$$ ] && found=1
rm -f /tmp/check_layers.$$
# platform, paint and the codecs are plain C++: no Qt header anywhere in them or their tests.
if grep -rnE '#include <Q' platform paint formats tests/platform tests/paint tests/formats \
  bench/platform bench/paint bench/formats fuzz/platform fuzz/paint fuzz/formats 2>/dev/null; then found=1; fi
# viewer sits beside the editor's folders: it may use browse and what is below, not them.
if grep -rnE '#include "(shell|editor|commands|effects|publish)/' viewer tests/viewer 2>/dev/null; then found=1; fi
exit $found
