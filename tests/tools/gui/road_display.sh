# Sourced by the road scripts after they set `work`: a private home for the program (the
# first-start windows off), Xvfb on a display it picks itself, and a cleanup that stops the
# program's process $app (once a script sets it) and the server when the script exits. Also the
# helpers every road waits with: a road never sleeps for a guessed time before a step, it waits
# for the state the step needs (a window shown or holding the keyboard, a picture on the screen,
# a file on disk), for at most ten minutes.

# Runs the command until it succeeds, for at most ten minutes: far above what any step of a
# road takes, even on a busy machine (beside sixteen busy processes on eight cores one look at
# the screen takes seconds, and a step up to a minute and a half). False when it never
# succeeded.
wait_until() {
  _give_up=$(($(date +%s) + 600))
  until "$@"; do
    [ "$(date +%s)" -lt "$_give_up" ] || return 1
    sleep 0.1
  done
}

# Ends the road with the message, a picture of the screen and what the program printed.
road_fail() {
  import -window root "$work/failed.png" 2>/dev/null || true
  echo "$1" >&2
  [ -f "$work/program.log" ] && cat "$work/program.log" >&2
  exit 1
}

# The program's main window: the largest of its visible windows (the tool windows, menus and
# dialogs are smaller).
main_window() {
  _best= _area=0
  for _w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    _geometry=$(xdotool getwindowgeometry --shell "$_w" 2>/dev/null) || continue
    eval "$_geometry"
    if [ $((WIDTH * HEIGHT)) -gt "$_area" ]; then _best=$_w _area=$((WIDTH * HEIGHT)); fi
  done
  echo "$_best"
}

# A visible window whose title matches the pattern (a dialog's, say).
titled_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }

# Gives the keyboard to the window and tells whether the X server says it has it. Without a
# window manager nothing else does so, and keys sent before it holds the keyboard go elsewhere.
holds_keyboard() {
  [ -n "$1" ] || return 1
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
  xdotool windowfocus "$1" 2>/dev/null || true
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
main_has_keyboard() { holds_keyboard "$(main_window)"; }
titled_has_keyboard() { holds_keyboard "$(titled_window "$1")"; }

# The keyboard to the main window, as a click on its frame would give it.
focus_main() { wait_until main_has_keyboard || road_fail "the main window did not take the keyboard"; }
# The keyboard to the window titled by the pattern, once it shows.
focus_titled() { wait_until titled_has_keyboard "$1" || road_fail "no window '$1' took the keyboard"; }
# Until the window titled by the pattern has gone.
titled_gone() { [ -z "$(titled_window "$1")" ]; }
wait_gone() { wait_until titled_gone "$1" || road_fail "the window '$1' did not close"; }

# The frame of window $1 as left,top,width,height, once the window is shown and the window
# manager has told its frame; nothing before.
frame_of() {
  _ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null) || return 1
  case "$_ext" in *=*) ;; *) return 1 ;; esac
  _info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  case "$_info" in *IsViewable*) ;; *) return 1 ;; esac
  echo "${_ext#*=}" "$_info" | awk '
    NR == 1 { gsub(",", " "); l = $1; r = $2; t = $3; b = $4 }
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    END { printf "%d,%d,%d,%d\n", x - l, y - t, w + l + r, h + t + b }'
}
# Ctrl+S to the main window, then each question that comes answered with its default button
# once it holds the keyboard (the palette question of a 16- or 256-colour icon with Continue,
# the replace question with Yes), until the checksum of file $1 is no longer $2.
save_with_keys() {
  _saved_file=$1 _saved_was=$2
  focus_main
  xdotool key ctrl+s
  _answered=0
  while ! file_changed; do
    wait_until changed_or_asked || road_fail "Ctrl+S neither saved nor asked"
    for _question in '^Save Options$' '^Save$'; do
      [ -n "$(titled_window "$_question")" ] || continue
      focus_titled "$_question"
      xdotool key Return
      wait_gone "$_question"
      _answered=$((_answered + 1))
      break
    done
    [ "$_answered" -le 2 ] || road_fail "the file was not saved"
  done
}
file_changed() { [ "$(md5sum "$_saved_file" | cut -d' ' -f1)" != "$_saved_was" ]; }
changed_or_asked() { file_changed || [ -n "$(titled_window '^Save$')" ] || [ -n "$(titled_window '^Save Options$')" ]; }

