#!/bin/sh
# The shadow road under Xvfb: the program opens a sample icon whose top-left corner is
# transparent, Alt+S opens the Shadow dialog, Return takes OK with its defaults, Ctrl+S saves,
# and an independent reader finds the soft black shadow that fell into the clear corner.
# Usage: shadow_road_xvfb.sh <tessarine program> <work folder>
# Leaves <work folder>/sample.ico (the saved icon) and exits 0 when the shadow reached the file.
set -eu
program=$1
work=$2
sample_clear_corner=8
. "$(dirname "$0")/road_start.sh"

focus_main
xdotool key alt+s
focus_titled '^Shadow$'
xdotool key Return
wait_gone '^Shadow$'
save_sample

# An independent reader: the magenta stays, the clear corner keeps clear pixels far from the
# image, and next to the image the shadow shows black and partly transparent.
/usr/bin/python3 - "$work/sample.ico" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
assert im.getpixel((20, 20)) == (255, 0, 255, 255), im.getpixel((20, 20))
assert im.getpixel((0, 0))[3] == 0, im.getpixel((0, 0))
shadow = [im.getpixel((x, y)) for y in range(8) for x in range(8) if im.getpixel((x, y))[3] > 0]
assert shadow, "no shadow in the clear corner"
assert all(p[:3] == (0, 0, 0) for p in shadow), shadow
print("shadow road ok", len(shadow))
PY
