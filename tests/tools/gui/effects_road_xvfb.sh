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

focus_main
xdotool key F3
# The effect list has the focus. From its top each C moves to the next effect whose name starts
# with C: Cloud, Color Correction, Contour, Convert to Grays. (Typing a name instead would
# choose by time: the list starts its search afresh after a pause between two keys.)
focus_titled '^Effects$'
xdotool key Home
xdotool type --delay 80 cccc
# The dialog takes the keys in order: Apply, then OK.
xdotool key alt+a
xdotool key Return
wait_gone '^Effects$'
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
