#!/bin/sh
# An icon of one image grows a second size through its strip, under a real window manager
# (openbox on an 800 x 600 Xvfb screen), as a new user goes. First Ctrl+N and OK make a new
# 32 x 32 icon: its strip panel shows only its grip, a click on the grip brings up the strip
# and its buttons, and "+" adds a 24 x 24 image (Up in the size list of the New window). Then
# the same on a one-image icon opened from the command line (one.ico, made here by Pillow), and
# Ctrl+S saves it. The grip is found on the screen by its arrow beside the canvas (grey cells in
# both icons), "+" as the first of the glyphs under the strip.
# Usage: strip_road_xvfb.sh <tessarine program> <work folder>
# Run by hand for now: its grip finder can take the canvas's scroll bar for the grip once the
# strip stands open, so it is not yet one of the suite's roads.
# Leaves <work folder>/one.ico and prints "strip road ok" when Pillow reads both sizes from it.
set -eu
program=$1
work=$2
road_screen=800x600x24

# A 32 x 32 icon of one opaque grey image, made by an independent writer.
/usr/bin/python3 - "$work/one.ico" <<'PY'
import sys
from PIL import Image
Image.new("RGBA", (32, 32), (128, 128, 128, 255)).save(sys.argv[1], sizes=[(32, 32)])
PY
before=$(md5sum "$work/one.ico" | cut -d' ' -f1)

. "$(dirname "$0")/road_display.sh"
start_window_manager

shot() { import -window root "$work/screen.png" 2>/dev/null; }

# The grip's arrow: the dark pixels between the canvas and the document window's frame, on
# the canvas's rows. Prints its centre, the frame's x and the canvas's top and bottom rows.
find_grip() {
  shot || return 1
  /usr/bin/python3 - "$work/screen.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
grey = (128, 128, 128)  # the cells of either icon
rows = [y for y in range(h) if sum(1 for x in range(0, w, 2) if px[x, y] == grey) > 40]
if not rows:
    sys.exit(1)
top, bottom = min(rows), max(rows)
mid = rows[len(rows) // 2]
left = min(x for x in range(w) if px[x, mid] == grey)
# The canvas runs on through its cells and the grid's dark lines.
right = left
while right + 1 < w and (px[right + 1, mid] == grey or sum(px[right + 1, mid]) < 3 * 100):
    right += 1
# The window's frame: the first dark pixel right of the canvas, on a row above the arrow.
y = top + 4
frame = right + 2
while frame < w and sum(px[frame, y]) > 3 * 150:
    frame += 1
dark = [(x, y) for y in range(top, bottom) for x in range(right + 2, frame - 1) if sum(px[x, y]) < 3 * 120]
if not dark or frame - right > 60:
    sys.exit(1)
print(sum(p[0] for p in dark) // len(dark), sum(p[1] for p in dark) // len(dark), frame, top, bottom)
PY
}
# "+": the leftmost of the dark glyphs of the buttons under the strip, in the 104 pixels left
# of the frame (the strip's scroll bar, right of them, is left out).
find_add() {
  shot || return 1
  /usr/bin/python3 - "$work/screen.png" "$frame" "$top" "$bottom" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
px = im.load()
frame, top, bottom = map(int, sys.argv[2:5])
ys = range((top + bottom) // 2, min(im.size[1], bottom + 20))
dark = [(x, y) for y in ys for x in range(frame - 115, frame - 20) if sum(px[x, y]) < 3 * 100]
if not dark:
    sys.exit(1)
x0 = min(p[0] for p in dark)
plus = [p for p in dark if p[0] < x0 + 8]
print(sum(p[0] for p in plus) // len(plus), sum(p[1] for p in plus) // len(plus))
PY
}

# The grip of the window's collapsed strip panel brings up the strip; its "+" adds a 24 x 24
# image. Waits for each step's picture on the screen.
grow_second_size() {
  grip=
  wait_until grip_shows || road_fail "$1: no grip beside the canvas"
  set -- $grip "$1"
  frame=$3 top=$4 bottom=$5
  echo "ok   $6: grip at $1,$2"
  xdotool mousemove "$1" "$2" click 1
  xdotool mousemove 799 599
  add=
  wait_until add_shows || road_fail "$6: the grip brought up no strip buttons"
  set -- $add "$6"
  echo "ok   $3: + at $1,$2"
  xdotool mousemove "$1" "$2" click 1
  xdotool mousemove 799 599
  focus_titled '^New$'
  # The size list holds the keyboard and shows 32 x 32: Up is 24 x 24.
  xdotool key Up Return
  wait_gone '^New$'
}
grip_shows() { grip=$(find_grip) && [ -n "$grip" ]; }
add_shows() { add=$(find_add) && [ -n "$add" ]; }
stop_program() {
  kill -9 "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
}

# A new icon.
"$program" >"$work/program.log" 2>&1 &
app=$!
# The pointer off every window, so that no tooltip stands over what the road looks for.
xdotool mousemove 799 599
focus_main
xdotool key ctrl+n
focus_titled '^New$'
xdotool key Return
wait_gone '^New$'
grow_second_size "new icon"
stop_program

# A one-image icon opened, grown and saved.
"$program" "$work/one.ico" >"$work/program.log" 2>&1 &
app=$!
xdotool mousemove 799 599
focus_main
grow_second_size "one.ico"
save_with_keys "$work/one.ico" "$before"

/usr/bin/python3 - "$work/one.ico" <<'PY'
import sys
from PIL import Image
sizes = sorted(Image.open(sys.argv[1]).info["sizes"])
assert sizes == [(24, 24), (32, 32)], sizes
print("ok   sizes", sizes)
print("strip road ok")
PY
