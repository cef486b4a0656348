#!/bin/sh
# The transform road under Xvfb: the program opens a sample icon whose top-left corner is
# transparent, the mouse clicks the upper buttons Rotate, Flip Horz and Flip Vert, Ctrl+S saves
# (answering the replace question), and an independent reader finds the corner where the three
# turns put it: a quarter turn anticlockwise takes it to the bottom-left, the upside-down flip
# to the top-left, the mirror to the top-right.
# Usage: transform_road_xvfb.sh <tessarine program> <work folder>
# Leaves <work folder>/sample.ico (the saved icon) and exits 0 when the turned icon is in it.
set -eu
program=$1
work=$2
sample_clear_corner=8
. "$(dirname "$0")/road_start.sh"

# The upper buttons show their captions: the band under the menu bar with the most dark glyph
# pixels is theirs, and each run of dark columns in it one caption (disabled captions are grey and not
# counted). Printed: the row and the centres of the runs, left to right.
buttons() {
  import -window root "$work/buttons.png" 2>/dev/null || return 1
  /usr/bin/python3 - "$work/buttons.png" "$width" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w = min(im.size[0], int(sys.argv[2]))
px = im.load()
best = None
# A band as high as a caption, so that each caption is one run.
for y0 in range(20, 50):
    xs = [x for x in range(w) if any(sum(px[x, y]) < 150 for y in range(y0, y0 + 12))]
    groups, start, last = [], None, None
    for x in xs:
        if start is None or x - last > 8:
            if start is not None: groups.append((start, last))
            start = x
        last = x
    if start is not None: groups.append((start, last))
    # The captions' band holds the most dark pixels.
    ink = sum(1 for x in range(w) for y in range(y0, y0 + 12) if sum(px[x, y]) < 150)
    if best is None or ink > best[2]:
        best = (y0 + 6, groups, ink)
if not best or len(best[1]) < 8:
    sys.exit(1)
y, groups, _ = best
print(y, " ".join(str((a + b) // 2) for a, b in groups))
PY
}
# The main window's width bounds the search (the tool windows lie beside it).
eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
width=$WIDTH
row=
buttons_found() { row=$(buttons); }
wait_until buttons_found || road_fail "the upper buttons were not found"
set -- $row
y=$1
shift
# At the start New, Open and Export lead (Save, Undo and Redo are disabled); Rotate is the
# fourth caption, and Flip Horz, Flip Vert and Effects the last three. The program takes the
# clicks in order.
rotate=$4
eval "flip_horz=\${$(($# - 2))}"
eval "flip_vert=\${$(($# - 1))}"
for x in "$rotate" "$flip_horz" "$flip_vert"; do
  xdotool mousemove "$x" "$y" click 1
done
import -window root "$work/turned.png" 2>/dev/null || true
save_sample

# An independent reader finds the transparent corner at the top-right, the rest untouched.
/usr/bin/python3 - "$work/sample.ico" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
assert im.size == (32, 32), im.size
for y in range(32):
    for x in range(32):
        r, g, b, a = im.getpixel((x, y))
        if x >= 24 and y < 8:
            assert a == 0, ((x, y), (r, g, b, a))
        else:
            assert (r, g, b, a) == (255, 0, 255, 255), ((x, y), (r, g, b, a))
print("transform road ok")
PY
