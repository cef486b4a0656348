#!/bin/sh
# An OS/2 icon file of two icons opened from the command line under a real window manager
# (openbox on an 800 x 600 Xvfb screen), once named .os2 and once named .ico: the document
# window shows both icons in its image strip, each drawn there at its own size, and no message
# box comes up. The test that runs this puts in the work folder the file under both names
# (two_icons.os2, two_icons.ico) and what the strip draws of each icon (icon0.png, icon1.png:
# the transparent pixels white); the icons are found on the screen by their exact pixels.
# Usage: os2_open_road_xvfb.sh <tessarine program> <work folder>
# Prints a line per check and "os2 open road ok" when all of them hold.
set -eu
program=$1
work=$2
road_screen=800x600x24
. "$(dirname "$0")/road_display.sh"

start_window_manager

# The title of a message box of the program on the screen (a dialog window of its process),
# or nothing.
shown_dialog() {
  for _w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    if xprop -id "$_w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
      xdotool getwindowname "$_w" 2>/dev/null || echo "(untitled)"
      return 0
    fi
  done
}

# How many of the icons show on the screen at their own size: the strip draws each that way
# (the first also shows in the window's 1:1 view, the second only in the strip).
icons_found=0
count_icons() {
  import -window root "$work/screen.png" 2>/dev/null || return 1
  icons_found=$(/usr/bin/python3 - "$work/screen.png" "$work/icon0.png" "$work/icon1.png" <<'PY'
import sys
import numpy as np
from PIL import Image
screen = np.asarray(Image.open(sys.argv[1]).convert("RGB"))
found = 0
for name in sys.argv[2:]:
    icon = np.asarray(Image.open(name).convert("RGB"))
    h, w = icon.shape[:2]
    # Places where the icon's first pixel is, narrowed pixel by pixel to where all of it is.
    ys, xs = np.nonzero(np.all(screen[: screen.shape[0] - h + 1, : screen.shape[1] - w + 1] == icon[0, 0], axis=2))
    for dy in range(h):
        for dx in range(w):
            if len(ys) == 0:
                break
            keep = np.all(screen[ys + dy, xs + dx] == icon[dy, dx], axis=1)
            ys, xs = ys[keep], xs[keep]
    found += len(ys) > 0
print(found)
PY
) || return 1
}
# Both icons show, or a message box does: the one the road waits for, whichever comes.
icons_or_dialog() {
  [ -n "$(shown_dialog)" ] && return 0
  count_icons && [ "$icons_found" -eq 2 ]
}

for name in two_icons.os2 two_icons.ico; do
  "$program" "$work/$name" >"$work/program.log" 2>&1 &
  app=$!
  wait_until icons_or_dialog || road_fail "$name: neither its icons nor a message showed"
  # A message box of the open comes before the document window; a last look after the icons
  # showed catches one that came later.
  check "$name: message boxes" "" "$(shown_dialog)"
  count_icons || icons_found=0
  check "$name: icons in the strip" 2 "$icons_found"
  kill -9 "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
done
checks_held
echo "os2 open road ok"
