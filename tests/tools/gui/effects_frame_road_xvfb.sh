#!/bin/sh
# The effects dialog on an 800 x 600 screen under a window manager (openbox), where the frame's
# place is the window manager's: F3 opens it on a sample icon, and the keys choose pages in its
# list. A wide page (Mesh, User Defined) makes the dialog wider and it moves left so that its
# whole frame stays on the screen; a narrow page after it gives the width back, the same width
# after each wide page. Each rectangle is read from the X server (the window's place and the
# window manager's _NET_FRAME_EXTENTS).
# Usage: effects_frame_road_xvfb.sh <tessarine program> <work folder>
# Prints a line per check and exits 0 when all of them hold.
set -eu
program=$1
work=$2
road_screen=800x600x24
road_window_manager=1
. "$(dirname "$0")/road_start.sh"

width_of() { echo "$1" | cut -d, -f3; }

# Each step waits, with the roads' long limit, for the frame the check wants: a page's change
# of width may reach the X server as a move and a resize apart, and on a busy machine those can
# come seconds apart, so a frame that merely stood still for a while proves nothing. A frame
# that never gets there ends the road with the place it has at the limit.
dialog=
frame=
dialog_framed() {
  dialog=$(titled_window '^Effects$')
  [ -n "$dialog" ] && frame=$(frame_of "$dialog")
}
framed_on_screen() { dialog_framed && on_screen "$frame"; }
wider_on_screen() { framed_on_screen && [ "$(width_of "$frame")" -gt "$(width_of "$1")" ]; }
narrower_on_screen() { framed_on_screen && [ "$(width_of "$frame")" -lt "$(width_of "$1")" ]; }
as_wide_on_screen() { framed_on_screen && [ "$(width_of "$frame")" = "$(width_of "$1")" ]; }
# The check of a frame the step waited for: it lies within the screen.
check_on_screen() {  # name
  if on_screen "$frame"; then check "$1: frame on the screen" "$frame" "$frame"
  else check "$1: frame on the screen" "within 0,0,800,600" "$frame"; fi
}
# The list has the focus: Home is its first page (Acid Wash, a narrow one), 22 steps down
# from there is Mesh and three up from the end is User Defined, the two widest.
choose() {
  case $1 in
    Mesh)
      xdotool key Home Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down \
        Down Down Down ;;
    "User Defined") xdotool key End Up Up Up ;;
    "Acid Wash") xdotool key Home ;;
  esac
}

focus_main
xdotool key F3
focus_titled '^Effects$'
wait_until dialog_framed || road_fail "the effects dialog was not framed"
wait_until framed_on_screen || road_fail "the frame opened: the frame stayed at $frame"
opened=$frame
echo "opened at $opened"
check_on_screen opened

# Mesh is as wide as a page gets: the dialog widens past what it opened with and moves left to
# keep its frame on the screen. Acid Wash after it gives the room back, and the width it comes
# back to is the one each later narrow page has to give back.
choose Mesh
wait_until wider_on_screen "$opened" || road_fail "Mesh: the frame stayed at $frame"
check_on_screen Mesh
if [ "$(width_of "$frame")" -gt "$(width_of "$opened")" ]; then check "Mesh: wider than opened" "$frame" "$frame"
else check "Mesh: wider than opened" "wider than $opened" "$frame"; fi
wide=$frame
choose "Acid Wash"
wait_until narrower_on_screen "$wide" || road_fail "Acid Wash after Mesh: the frame stayed at $frame"
check_on_screen "Acid Wash after Mesh"
narrow=$frame
echo "narrow at $narrow"

for wide in "User Defined" Mesh; do
  choose "$wide"
  wait_until wider_on_screen "$narrow" || road_fail "$wide: the frame stayed at $frame"
  check_on_screen "$wide"
  if [ "$(width_of "$frame")" -gt "$(width_of "$narrow")" ]; then check "$wide: wider" "$frame" "$frame"
  else check "$wide: wider" "wider than $narrow" "$frame"; fi
  choose "Acid Wash"
  wait_until as_wide_on_screen "$narrow" || road_fail "Acid Wash after $wide: the frame stayed at $frame"
  check "Acid Wash after $wide: the width given back" "$(width_of "$narrow")" "$(width_of "$frame")"
  check_on_screen "Acid Wash after $wide"
done

checks_held
echo "effects frame road ok"
