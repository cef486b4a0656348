#!/bin/sh
# The clipboard road under Xvfb: with the sample icon open, Ctrl+A and Ctrl+C put its pixels
# on the desktop clipboard, where xclip reads them as image/png (checked by Pillow) and the
# selection's shape text as plain text; then a PNG put there by xclip and Ctrl+V shows on the
# canvas.
# Usage: clipboard_road_xvfb.sh <tessarine program> <work folder>
# Exits 0 when both ways worked.
set -eu
program=$1
work=$2
. "$(dirname "$0")/road_start.sh"
feeder=
stop_feeder() {
  if [ -n "$feeder" ]; then kill "$feeder" 2>/dev/null || true; wait "$feeder" 2>/dev/null || true; fi
  cleanup
}
trap stop_feeder EXIT

focus_main
xdotool key ctrl+a ctrl+c
copied() {
  xclip -selection clipboard -t image/png -o >"$work/copied.png" 2>/dev/null && [ -s "$work/copied.png" ]
}
wait_until copied || road_fail "no image/png on the clipboard after Ctrl+A, Ctrl+C"
/usr/bin/python3 - "$work/copied.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
assert im.size == (32, 32), im.size
colours = set(im.getdata())
assert colours == {(255, 0, 255)}, colours
print("copied picture ok")
PY
text=$(xclip -selection clipboard -o 2>/dev/null || true)
[ "$text" = "KELMask30,8,32,32," ] || { echo "the shape text was '$text'" >&2; exit 1; }

# A green 8 x 8 picture from another program, pasted with Ctrl+V: it floats at the view's
# top-left corner.
/usr/bin/python3 - "$work/green.png" <<'PY'
import sys
from PIL import Image
Image.new("RGB", (8, 8), (0, 255, 0)).save(sys.argv[1])
PY
xclip -selection clipboard -t image/png -i "$work/green.png" &
feeder=$!
# Ctrl+V only once the clipboard holds the green picture instead of the program's own copy.
green_offered() {
  xclip -selection clipboard -t image/png -o >"$work/offered.png" 2>/dev/null && cmp -s "$work/offered.png" "$work/green.png"
}
wait_until green_offered || road_fail "xclip did not take the clipboard"
focus_main
xdotool key ctrl+v
pasted() {
  import -window root "$work/pasted.png" 2>/dev/null || return 1
  /usr/bin/python3 - "$work/pasted.png" "$(px 3)" "$(py 3)" "$(px 20)" "$(py 20)" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
x, y, fx, fy = map(int, sys.argv[2:6])
sys.exit(0 if im.getpixel((x, y)) == (0, 255, 0) and im.getpixel((fx, fy)) == (255, 0, 255) else 1)
PY
}
wait_until pasted || road_fail "the pasted picture did not show on the canvas"
echo "clipboard road ok"
