#!/bin/sh
# A held Escape under Xvfb. Escape goes down and stays down (as a key does that a user keeps
# pressed, or that a tool sending keys leaves pressed), and the X server repeats it every few
# milliseconds; then a window comes up that the key must not answer.
#
# Usage: held_escape_road_xvfb.sh <tessarine program> <work folder> handover <file> <title>
#   The editor starts with a picture; Escape goes down in its import window, which closes.
#   While the key is held, a second start hands <file> over: the window titled <title> (a
#   regular expression) must show and stay up; once the key is up, a fresh Escape closes it.
# Usage: held_escape_road_xvfb.sh <tessarine program> <work folder> startup <file>
#   Escape goes down in another program's window before the editor starts with the damaged
#   <file>: the editor's "Error" box must show and stay up; once the key is up, Return closes it.
# Exits 0 when every window stayed up.
set -eu
program=$1
work=$2
mode=$3
file=$4
title=${5:-}
# The key repeats a tenth of a second after it went down, fifty times a second: a window that
# a repeat would close is closed long before the one second it is watched for.
xvfb_options="-ardelay 100 -arinterval 20"
. "$(dirname "$0")/road_display.sh"
held=
holder=
release_key() {
  if [ -n "$held" ]; then xdotool keyup Escape 2>/dev/null || true; fi
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
  cleanup
}
trap release_key EXIT

shows() { [ -n "$(titled_window "$1")" ]; }
# The window titled by the pattern shows, and is still there after a second of repeats.
stays_up() {
  wait_until shows "$1" || road_fail "no window '$1' showed"
  sleep 1
  shows "$1" || road_fail "the window '$1' closed while Escape was held"
}

case $mode in
  handover)
    /usr/bin/python3 - "$work/blue.png" <<'PY'
import sys
from PIL import Image
Image.new("RGB", (40, 30), (48, 96, 192)).save(sys.argv[1])
PY
    "$program" "$work/blue.png" >"$work/program.log" 2>&1 &
    app=$!
    import_window='^Select a portion of this image to create an icon$'
    wait_until shows "$import_window" || road_fail "the first picture's import window did not show"
    focus_titled "$import_window"
    xdotool keydown Escape
    held=1
    wait_gone "$import_window"
    # The later start ends once the running copy has the name.
    "$program" "$file" >"$work/second.log" 2>&1 || road_fail "the second start failed: $(cat "$work/second.log")"
    stays_up "$title"
    xdotool keyup Escape
    held=
    focus_titled "$title"
    xdotool key Escape
    wait_gone "$title"
    ;;
  startup)
    # The key goes down in a window of another program, which holds the keyboard until the
    # editor's windows take it.
    xev -name 'Key holder' >/dev/null 2>&1 &
    holder=$!
    holder_shows() { shows '^Key holder$'; }
    wait_until holder_shows || road_fail "the key holder did not show"
    focus_titled '^Key holder$'
    xdotool keydown Escape
    held=1
    "$program" "$file" >"$work/program.log" 2>&1 &
    app=$!
    stays_up '^Error$'
    xdotool keyup Escape
    held=
    focus_titled '^Error$'
    xdotool key Return
    wait_gone '^Error$'
    ;;
  *)
    echo "unknown road $mode" >&2
    exit 2
    ;;
esac
echo "held escape road ok"
