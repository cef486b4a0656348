#!/usr/bin/env bash
# moc_refresh.sh <folder>: a class header added since the last build is globbed into its
# library when the build reconfigures, but AUTOMOC of that library does not always look at it
# again. When the set of headers differs from the one the last build saw, make every library's
# moc step run once more (it regenerates only what changed); otherwise leave them alone, so a
# build with nothing changed does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
list=$(find platform paint formats common browse shell editor commands effects publish viewer apps tests bench fuzz \
  -name '*.h' 2>/dev/null | LC_ALL=C sort | md5sum | cut -d' ' -f1)
seen="$dir/.tess-header-list"
if [ ! -f "$seen" ] || [ "$(cat "$seen")" != "$list" ]; then
  find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  echo "$list" >"$seen"
fi
