#!/bin/sh
# The assistant road under Xvfb with a window manager (openbox): Help > Assistants, Escape in
# "Select an Assistant" (the "Assistant..." window stays, on top of the program), then F2:
# the About box must be stacked above the assistant (the window manager's own stacking order,
# _NET_CLIENT_LIST_STACKING, bottom to top), Return answers it, and the assistant's Close then
# closes it.
# Usage: assistant_road_xvfb.sh <tessarine program> <work folder>
set -eu
program=$1
work=$2
. "$(dirname "$0")/road_display.sh"

start_window_manager

"$program" >"$work/program.log" 2>&1 &
app=$!
focus_main

# Help > Assistants... is the third item of the Help menu; the keys go once the menu shows.
windows_shown() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l; }
before_menu=$(windows_shown)
xdotool key alt+h
menu_shown() { [ "$(windows_shown)" -gt "$before_menu" ]; }
wait_until menu_shown || road_fail "the Help menu did not open"
xdotool key Down Down Return
focus_titled '^Select an Assistant$'
xdotool key Escape
wait_gone '^Select an Assistant$'
assistant_shown() { [ -n "$(titled_window '^Assistant\.\.\.$')" ]; }
wait_until assistant_shown || road_fail "the assistant window did not stay"
assistant=$(titled_window '^Assistant\.\.\.$')
above_state() { xprop -id "$assistant" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }
wait_until above_state || road_fail "the assistant is not kept on top of the program"

# About (F2) from the main window, while the assistant stands over it.
focus_main
xdotool key F2
about_shown() { [ -n "$(titled_window '^About\.\.\.$')" ]; }
wait_until about_shown || road_fail "the About box did not open"
about=$(titled_window '^About\.\.\.$')
# Each window's place in the window manager's stacking order, counted from the bottom.
stack_place() {
  _n=0
  for _id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//' | tr ',' ' '); do
    _n=$((_n + 1))
    [ "$(printf '%d' "$_id")" = "$1" ] && echo "$_n"
  done
  return 0
}
about_above() {
  a=$(stack_place "$about") s=$(stack_place "$assistant")
  [ -n "$a" ] && [ -n "$s" ] && [ "$a" -gt "$s" ] && ! above_state
}
wait_until about_above || road_fail "the About box lies under the assistant (stacking: $(xprop -root _NET_CLIENT_LIST_STACKING); assistant $(xprop -id "$assistant" _NET_WM_STATE))"
focus_titled '^About\.\.\.$'
xdotool key Return
wait_gone '^About\.\.\.$'
wait_until above_state || road_fail "the assistant did not go back on top"

# The assistant's Close (its only button with the keyboard) closes it.
focus_titled '^Assistant\.\.\.$'
xdotool key Return
wait_gone '^Assistant\.\.\.$'
echo "assistant road ok"
