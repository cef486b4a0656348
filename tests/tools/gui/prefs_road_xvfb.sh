#!/bin/sh
# Typed numbers, a maximised open and a long path on an 800 x 600 screen under a real window
# manager (openbox), driven with keys only. The settings file asks for icons to open into a
# maximised window; the program starts with no document.
#   open maximised   File > Open of an icon whose path is 210 characters long: the document
#                    window is maximised, which the main window's title tells the X server
#                    ("Tessarine - [path]": a maximised document gives its title to the frame)
#   window menu      the Window menu, listing that path, lies on the screen and is narrower
#                    than it (a menu too wide is squeezed to the screen's width, its entries cut)
#   rotate by degree 90 typed into the number box of Image > Rotate by Degree, OK and Ctrl+S:
#                    an independent reader finds the picture turned a quarter, not by 45
#   preferences      25 and 17 typed into the boxes beside the Undo and recent-files sliders,
#                    OK, then Alt+F4: the settings file holds 25 and 17
# Usage: prefs_road_xvfb.sh <tessarine program> <work folder>
# Leaves <work folder>/rotated.ico (the saved icon) and prints a line per check and
# "prefs road ok" when all of them hold.
set -eu
program=$1
work=$2
road_screen=800x600x24
. "$(dirname "$0")/road_display.sh"

start_window_manager

settings="$work/config/Marrowfine/registry.conf"
printf '"MaxImage"=s:"1"\n' >>"$settings"
stored() { sed -n "s/^\"$1\"=s:\"\\(.*\\)\"\$/\\1/p" "$settings" 2>/dev/null; }

# A 32 x 32 magenta icon with its top-left 8 x 8 corner clear, made by an independent writer,
# in folders deep enough that its whole path is 210 characters.
doc=$(/usr/bin/python3 - "$work" <<'PY'
import os, sys
from PIL import Image
name = "/sample.ico"
folder = os.path.join(sys.argv[1], "docs")
step = "a_quite_long_folder_name_that_makes_the_path_long_"
while len(folder) + 1 + len(step) + len(name) <= 210:
    folder += "/" + step
rest = 210 - len(folder) - len(name) - 1
if rest < 1:
    sys.exit("the work folder's path is too long for a 210-character document path")
folder += "/" + "x" * rest
os.makedirs(folder)
im = Image.new("RGBA", (32, 32), (255, 0, 255, 255))
for y in range(8):
    for x in range(8):
        im.putpixel((x, y), (0, 0, 0, 0))
im.save(folder + name, sizes=[(32, 32)])
print(folder + name)
PY
)
[ "${#doc}" -eq 210 ] || road_fail "the document's path is ${#doc} characters long, not 210"
before=$(md5sum "$doc" | cut -d' ' -f1)

"$program" >"$work/program.log" 2>&1 &
app=$!

# The rectangle left,top,width,height of a menu of the program on the screen (a popup menu
# window of its process), or nothing.
shown_menu() {
  for _w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    xprop -id "$_w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_POPUP_MENU || continue
    xwininfo -id "$_w" 2>/dev/null | awk '
      /Absolute upper-left X:/ { x = $NF }
      /Absolute upper-left Y:/ { y = $NF }
      /^ *Width:/ { w = $NF }
      /^ *Height:/ { h = $NF }
      END { printf "%d,%d,%d,%d\n", x, y, w, h }'
    return 0
  done
}
menu=
menu_shows() { menu=$(shown_menu); [ -n "$menu" ]; }
menu_gone() { [ -z "$(shown_menu)" ]; }

# The document shows: the magenta of its canvas covers more than a few pixels of the screen.
document_shows() {
  import -window root "$work/screen.png" 2>/dev/null || return 1
  /usr/bin/python3 - "$work/screen.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
# The palette's magenta swatches are far smaller.
sys.exit(0 if sum(1 for p in im.getdata() if p == (255, 0, 255)) > 2000 else 1)
PY
}

