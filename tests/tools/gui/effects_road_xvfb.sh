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
# The effect list has the focus. Home, then nine steps down: Acid Wash, Add Noise, Auto
# Contrast, Blur, Brightness, Bump, Cloud, Color Correction, Contour, Convert to Grays. (Typed
# letters would choose by time: the list starts its search afresh after a pause between keys.)
focus_titled '^Effects$'
xdotool key Home Down Down Down Down Down Down Down Down Down
xdotool key alt+a
# Apply runs in its own time, and OK only works once it has: wait until the dialog's preview
# shows the picture without any of its magenta left.
applied() {
  _geometry=$(xdotool getwindowgeometry --shell "$(titled_window '^Effects$')" 2>/dev/null) || return 1
  eval "$_geometry"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$work/applied.png" 2>/dev/null || return 1
  /usr/bin/python3 - "$work/applied.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
sys.exit(1 if (255, 0, 255) in set(im.getdata()) else 0)
PY
}
wait_until applied || road_fail "the effect did not show in the dialog's preview"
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
