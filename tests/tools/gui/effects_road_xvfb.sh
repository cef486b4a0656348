#!/bin/sh
# The effects road under Xvfb: the program opens a sample icon, F3 opens the effects dialog,
# the keys choose "Convert to Grays" in its list, Alt+A applies, Enter takes OK, Ctrl+S saves
# (answering the replace question), and an independent reader sees the grey icon.
# Usage: effects_road_xvfb.sh <tessarine program> <work folder>
# Leaves <work folder>/sample.ico (the saved icon) and exits 0 when the grey reached the file.
set -eu
program=$1
work=$2
mkdir -p "$work/config" "$work/data" "$work/cache"
mkdir -m 700 -p "$work/run"
# The Tech Tips window of a first start would stand over the canvas: this road starts with it off.
mkdir -p "$work/config/Marrowfine"
printf '[Software\\Marrowfine\\Tessarine7]\n"ShowTips"=s:"0"\n' >"$work/config/Marrowfine/registry.conf"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=xcb

# A 32 x 32 magenta icon, made by an independent writer; the colour finds the canvas on screen.
/usr/bin/python3 - "$work/sample.ico" <<'PY'
import sys
from PIL import Image
Image.new("RGBA", (32, 32), (255, 0, 255, 255)).save(sys.argv[1], sizes=[(32, 32)])
PY
before=$(md5sum "$work/sample.ico" | cut -d' ' -f1)

display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
app=
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for i in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

"$program" "$work/sample.ico" >"$work/program.log" 2>&1 &
app=$!

# Wait until the canvas shows: a large magenta square on the screen. Its bounding box gives
# the canvas's origin and magnification (the grid, when shown, takes each cell's first row
# and column).
canvas=
for i in $(seq 60); do
  sleep 0.25
  import -window root "$work/screen.png" 2>/dev/null || continue
  canvas=$(/usr/bin/python3 - "$work/screen.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
rows = [y for y in range(h) if sum(1 for x in range(0, w, 2) if px[x, y] == (255, 0, 255)) > 50]
if not rows:
    sys.exit(0)
cols = [x for x in range(w) if px[x, rows[len(rows) // 2]] == (255, 0, 255)]
left, right, top, bottom = min(cols), max(cols), min(rows), max(rows)
mag = round((right - left + 1) / 32)
if mag < 1 or (bottom - top + 1) < 32 * mag - 1:
    sys.exit(0)
print(right + 1 - 32 * mag, bottom + 1 - 32 * mag, mag)
PY
)
  [ -n "$canvas" ] && break
done
[ -n "$canvas" ] || { echo "the canvas did not show" >&2; cat "$work/program.log" >&2; exit 1; }
set -- $canvas
left=$1 top=$2 mag=$3
# Screen point of the centre of image pixel (x, y).
px() { echo $((left + $1 * mag + mag / 2)); }
py() { echo $((top + $1 * mag + mag / 2)); }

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
xdotool key ctrl+s
# The program asks whether to replace the file; its default button is Yes.
for i in $(seq 20); do
  [ "$(md5sum "$work/sample.ico" | cut -d' ' -f1)" != "$before" ] && break
  sleep 0.3
  xdotool key Return
done
for i in $(seq 30); do
  [ "$(md5sum "$work/sample.ico" | cut -d' ' -f1)" != "$before" ] && break
  sleep 0.1
done
[ "$(md5sum "$work/sample.ico" | cut -d' ' -f1)" != "$before" ] || { echo "the icon was not saved" >&2; cat "$work/program.log" >&2; exit 1; }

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
