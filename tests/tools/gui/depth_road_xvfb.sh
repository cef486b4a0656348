#!/bin/sh
# The depth road under Xvfb: the program opens a sample icon, the keyboard walks the Image menu
# to Change Color Depth > 16 Optimized Colors, Ctrl+S saves (answering the replace question),
# and a walk of the saved icon's bytes finds a 4-bit image.
# Usage: depth_road_xvfb.sh <tessarine program> <work folder>
# Leaves <work folder>/sample.ico (the saved icon) and exits 0 when the file holds 4 bits.
set -eu
program=$1
work=$2
. "$(dirname "$0")/road_start.sh"

focus_main
# Image opens on Info; Preview, then the depth submenu, whose third item is 16 Optimized Colors.
# An open menu takes every key the main window gets, in order: no key needs to wait.
xdotool key alt+i Down Down Right Down Down Return
save_sample

# An independent walk of the bytes: the first directory entry and its bitmap header.
/usr/bin/python3 - "$work/sample.ico" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
reserved, kind, count = struct.unpack("<HHH", d[:6])
w, h, colours, _, planes, bits, size, offset = struct.unpack("<BBBBHHII", d[6:22])
header_bits = struct.unpack("<H", d[offset + 14:offset + 16])[0]
assert (kind, count, w, h) == (1, 1, 32, 32), (kind, count, w, h)
assert header_bits == 4 and size == 744, (header_bits, size)
print("depth road ok")
PY
