#!/bin/sh
# The effects dialog on an 800 x 600 screen under a window manager (openbox), where the frame's
# place is the window manager's: F3 opens it on a sample icon, and the keys choose pages in its
# list. A wide page (Mesh) makes the dialog wider and it moves left so that its whole frame
# stays on the screen; a narrow page after it gives the width back. Each rectangle is read from
# the X server (the window's place and the window manager's _NET_FRAME_EXTENTS).
# Usage: effects_frame_road_xvfb.sh <tessarine program> <work folder>
# Prints a line per check and exits 0 when all of them hold.
set -eu
program=$1
work=$2
road_screen=800x600x24
road_window_manager=1
. "$(dirname "$0")/road_start.sh"

width_of() { echo "$1" | cut -d, -f3; }

# The dialog's frame once it stands still: two looks a little apart find it in the same place.
dialog=
frame=
dialog_framed() {
  dialog=$(titled_window '^Effects$')
  [ -n "$dialog" ] && frame=$(frame_of "$dialog")
}
dialog_settled() {
  sleep 0.5
  _again=$(frame_of "$dialog") || return 1
  [ "$_again" = "$frame" ] && return 0
  frame=$_again
  return 1
}
settled_frame() {
  wait_until dialog_framed || road_fail "the effects dialog was not framed"
  wait_until dialog_settled || road_fail "the effects dialog did not settle"
}
# Until the dialog's frame is other than $1 (the page asked for another width), then settled.
changed_from() { dialog_framed && [ "$frame" != "$1" ]; }
frame_changes() {
  wait_until changed_from "$1" || road_fail "the effects dialog kept its frame $1 for $2"
  wait_until dialog_settled || road_fail "the effects dialog did not settle"
}

focus_main
xdotool key F3
focus_titled '^Effects$'
settled_frame
opened=$frame
echo "opened at $opened"
if on_screen "$opened"; then check "opened: frame on the screen" "$opened" "$opened"
else check "opened: frame on the screen" "within 0,0,800,600" "$opened"; fi

# The list has the focus: Home is its first page (Acid Wash, a narrow one), 22 steps down
# from there is Mesh and three up from the end is User Defined, the two widest.
xdotool key Home
wait_until dialog_settled || road_fail "the effects dialog did not settle"
narrow=$frame
for wide in Mesh "User Defined"; do
  if [ "$wide" = Mesh ]; then
    xdotool key Home Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down \
      Down Down Down
  else
    xdotool key End Up Up Up
  fi
  frame_changes "$narrow" "$wide"
  if on_screen "$frame"; then check "$wide: frame on the screen" "$frame" "$frame"
  else check "$wide: frame on the screen" "within 0,0,800,600" "$frame"; fi
  if [ "$(width_of "$frame")" -gt "$(width_of "$narrow")" ]; then check "$wide: wider" "$frame" "$frame"
  else check "$wide: wider" "wider than $narrow" "$frame"; fi
  xdotool key Home
  frame_changes "$frame" "Acid Wash after $wide"
  check "Acid Wash after $wide: the width given back" "$(width_of "$narrow")" "$(width_of "$frame")"
  if on_screen "$frame"; then check "Acid Wash after $wide: frame on the screen" "$frame" "$frame"
  else check "Acid Wash after $wide: frame on the screen" "within 0,0,800,600" "$frame"; fi
done

checks_held
echo "effects frame road ok"
