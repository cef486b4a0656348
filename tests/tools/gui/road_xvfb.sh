#!/bin/sh
# The road as a user walks it, under Xvfb: the program opens a sample icon, the mouse draws a
# line on the canvas with the paint brush, Ctrl+S saves (answering the replace question), and
# an independent reader checks the saved file.
# Usage: road_xvfb.sh <tessarine program> <work folder>
# Leaves <work folder>/sample.ico (the saved icon) and exits 0 when the line reached the file.
set -eu
program=$1
work=$2
. "$(dirname "$0")/road_start.sh"

xdotool mousemove "$(px 4)" "$(py 10)"
xdotool mousedown 1
for x in 6 9 12 15 18 21 24 27; do
  xdotool mousemove "$(px $x)" "$(py 10)"
  sleep 0.05
done
xdotool mouseup 1
# Off the canvas, so that no brush outline stands over the line; then the line must show on
# the canvas before the save: the program handles the mouse in its own time.
xdotool mousemove 0 0
line_shows() {
  import -window root "$work/drawn.png" 2>/dev/null || return 1
  /usr/bin/python3 - "$work/drawn.png" "$left" "$top" "$mag" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
left, top, mag = map(int, sys.argv[2:5])
at = lambda x, y: im.getpixel((left + x * mag + mag // 2, top + y * mag + mag // 2))
sys.exit(0 if all(at(x, 10) == (0, 0, 0) for x in range(4, 28)) and at(4, 12) == (255, 0, 255) else 1)
PY
}
wait_until line_shows || road_fail "the line did not show on the canvas"
save_sample

# An independent reader sees the line.
/usr/bin/python3 - "$work/sample.ico" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
line = [im.getpixel((x, 10)) for x in range(4, 28)]
assert all(p == (0, 0, 0, 255) for p in line), line
assert im.getpixel((4, 12)) == (255, 0, 255, 255), im.getpixel((4, 12))
print("road ok")
PY
