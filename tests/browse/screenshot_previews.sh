#!/ usr / bin / env bash
#Writes pictures of the selectors' preview pane so its look can be reviewed: icon tiles of
#every depth with two marked, an animated cursor's first frame with its Play button, and the
#icons of a DLL built with the mingw - w64 resource compiler.Nothing is asserted beyond the
#tests' own checks.
#tests / browse / screenshot_previews.sh[build - folder][output - folder]
set - euo pipefail build = ${1 : -build} out =
${2 : -$build / screenshots} program = $build / tests / test_browse[-x "$program"] || {
  echo "no $program: build the test_browse target first" > &2;
  exit 1;
}
mkdir -p "$out"
out=$(cd "$out" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  XDG_RUNTIME_DIR=$home/run TESS_SCREENSHOT_DIR=$out "$program" --gtest_filter='SelectorPreviewTest.Screenshot' >/dev/null
for f in "$out"/preview_icons.png "$out"/preview_animation.png "$out"/preview_module.png;
do [-f "$f"] && echo "screenshot: $f" done