mkdir -p "$work/config" "$work/data" "$work/cache"
mkdir -m 700 -p "$work/run"
# The Tech Tips window and the create-icon assistant of a first start would stand over the
# canvas: this road starts with both off.
mkdir -p "$work/config/Marrowfine"
printf '[Software\\Marrowfine\\Tessarine7]\n"ShowTips"=s:"0"\n"ShowCreateIcon"=s:"0"\n' >"$work/config/Marrowfine/registry.conf"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=xcb
# A sanitizer build of the program (or of a test run on the screen) checks its own memory for
# leaks at its end; the X, D-Bus and GL libraries keep blocks of their own until the process
# ends, and those are not counted. Leaks of our own code still are.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/x_gl_leaks.supp:print_suppressions=0"
export LSAN_OPTIONS

# A script that sets road_screen (say 800x600x24) gets a screen of that size, and may give
# Xvfb more options in xvfb_options (a key's repeat delay, say).
xvfb=
app=
wm=
cleanup() {
  # Killed outright: a program that still holds changes would ask about them and never end.
  if [ -n "$app" ]; then kill -9 "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  # Waited for: a server still ending removes its socket by name, and that may already be the
  # socket of the next server given the same display number.
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT
# The server gets a display number drawn from a wide range, not the lowest free one: a server
# that is ending removes its socket by name, and when the next server has just been given the
# same number that socket is already the new server's. A number in use makes Xvfb end at once
# (the lock file names the server that holds it); then another is drawn.
# The lock file is read only while our server still runs: one that ended on a number in use
# never wrote it, and one just started may not have written it yet.
server_is_ours() {
  ! server_ended && [ -f "/tmp/.X${display_number}-lock" ] &&
    [ "$( { tr -d ' \n' <"/tmp/.X${display_number}-lock"; } 2>/dev/null)" = "$xvfb" ]
}
server_answers() { server_is_ours && xdotool getdisplaygeometry >/dev/null 2>&1; }
server_ended() { ! kill -0 "$xvfb" 2>/dev/null; }
answers_or_ended() { server_answers || server_ended; }
for _try in 1 2 3 4 5 6 7 8 9 10; do
  display_number=$(($(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 + 1000))
  # -noreset: the server would otherwise start over each time its last client leaves, and a
  # client connecting meanwhile (the window manager or the program, just after a probe of
  # xdotool's) is refused.
  # shellcheck disable=SC2086
  Xvfb ":$display_number" -screen 0 "${road_screen:-1280x1024x24}" -nolisten tcp -noreset ${xvfb_options:-} \
    >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  export DISPLAY=":$display_number"
  wait_until answers_or_ended || { echo "Xvfb did not answer" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  server_answers && break
  wait "$xvfb" 2>/dev/null || true
  xvfb=
done
[ -n "$xvfb" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

# A real window manager (openbox) on the display, for roads whose windows' frames and stacking
# matter; it is stopped with the server. Waits until it has taken the screen.
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  wait_until window_manager_runs || {
    cat "$work/openbox.log" >&2
    road_fail "openbox did not start"
  }
}
window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Checks of a road that goes on after a failed one: `check` prints each and counts the
# failures; `checks_held` ends the road with their count.
failures=0
check() {  # name, expected, actual
  if [ "$2" = "$3" ]; then
    echo "ok   $1: $3"
  else
    echo "FAIL $1: expected $2, got $3"
    failures=$((failures + 1))
  fi
}
checks_held() { [ "$failures" -eq 0 ] || road_fail "$failures checks failed"; }
# left,top,width,height lies within the screen (road_screen's size)
on_screen() {
  _size=${road_screen:-1280x1024x24}
  echo "$1" | awk -F, -v w="${_size%%x*}" -v h="$(echo "$_size" | cut -dx -f2)" \
    '{ exit !($1 >= 0 && $2 >= 0 && $1 + $3 <= w && $2 + $4 <= h) }'
}
