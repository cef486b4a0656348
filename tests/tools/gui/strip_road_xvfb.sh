#!/bin/sh
# An icon of one image grows a second size through its strip, under a real window manager
# (openbox on an 800 x 600 Xvfb screen), as a new user goes. First Ctrl+N and OK make a new
# 32 x 32 icon: its strip panel shows only its grip, a click on the grip brings up the strip
# and its buttons, and "+" adds a 24 x 24 image (Up in the size list of the New window). Then
# the same on a one-image icon opened from the command line (one.ico, made here by Pillow), and
# Ctrl+S saves it. The grip and "+" are found on the screen right of the canvas (grey cells in
# both icons) by their shapes: the grip's arrow points left, "+" is a cross (see look).
# Usage: strip_road_xvfb.sh <tessarine program> <work folder>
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

# What the screen shows between the canvas (grey cells in both icons) and the document
# window's frame, on the canvas's rows and just below them, told apart by shape, never by
# place alone:
#   grip X Y   the collapsed panel: its arrow, a small triangle pointing left (each column of
#              its dark pixels taller than the one before, all centred on one row), and no "+"
#   open X Y   the open strip: the "+" under it (a small cross: one full row and one full
#              column through its middle, its corners clear), and no left-pointing triangle
# The scroll bars' arrows point up or down, so neither the canvas's nor the open strip's is
# ever taken for the grip. Anything else (the window still laid out, a tooltip, two crosses)
# prints nothing and fails, and the road looks again.
look() {
  shot || return 1
  /usr/bin/python3 - "$work/screen.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
grey = (128, 128, 128)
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

# The document window's frame: the first column right of the canvas dark on all its rows.
x0 = right + 1
x1 = next((x for x in range(x0, w) if all(sum(px[x, y]) < 3 * 120 for y in range(top, bottom + 1))), w)
y0, y1 = top, min(h, bottom + 40)
dark = {(x, y) for y in range(y0, y1) for x in range(x0, x1) if sum(px[x, y]) < 3 * 120}
parts = []
while dark:
    seed = dark.pop()
    part, todo = [seed], [seed]
    while todo:
        x, y = todo.pop()
        for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if n in dark:
                dark.remove(n)
                part.append(n)
                todo.append(n)
    parts.append(part)

def box(part):
    xs = [p[0] for p in part]
    ys = [p[1] for p in part]
    return min(xs), min(ys), max(xs), max(ys)

def left_triangle(part):
    bx0, by0, bx1, by1 = box(part)
    wide, high = bx1 - bx0 + 1, by1 - by0 + 1
    if not (2 <= wide <= 12 and high >= 4 and high <= 24 and high > wide) or by0 < top or by1 > bottom:
        return False
    cells = set(part)
    last = 0
    for x in range(bx0, bx1 + 1):
        ys = [y for y in range(by0, by1 + 1) if (x, y) in cells]
        if len(ys) != ys[-1] - ys[0] + 1 or len(ys) <= last or abs(ys[0] + ys[-1] - by0 - by1) > 1:
            return False
        last = len(ys)
    return True

def cross(part):
    bx0, by0, bx1, by1 = box(part)
    wide, high = bx1 - bx0 + 1, by1 - by0 + 1
    if not (5 <= wide <= 16 and 5 <= high <= 16 and abs(wide - high) <= 3) or by0 < mid:
        return False
    cells = set(part)
    if len(cells) > 3 * (wide + high):
        return False
    if any((x, y) in cells for x in (bx0, bx0 + 1, bx1 - 1, bx1) for y in (by0, by0 + 1, by1 - 1, by1)):
        return False
    cx, cy = (bx0 + bx1) / 2, (by0 + by1) / 2
    row = any(abs(y - cy) <= 1 and sum((x, y) in cells for x in range(bx0, bx1 + 1)) >= wide - 1 for y in range(by0, by1 + 1))
    column = any(abs(x - cx) <= 1 and sum((x, y) in cells for y in range(by0, by1 + 1)) >= high - 1 for x in range(bx0, bx1 + 1))
    return row and column

def centre(part):
    bx0, by0, bx1, by1 = box(part)
    return "%d %d" % ((bx0 + bx1) // 2, (by0 + by1) // 2)

grips = [p for p in parts if left_triangle(p)]
adds = [p for p in parts if cross(p)]
if len(grips) == 1 and not adds:
    print("grip", centre(grips[0]))
elif len(adds) == 1 and not grips:
    print("open", centre(adds[0]))
else:
    sys.exit(1)
PY
}

# The state the screen shows (look), once two looks a third of a second apart agree, so that
# no click lands on a window still being laid out. Sets $seen to the look.
seen=
settled_on() {
  _first=$(look) || return 1
  sleep 0.3
  seen=$(look) || return 1
  [ "$seen" = "$_first" ] && [ "${seen%% *}" = "$1" ]
}

# The grip of the window's collapsed strip panel brings up the strip; its "+" adds a 24 x 24
# image. Waits for each step's picture on the screen.
grow_second_size() {
  seen=
  wait_until settled_on grip || road_fail "$1: no grip beside the canvas (the screen showed: ${seen:-nothing known})"
  set -- $seen "$1"
  echo "ok   $4: grip at $2,$3"
  xdotool mousemove "$2" "$3" click 1
  # The pointer off every window, so that no tooltip stands over what the road looks for.
  xdotool mousemove 799 599
  seen=
  wait_until settled_on open || road_fail "$4: the grip brought up no strip with its + (the screen showed: ${seen:-nothing known})"
  set -- $seen "$4"
  echo "ok   $4: + at $2,$3"
  xdotool mousemove "$2" "$3" click 1
  xdotool mousemove 799 599
  focus_titled '^New$'
  # The size list holds the keyboard and shows 32 x 32: Up is 24 x 24.
  xdotool key Up Return
  wait_gone '^New$'
}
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