# File > Open: the selector's list has the keyboard, Tab takes it to the file name box.
focus_main
xdotool key ctrl+o
focus_titled '^Select an Icon$'
xdotool key Tab
xdotool type --delay 5 "$doc"
xdotool key Return
wait_gone '^Select an Icon$'
wait_until document_shows || road_fail "the opened icon did not show"
# A maximised document window gives its title to the main window (in brackets after the
# program's name) and its buttons to the menu bar; one in its own frame leaves the title alone.
# The open maximises the window before the program goes back to its event loop, so the title
# is set before the canvas is first drawn: one look once the canvas shows is enough, and a
# window that did not open maximised fails here at once instead of at the end of a long wait.
check "open maximised: the main window's title" "Tessarine - [$doc]" "$(xdotool getwindowname "$(main_window)")"

# The Window menu lists the document by its path, shortened in the middle to fit.
focus_main
xdotool key alt+w
wait_until menu_shows || road_fail "the Window menu did not show"
echo "window menu at $menu"
# A menu too wide for the screen is squeezed to the screen's whole width, its entries cut off
# at the right: the menu has to be narrower than that, not merely within it.
menu_width=$(echo "$menu" | cut -d, -f3)
if [ "$menu_width" -lt 800 ] && on_screen "$menu"; then check "window menu: whole on the 800 x 600 screen" "$menu" "$menu"
else check "window menu: whole on the 800 x 600 screen" "narrower than 800, within 0,0,800,600" "$menu"; fi
xdotool key Escape
wait_until menu_gone || road_fail "Escape did not close the Window menu"

# Rotate by Degree (Ctrl+D) opens with the slider holding the keyboard; Tab takes it to the
# number box with its 45 selected, so 90 typed replaces it. Return is OK.
focus_main
xdotool key ctrl+d
focus_titled '^Rotate by Degree$'
xdotool key Tab
xdotool type 90
xdotool key Return
wait_gone '^Rotate by Degree$'
save_with_keys "$doc" "$before"
cp "$doc" "$work/rotated.ico"
# A quarter turn anticlockwise takes the clear corner to the bottom-left and keeps every
# magenta pixel; 45 degrees would leave the corners to the paper and the clear corner nowhere
# whole.
turned=$(/usr/bin/python3 - "$work/rotated.ico" <<'PY'
from PIL import Image
import sys
im = Image.open(sys.argv[1]).convert("RGBA")
if im.size != (32, 32):
    print("size %dx%d" % im.size)
    sys.exit()
wrong = [(x, y, im.getpixel((x, y))) for y in range(32) for x in range(32)
         if (im.getpixel((x, y))[3] == 0) != (x < 8 and y >= 24)
         or (im.getpixel((x, y))[3] != 0 and im.getpixel((x, y)) != (255, 0, 255, 255))]
print("turned by 90" if not wrong else "%d pixels off, first %s" % (len(wrong), wrong[0]))
PY
)
check "rotate by degree: 90 typed" "turned by 90" "$turned"

# Options > Set Preferences... is the menu's last item: Up from the first reaches it. Three
# Ctrl+Tab go to the Misc page, with its tab holding the keyboard; six Tab reach the Undo box
# (past the temporary folder's box and buttons, the backup box and the slider), two more the
# recent-files box. Each box's number comes selected, so the typed one replaces it.
focus_main
xdotool key alt+o
wait_until menu_shows || road_fail "the Options menu did not show"
xdotool key Up Return
focus_titled '^Set Preferences\.\.\.$'
xdotool key ctrl+Tab ctrl+Tab ctrl+Tab
xdotool key Tab Tab Tab Tab Tab Tab
xdotool type 25
xdotool key Tab Tab
xdotool type 17
import -window root "$work/preferences.png" 2>/dev/null || true
xdotool key Return
wait_gone '^Set Preferences\.\.\.$'

# The settings are written when the program ends: Alt+F4, the way a user quits, once the
# window manager counts the main window as active (only then does it give it the key).
app_ended() { ! [ -e "/proc/$app" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$app/stat" 2>/dev/null; }
wm_active_is_main() {
  _main=$(main_window)
  [ -n "$_main" ] || return 1
  _active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')
  [ -n "$_active" ] && [ "$(printf '%d' "$_active")" = "$_main" ]
}
main_active() { main_has_keyboard && wm_active_is_main; }
wait_until main_active || road_fail "the window manager never counted the main window as active"
xdotool key alt+F4
wait_until app_ended || road_fail "Alt+F4 did not end the program"
wait "$app" || true
app=
check "preferences: undo levels typed" 25 "$(stored UndoLevels)"
check "preferences: recent files typed" 17 "$(stored maxmru)"

checks_held
echo "prefs road ok"
