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

# The pointer off every window, so that no tooltip comes and goes: the program's visible
# windows are then the ones at rest, plus its menus while they are open.
xdotool mousemove 1279 1023
focus_main
windows() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | sort | tr '\n' ' '; }
at_rest=$(windows)
menu_open() { [ "$(windows)" != "$at_rest" ]; }
menus_closed() { [ "$(windows)" = "$at_rest" ]; }
# Image opens on Info; Preview, then the depth submenu, whose third item is 16 Optimized Colors.
# Once the menu is open it takes every key in order.
xdotool key alt+i
wait_until menu_open || road_fail "the Image menu did not open"
xdotool key Down Down Right Down Down Return
# Ctrl+S only once the menus have let the keyboard go.
wait_until menus_closed || road_fail "the menus did not close"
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
