#!/bin/sh
# The road as a user walks it, under Xvfb: the program opens a sample icon, the mouse draws a
# line on the canvas with the paint brush, Ctrl+S saves, and the saved file is checked.
# Usage: road_xvfb.sh <tess-road program> <work folder>
# Leaves <work folder>/sample.ico (the saved icon) and exits 0 when the line reached the file.
set -eu
program=$1
work=$2
mkdir -p "$work/config" "$work/data" "$work/cache"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
unset QT_QPA_PLATFORM

# A 32 x 32 white icon, made by an independent writer.
/usr/bin/python3 - "$work/sample.ico" <<'PY'
import sys
from PIL import Image
Image.new("RGBA", (32, 32), (255, 255, 255, 255)).save(sys.argv[1], sizes=[(32, 32)])
PY
before=$(md5sum "$work/sample.ico" | cut -d' ' -f1)

display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for i in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

"$program" "$work/sample.ico" >"$work/road.out" 2>"$work/road.err" &
app=$!
for i in $(seq 100); do grep -q '^CANVAS' "$work/road.out" 2>/dev/null && break; sleep 0.1; done
set -- $(grep '^CANVAS' "$work/road.out" | head -n 1)
[ "${1:-}" = CANVAS ] || { echo "the document window did not show" >&2; cat "$work/road.err" >&2; exit 1; }
left=$2 top=$3 mag=$4
# Screen point of the centre of image pixel (x, y).
px() { echo $((left + $1 * mag + mag / 2)); }
py() { echo $((top + $1 * mag + mag / 2)); }

xdotool mousemove "$(px 4)" "$(py 10)"
sleep 0.2
xdotool mousedown 1
for x in 6 9 12 15 18 21 24 27; do
  xdotool mousemove "$(px $x)" "$(py 10)"
  sleep 0.05
done
xdotool mouseup 1
sleep 0.3
xdotool key ctrl+s
# The program asks whether to replace the file; its default button is Yes.
sleep 0.8
[ "$(md5sum "$work/sample.ico" | cut -d' ' -f1)" != "$before" ] || xdotool key Return
for i in $(seq 50); do
  [ "$(md5sum "$work/sample.ico" | cut -d' ' -f1)" != "$before" ] && break
  sleep 0.1
done
[ "$(md5sum "$work/sample.ico" | cut -d' ' -f1)" != "$before" ] || { echo "the icon was not saved" >&2; exit 1; }

# An independent reader sees the line.
/usr/bin/python3 - "$work/sample.ico" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
line = [im.getpixel((x, 10)) for x in range(4, 28)]
assert all(p[:3] == (0, 0, 0) and p[3] == 255 for p in line), line
assert im.getpixel((4, 12)) == (255, 255, 255, 255), im.getpixel((4, 12))
print("road ok")
PY
