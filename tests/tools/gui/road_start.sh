# Sourced by the road scripts after they set `program` and `work`: a 32 x 32 magenta sample icon
# at $work/sample.ico (its checksum in $before), the private home and X server of
# road_display.sh, the program opened on the sample, and, once the canvas shows, its
# origin and magnification with px/py giving the screen point of an image pixel. The program's
# process is $app; both are stopped when the script exits. save_sample saves with Ctrl+S.

# A 32 x 32 magenta icon, made by an independent writer; the colour finds the canvas on screen.
# A script that sets sample_clear_corner=N gets its top-left N x N pixels fully transparent
# (the canvas is still found by its bottom-right corner). sample_faint_corner=N gives the top-left
# N x N pixels alpha 1 instead: the faintest edge other programs write into 32-bit icons.
/usr/bin/python3 - "$work/sample.ico" "${sample_clear_corner:-0}" "${sample_faint_corner:-0}" <<'PY'
import sys
from PIL import Image
im = Image.new("RGBA", (32, 32), (255, 0, 255, 255))
n, faint = int(sys.argv[2]), int(sys.argv[3])
for y in range(faint):
    for x in range(faint):
        im.putpixel((x, y), (255, 0, 255, 1))
for y in range(n):
    for x in range(n):
        im.putpixel((x, y), (0, 0, 0, 0))
im.save(sys.argv[1], sizes=[(32, 32)])
PY
before=$(md5sum "$work/sample.ico" | cut -d' ' -f1)

. "$(dirname "$0")/road_display.sh"
# A script that sets road_window_manager gets openbox on the screen before the program starts.
[ -z "${road_window_manager:-}" ] || start_window_manager

"$program" "$work/sample.ico" >"$work/program.log" 2>&1 &
app=$!

# Wait until the canvas shows: a large magenta square on the screen. Its bounding box gives
# the canvas's origin and magnification (the grid, when shown, takes each cell's first row
# and column).
find_canvas() {
  import -window root "$work/screen.png" 2>/dev/null || return 0
  /usr/bin/python3 - "$work/screen.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
rows = [y for y in range(h) if sum(1 for x in range(0, w, 2) if px[x, y] == (255, 0, 255)) > 50]
if not rows:
    sys.exit(0)
cols = [x for x in range(w) if px[x, rows[len(rows) // 2]] == (255, 0, 255)]
left, right, top, bottom = min(cols), max(cols), min(rows), max(rows)
mag = round((right - left + 1) / 32)
if mag < 1 or (bottom - top + 1) < 32 * mag - 1:
    sys.exit(0)
print(right + 1 - 32 * mag, bottom + 1 - 32 * mag, mag)
PY
}
canvas=
canvas_shows() {
  canvas=$(find_canvas)
  [ -n "$canvas" ]
}
wait_until canvas_shows || road_fail "the canvas did not show"
# A loaded machine may still be laying the window out when the canvas first shows: the canvas
# counts once two looks half a second apart find it in the same place.
canvas_settled() {
  sleep 0.5
  again=$(find_canvas)
  [ -n "$again" ] && [ "$again" = "$canvas" ] && return 0
  canvas=$again
  return 1
}
wait_until canvas_settled || road_fail "the canvas did not settle"
set -- $canvas
left=$1 top=$2 mag=$3
# Screen point of the centre of image pixel (x, y).
px() { echo $((left + $1 * mag + mag / 2)); }
py() { echo $((top + $1 * mag + mag / 2)); }

# Saves the sample icon with Ctrl+S (see save_with_keys).
save_sample() { save_with_keys "$work/sample.ico" "$before"; }
