# Sourced by the road scripts after they set `work`: a private home for the program (the
# first-start windows off), Xvfb on a display it picks itself, and a cleanup that stops the
# program's process $app (once a script sets it) and the server when the script exits.
mkdir -p "$work/config" "$work/data" "$work/cache"
mkdir -m 700 -p "$work/run"
# The Tech Tips window and the create-icon assistant of a first start would stand over the
# canvas: this road starts with both off.
mkdir -p "$work/config/Marrowfine"
printf '[Software\\Marrowfine\\Tessarine7]\n"ShowTips"=s:"0"\n"ShowCreateIcon"=s:"0"\n' >"$work/config/Marrowfine/registry.conf"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=xcb

# Xvfb picks a free display itself and writes its number: a fixed or guessed number may be
# taken by another X server running at the same time.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for i in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
app=
cleanup() {
  # Killed outright: a program that still holds changes would ask about them and never end.
  if [ -n "$app" ]; then kill -9 "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for i in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

