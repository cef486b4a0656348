# Sourced by the screenshot scripts. They take pictures of windows off screen, each run with
# a fresh home with its own settings, data, cache and runtime folders, so nothing of the user's
# shows or changes.

# screenshot_program BUILD PATH TARGET: prints BUILD/PATH, or fails when it is not built.
screenshot_program() {
  local program=$1/$2
  [ -x "$program" ] || { echo "no $program: build the $3 target first" >&2; return 1; }
  echo "$program"
}

# run_offscreen COMMAND...: runs the command with the offscreen platform (unless one is set)
# and private folders that are removed afterwards.
run_offscreen() {
  (
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    mkdir -m 700 "$home/run"
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
      XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run "$@"
  )
}

# run_screenshot_tests PROGRAM OUT-FOLDER FILTER: runs a test program's screenshot cases, which
# write their pictures into OUT-FOLDER.
run_screenshot_tests() {
  mkdir -p "$2"
  local out
  out=$(cd "$2" && pwd)
  TESS_SCREENSHOT_DIR=$out run_offscreen "$1" --gtest_filter="$3" >/dev/null
}
