#!/bin/sh
# The editor's start with a five-image icon, from exec until the icon shows on the screen,
# against ImageMagick's display of the same icon, on an 800 x 600 Xvfb screen under openbox
# (a fresh home each, the first-start windows off). Each side is timed as a whole process by
# the timer given, which gets the two commands; icon_on_screen.py ends each once the icon's
# magenta pixels are on the screen and at rest.
# Usage: first_window_vs_display.sh <tessarine program> <work folder> <timer> [timer options]
# The timer is called as: <timer> [options] --vs "<display command>" -- <editor command>, and
# must time each whole command, alternating the two.
set -eu
program=$1
work=$2
shift 2
road_screen=800x600x24
mkdir -p "$work"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/tools/gui/road_display.sh"
start_window_manager

/usr/bin/python3 - "$work/five.ico" <<'PY'
import sys
from PIL import Image
Image.new("RGBA", (64, 64), (255, 0, 255, 255)).save(
    sys.argv[1], sizes=[(16, 16), (24, 24), (32, 32), (48, 48), (64, 64)])
PY
"$@" --vs "/usr/bin/python3 $here/icon_on_screen.py display $work/five.ico" -- \
  /usr/bin/python3 "$here/icon_on_screen.py" "$program" "$work/five.ico"
