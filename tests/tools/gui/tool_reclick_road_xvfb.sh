#!/bin/sh
# The re-clicked tool road under Xvfb with openbox at 800 x 600: a left click on the tool that is
# already down opens its variant menu, and the next click on the canvas closes the menu and
# still draws. With the sample icon open: the paint brush's menu gives the Pencil, a click
# draws a dot; the brush button again, one click elsewhere draws the second dot. The Line tool,
# its button again, one drag draws the line. Then the Line button again and Escape, and the
# Line button twice, paint nothing. Ctrl+S saves and an independent reader finds exactly the two
# dots and the line.
# Usage: tool_reclick_road_xvfb.sh <tessarine program> <work folder>
# Leaves <work folder>/sample.ico (the saved icon) and exits 0 when it holds what was drawn.
set -eu
program=$1
work=$2
road_screen=800x600x24
road_window_manager=1
. "$(dirname "$0")/road_start.sh"

# The tool box: each tool with a variant menu has a small arrow button on its right, a grey
# triangle seven pixels wide over four rows. The leftmost column of arrows 26 pixels apart is
# the left column of tools; its top arrow is the paint brush's, the third the Line tool's.
# Printed: the centre of the paint brush button and of the Line button.
tool_box() {
  import -window root "$work/tools.png" 2>/dev/null || return 1
  /usr/bin/python3 - "$work/tools.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
grey = lambda x, y: 0 <= x < w and 0 <= y < h and 150 <= sum(px[x, y]) < 600
ink = lambda x, y: not (0 <= x < w and 0 <= y < h) or sum(px[x, y]) < 600
found = set()
for y in range(h - 4):
    for x in range(1, w - 7):
        if all(grey(x + i, y) and grey(x + i, y + 1) for i in range(7)) and \
           all(grey(x + i, y + 2) for i in range(1, 6)) and all(grey(x + i, y + 3) for i in range(2, 5)) and \
           not ink(x - 1, y) and not ink(x + 7, y) and not ink(x + 3, y - 1) and not ink(x + 3, y + 4):
            found.add((x, y))
for x, y in sorted(found):
    if (x, y + 26) in found and (x, y + 52) in found and (x, y + 78) in found:
        print(x + 3 - 19, y + 2, x + 3 - 19, y + 2 + 52)
        sys.exit(0)
sys.exit(1)
PY
}
boxes=
tool_box_found() { boxes=$(tool_box); }
wait_until tool_box_found || road_fail "the tool box was not found"
set -- $boxes
brush_x=$1 brush_y=$2 line_x=$3 line_y=$4

# The variant menu, once one is up: a window of the program's other than the main one, at least
# three entries high (a tool tip is one line).
menu_window() {
  _main=$(main_window)
  for _w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    [ "$_w" != "$_main" ] || continue
    _geometry=$(xdotool getwindowgeometry --shell "$_w" 2>/dev/null) || continue
    eval "$_geometry"
    [ "$HEIGHT" -ge 60 ] && echo "$_w" && return 0
  done
  return 1
}
menu_up() { [ -n "$(menu_window)" ]; }
menu_gone() { ! menu_up; }
wait_menu() { wait_until menu_up || road_fail "$1"; }
wait_menu_gone() { wait_until menu_gone || road_fail "$1"; }

# Whether the canvas shows black at each image pixel given as x,y.
black_at() {
  import -window root "$work/drawn.png" 2>/dev/null || return 1
  /usr/bin/python3 - "$work/drawn.png" "$left" "$top" "$mag" "$@" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
left, top, mag = map(int, sys.argv[2:5])
at = lambda x, y: im.getpixel((left + x * mag + mag // 2, top + y * mag + mag // 2))
sys.exit(0 if all(at(*map(int, p.split(","))) == (0, 0, 0) for p in sys.argv[5:]) else 1)
PY
}

# The paint brush is down: its button again opens its menu; the Pencil, the middle one of its
# seven entries, is chosen with the mouse.
xdotool mousemove "$brush_x" "$brush_y" click 1
wait_menu "the paint brush's button did not open its menu"
eval "$(xdotool getwindowgeometry --shell "$(menu_window)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_menu_gone "choosing the Pencil did not close the menu"

xdotool mousemove "$(px 3)" "$(py 3)" click 1
xdotool mousemove 0 300
wait_until black_at 3,3 || road_fail "the first Pencil click drew no dot"

# The Pencil's button again: its menu opens; one click on the canvas closes it and draws.
xdotool mousemove "$brush_x" "$brush_y" click 1
wait_menu "the paint brush's button did not open its menu again"
xdotool mousemove "$(px 10)" "$(py 10)" click 1
wait_menu_gone "the click on the canvas did not close the menu"
xdotool mousemove 0 300
wait_until black_at 10,10 || road_fail "the click that closed the Pencil's menu drew no dot"

# The Line tool: its button chooses it, its button again opens its menu, and one drag on the
# canvas closes the menu and draws the line.
xdotool mousemove "$line_x" "$line_y" click 1
xdotool mousemove "$line_x" "$line_y" click 1
wait_menu "the Line button did not open its menu"
xdotool mousemove "$(px 4)" "$(py 20)"
xdotool mousedown 1
wait_menu_gone "the press on the canvas did not close the Line menu"
for x in 8 12 16 20 24 27; do
  xdotool mousemove "$(px $x)" "$(py 20)"
  sleep 0.05
done
xdotool mouseup 1
xdotool mousemove 0 300
wait_until black_at 4,20 12,20 20,20 27,20 || road_fail "the drag that closed the Line menu drew no line"

# Escape, and a click on the menu's own button, close the menu and paint nothing (the saved
# icon shows it).
xdotool mousemove "$line_x" "$line_y" click 1
wait_menu "the Line button did not open its menu for Escape"
xdotool key Escape
wait_menu_gone "Escape did not close the Line menu"
xdotool mousemove "$line_x" "$line_y" click 1
wait_menu "the Line button did not open its menu for its own click"
xdotool mousemove "$line_x" "$line_y" click 1
import -window root "$work/own_button.png" 2>/dev/null || true
# However the second click leaves the menu, Escape closes what is up.
if menu_up; then xdotool key Escape; fi
wait_menu_gone "the Line menu did not close"

save_sample

# An independent reader finds the two dots and the line, and nothing else.
/usr/bin/python3 - "$work/sample.ico" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
assert im.size == (32, 32), im.size
drawn = {(3, 3), (10, 10)} | {(x, 20) for x in range(4, 28)}
wrong = []
for y in range(32):
    for x in range(32):
        want = (0, 0, 0, 255) if (x, y) in drawn else (255, 0, 255, 255)
        if im.getpixel((x, y)) != want:
            wrong.append(((x, y), im.getpixel((x, y))))
assert not wrong, wrong[:10]
print("tool re-click road ok")
PY
