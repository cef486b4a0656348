#!/bin/sh
# The depth road under Xvfb: the program opens a sample icon, the keyboard walks the Image menu
# to Change Color Depth > 16 Optimized Colors, Ctrl+S saves (answering the replace question),
# and a walk of the saved icon's bytes finds a 4-bit image. The sample's top-left 8 x 8 pixels
# have alpha 1 (an almost clear edge, not an inverting pixel): they must come out transparent.
# Usage: depth_road_xvfb.sh <tessarine program> <work folder>
# Leaves <work folder>/sample.ico (the saved icon) and exits 0 when the file holds 4 bits.
set -eu
program=$1
work=$2
sample_faint_corner=8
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
# The 4-bit rows (16 bytes each) and then the mask rows (4 bytes each), both bottom-up.
palette = offset + 40
xor = palette + 16 * 4
mask = xor + 32 * 16
wrong = []
for y in range(32):
    for x in range(32):
        row = 31 - y
        and_bit = (d[mask + row * 4 + x // 8] >> (7 - x % 8)) & 1
        index = (d[xor + row * 16 + x // 2] >> (4 if x % 2 == 0 else 0)) & 15
        b, g, r = d[palette + index * 4:palette + index * 4 + 3]
        faint = x < 8 and y < 8
        # Transparent: AND 1 over black. Shown: AND 0.
        if faint != (and_bit == 1) or (faint and (r, g, b) != (0, 0, 0)):
            wrong.append((x, y, and_bit, (r, g, b)))
assert not wrong, ("pixels not as expected (alpha 1 transparent, the rest shown)", len(wrong), wrong[:4])
print("depth road ok")
PY
