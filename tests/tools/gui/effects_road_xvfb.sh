#!/bin/sh
# The effects road under Xvfb: the program opens a sample icon, F3 opens the effects dialog,
# the keys choose "Convert to Grays" in its list, Alt+A applies, Enter takes OK, Ctrl+S saves
# (answering the replace question), and an independent reader sees the grey icon.
# Usage: effects_road_xvfb.sh <tessarine program> <work folder>
# Leaves <work folder>/sample.ico (the saved icon) and exits 0 when the grey reached the file.
set -eu
program=$1
work=$2
. "$(dirname "$0")/road_start.sh"

# Without a window manager nothing has the keyboard: give it to the main window, as a click
# on its frame would.
focus_main() {
  for wid in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    xdotool windowfocus "$wid" 2>/dev/null && break
  done
  sleep 0.3
}
focus_main
xdotool key F3
shown=
for i in $(seq 40); do
  xdotool search --onlyvisible --name '^Effects$' >/dev/null 2>&1 && { shown=1; break; }
  sleep 0.25
done
[ -n "$shown" ] || { import -window root "$work/noeffects.png" 2>/dev/null; echo "the effects dialog did not open" >&2; cat "$work/program.log" >&2; exit 1; }
sleep 0.5
# The effect list has the focus; typing chooses by name.
xdotool type --delay 80 "conv"
sleep 0.3
xdotool key alt+a
sleep 0.5
xdotool key Return
for i in $(seq 30); do
  xdotool search --onlyvisible --name '^Effects$' >/dev/null 2>&1 || break
  sleep 0.1
done
focus_main
save_sample

# An independent reader sees every pixel grey.
/usr/bin/python3 - "$work/sample.ico" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
for y in range(32):
    for x in range(32):
        r, g, b, a = im.getpixel((x, y))
        assert r == g == b and a == 255 and (r, g, b) != (255, 0, 255), ((x, y), (r, g, b, a))
print("effects road ok")
PY
