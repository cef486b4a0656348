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
# formats/windows (and its tests) is the formats folder's Qt library: it sits just above
# common, so it is checked with common's rank and left out of the codecs' own check.
for folder in $order formats/windows; do
  if [ "$folder" = formats/windows ]; then mine=$(rank common); else mine=$(rank "$folder"); fi
  for dir in "$folder" "tests/$folder" "bench/$folder" "fuzz/$folder"; do
    [ -d "$dir" ] || continue
    hits=$(grep -rnoE '#include "[a-z]+/' "$dir" --include='*.cpp' --include='*.h') || continue
    [ "$folder" = formats/windows ] || hits=$(echo "$hits" | grep -v '^[a-z/]*formats/windows/')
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
# The codecs never reach up into the formats folder's windows.
if grep -rn '#include "formats/windows/' formats tests/formats bench/formats fuzz/formats 2>/dev/null |
  grep -v '^[a-z/]*formats/windows/'; then found=1; fi
# platform/widgets (Qt controls) ranks with platform, but the plain libraries stay Qt-free:
# the rest of platform, paint and the codecs never include it.
if grep -rn '#include "platform/widgets/' platform paint formats tests/platform tests/paint tests/formats \
  bench/platform bench/paint bench/formats fuzz 2>/dev/null |
  grep -vE '^[a-z/]*(platform/widgets|formats/windows)/'; then found=1; fi
# viewer sits beside the editor's folders: it may use browse and what is below, not them.
if grep -rnE '#include "(shell|editor|commands|effects|publish)/' viewer tests/viewer 2>/dev/null; then found=1; fi
exit $found
