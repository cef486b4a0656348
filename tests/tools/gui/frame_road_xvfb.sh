#!/bin/sh
# The main window's rectangle under a real window manager: an 800 x 600 Xvfb screen with
# openbox, a fresh home (the first-start windows off). The program is started, and once its
# window is framed, the frame's rectangle is read from the X server (the client window's place
# and the window manager's _NET_FRAME_EXTENTS); Alt+F4 quits it the way a user does, and the
# stored "Window" value is read from the settings file.
#   first start        the whole frame lies on the 800 x 600 screen, and is what is stored;
#                      the window manager maps the frame there at once and never moves or
#                      sizes it after (the X server's own account of the frame, from xev)
#   moved and resized  a window sized 700 x 480 with its frame put at 40,30 is stored so, and
#                      comes back so
#   ten cycles         each start shows the stored rectangle and stores it unchanged
# Usage: frame_road_xvfb.sh <tessarine program> <work folder>
# Prints a line per check and exits 0 when all of them hold.
set -eu
program=$1
work=$2
road_screen=800x600x24
. "$(dirname "$0")/road_display.sh"

start_window_manager

settings="$work/config/Marrowfine/registry.conf"
stored() { sed -n 's/^"Window"=s:"\(.*\)"$/\1/p' "$settings" 2>/dev/null; }

window=
frame=
framed() {
  window=$(main_window)
  [ -n "$window" ] && frame=$(frame_of "$window")
}
# The frame is where the check wants it: whole on the screen, or at the rectangle given.
frame_fits() { framed && on_screen "$frame"; }
frame_is() { framed && [ "$frame" = "$1" ]; }

# Starts the program and waits until its main window is framed and the frame stands where the
# test given (frame_fits, or frame_is with a rectangle) wants it. A frame that never gets there
# ends the road with the place it has: the later starts would each wait out the whole limit.
start_program() {
  "$program" >>"$work/program.log" 2>&1 &
  app=$!
  wait_until framed || road_fail "the main window was not framed"
  wait_until "$@" || road_fail "the main window's frame stayed at $frame where the road wanted: $*"
}
# The process has ended (a child that has ended but was not yet waited for counts too).
app_ended() { ! [ -e "/proc/$app" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$app/stat" 2>/dev/null; }
# The window manager counts the main window as the one holding the keyboard: only then does it
# give its Alt+F4 to that window rather than to none.
wm_active_is_main() {
  _main=$(main_window)
  [ -n "$_main" ] || return 1
  _active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')
  [ -n "$_active" ] && [ "$(printf '%d' "$_active")" = "$_main" ]
}
main_active() { main_has_keyboard && wm_active_is_main; }
# Alt+F4 to the main window, once the window manager counts it as active; then until the
# program has ended.
quit_program() {
  wait_until main_active || road_fail "the window manager never counted the main window as active"
  xdotool key alt+F4
  wait_until app_ended || road_fail "Alt+F4 did not end the program"
  wait "$app" || true
  app=
}

# The X server's account of the screen's top windows (the frames), from before the program
# starts: xev on the root window. The watch counts once a property set on the root shows in it
# (set again at each look: xev may not have been listening yet).
watch_frames() {
  : >"$work/frames.log"
  stdbuf -oL xev -root -event substructure -event property >"$work/frames.log" 2>&1 &
  watcher=$!
  wait_until probe_seen || road_fail "xev did not watch the screen"
}
probe_seen() {
  xprop -root -f _FRAME_ROAD_PROBE 8s -set _FRAME_ROAD_PROBE on
  grep -q _FRAME_ROAD_PROBE "$work/frames.log"
}
stop_watching() { kill "$watcher" 2>/dev/null || true; wait "$watcher" 2>/dev/null || true; watcher=; }
# The frame of the main window as the window manager mapped it, and how many other rectangles
# it took after the map: "left,top,width,height moves".
frame_as_mapped() {
  _frame=$(xwininfo -id "$window" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  /usr/bin/python3 - "$work/frames.log" "$_frame" <<'PY'
import re, sys
frame = int(sys.argv[2], 16)
events = re.split(r"\n(?=\w+ event, serial)", open(sys.argv[1]).read())
place, mapped, moves = None, None, 0
for event in events:
    kind = event.split(" ", 1)[0]
    if kind in ("CreateNotify", "ConfigureNotify"):
        m = re.search(r"window (0x[0-9a-f]+), \((-?\d+),(-?\d+)\), width (\d+), height (\d+)", event)
        if m and int(m.group(1), 16) == frame:
            rect = tuple(int(g) for g in m.groups()[1:])
            if mapped is None:
                place = rect
            elif rect != mapped:
                moves += 1
    elif kind == "MapNotify" and mapped is None:
        m = re.search(r"window (0x[0-9a-f]+), override", event)
        if m and int(m.group(1), 16) == frame:
            mapped = place
print("%d,%d,%d,%d %d" % (mapped + (moves,)) if mapped else "never mapped")
PY
}
watcher=

# First start: no stored rectangle.
watch_frames
start_program frame_fits
first=$frame
if on_screen "$first"; then check "first start: frame on the 800 x 600 screen" "$first" "$first"
else check "first start: frame on the 800 x 600 screen" "within 0,0,800,600" "$first"; fi
check "first start: mapped once where it stays" "$first 0" "$(frame_as_mapped)"
stop_watching
quit_program
check "first start: stored as shown" "$first" "$(stored)"

# Moved and resized with xdotool: the inside sized 700 x 480 and the frame moved to 40,30.
# The window manager decides where the frame of a moved window goes, so the move is corrected
# by what the frame shows until the frame stands there.
start_program frame_is "$first"
xdotool windowsize "$window" 700 480
to_x=40 to_y=30
frame_is_wanted() {
  frame=$(frame_of "$window") || return 1
  set -- $(echo "$frame" | tr , ' ')
  [ "$1,$2" = "40,30" ] && [ "$(xwininfo -id "$window" | awk '/^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w "x" h }')" = 700x480 ] && return 0
  to_x=$((to_x + 40 - $1)) to_y=$((to_y + 30 - $2))
  xdotool windowmove "$window" "$to_x" "$to_y"
  return 1
}
xdotool windowmove "$window" "$to_x" "$to_y"
wait_until frame_is_wanted || road_fail "the frame could not be put at 40,30 around a 700 x 480 inside (it is at $frame)"
want=$frame
quit_program
check "moved and resized: stored" "$want" "$(stored)"
watch_frames
start_program frame_is "$want"
check "moved and resized: comes back" "$want" "$frame"
check "moved and resized: mapped once where it stays" "$want 0" "$(frame_as_mapped)"
stop_watching
quit_program
check "moved and resized: stored again" "$want" "$(stored)"

# Ten start and quit cycles keep the rectangle.
for n in 1 2 3 4 5 6 7 8 9 10; do
  before=$(stored)
  start_program frame_is "$before"
  check "cycle $n: shown as stored" "$before" "$frame"
  quit_program
  check "cycle $n: stored unchanged" "$before" "$(stored)"
done

checks_held
echo "frame road ok"
