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

focus_main() {
  for wid in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    xdotool windowfocus "$wid" 2>/dev/null && break
  done
  sleep 0.3
}
focus_main
xdotool key ctrl+a
sleep 0.5
xdotool key ctrl+c

got=
for i in $(seq 40); do
  sleep 0.25
  xclip -selection clipboard -t image/png -o >"$work/copied.png" 2>/dev/null || continue
  [ -s "$work/copied.png" ] && { got=1; break; }
done
[ -n "$got" ] || { echo "no image/png on the clipboard after Ctrl+A, Ctrl+C" >&2; cat "$work/program.log" >&2; exit 1; }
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
sleep 0.5
focus_main
xdotool key ctrl+v
shown=
for i in $(seq 40); do
  sleep 0.25
  import -window root "$work/pasted.png" 2>/dev/null || continue
  if /usr/bin/python3 - "$work/pasted.png" "$(px 3)" "$(py 3)" "$(px 20)" "$(py 20)" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
x, y, fx, fy = map(int, sys.argv[2:6])
sys.exit(0 if im.getpixel((x, y)) == (0, 255, 0) and im.getpixel((fx, fy)) == (255, 0, 255) else 1)
PY
  then shown=1; break; fi
done
[ -n "$shown" ] || { echo "the pasted picture did not show on the canvas" >&2; cat "$work/program.log" >&2; exit 1; }
echo "clipboard road ok"
