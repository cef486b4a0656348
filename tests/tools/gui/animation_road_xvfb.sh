#!/bin/sh
# The animation road under Xvfb: the program opens an animated cursor of three 32 x 32 frames
# (magenta, cyan, yellow; 6 jiffies each) made by an independent writer. Play runs the frames,
# Stop holds one, First and Next step; a delay typed for the second frame and one step of the
# speed bar reach the saved file, which an independent walker reads.
# Usage: animation_road_xvfb.sh <tessarine program> <work folder>
# Exits 0 when every check passed; leaves <work folder>/walk.ani (the saved animation).
set -eu
program=$1
work=$2
# The animated cursor: icon frames written by PIL inside a RIFF list put together here.
/usr/bin/python3 - "$work/walk.ani" <<'PY'
import io, struct, sys
from PIL import Image
icons = []
for c in [(255, 0, 255), (0, 255, 255), (255, 255, 0)]:
    b = io.BytesIO()
    Image.new("RGBA", (32, 32), c + (255,)).save(b, format="ICO", sizes=[(32, 32)])
    icons.append(b.getvalue())
def chunk(cid, data):
    return cid + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")
anih = struct.pack("<9I", 36, len(icons), len(icons), 0, 0, 0, 0, 6, 1)
body = b"ACON" + chunk(b"anih", anih) + chunk(b"LIST", b"fram" + b"".join(chunk(b"icon", i) for i in icons))
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
before=$(md5sum "$work/walk.ani" | cut -d' ' -f1)

. "$(dirname "$0")/road_display.sh"
"$program" "$work/walk.ani" >"$work/program.log" 2>&1 &
app=$!

fail() { road_fail "$1"; }

# The colour at the middle of the canvas's visible part, and the animation bar's buttons:
# the runs of dark glyph pixels in the row under the canvas, left to right.
look() {
  import -window root "$work/screen.png" 2>/dev/null || return 1
  /usr/bin/python3 - "$work/screen.png" <<'PY'
import sys
import numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(np.int32)
h, w, _ = a.shape
colours = [(255, 0, 255), (0, 255, 255), (255, 255, 0)]
masks = [np.all(a == c, axis=2) for c in colours]
def runs(xs, gap):
    out = []
    for x in xs:
        if out and x - out[-1][1] <= gap:
            out[-1][1] = x
        else:
            out.append([x, x])
    return out
def box(m):
    # The view: rows holding many pixels of the colour; across, the widest run on the middle
    # row (grid lines cross the view).
    rows = np.nonzero(m.sum(axis=1) > 120)[0]
    if len(rows) == 0:
        return None
    mid = rows[len(rows) // 2]
    run = max(runs(np.nonzero(m[mid])[0], 3), key=lambda r: r[1] - r[0])
    return run[0], rows.min(), run[1], rows.max()
found = [(i, box(m)) for i, m in enumerate(masks)]
found = [(i, b) for i, b in found if b and b[2] - b[0] > 60]
if not found:
    sys.exit(1)
frame, (left, top, right, bottom) = max(found, key=lambda f: (f[1][2] - f[1][0]) * (f[1][3] - f[1][1]))
# Past the view's right edge only up to the strip (its pictures have the frames' colours).
anyc = masks[0] | masks[1] | masks[2]
cols = np.nonzero(anyc[top:bottom + 1, right + 8:].any(axis=0))[0]
strip = right + 8 + cols.min() if len(cols) else w
# The bar: the band under the view with the most runs of dark glyph pixels.
dark = a.sum(axis=2) < 150
x0 = max(0, left - 30)
best = None
for y0 in range(bottom + 4, min(h - 10, bottom + 200)):
    xs = np.nonzero(dark[y0:y0 + 8, x0:strip - 4].any(axis=0))[0] + x0
    groups = runs(xs, 10)
    if len(groups) >= 6 and (best is None or len(groups) > len(best[1])):
        best = (y0 + 4, groups)
if not best:
    sys.exit(1)
y, groups = best
print(frame, left, top, y, " ".join(str((g[0] + g[1]) // 2) for g in groups))
PY
}

# The window may still be laid out when it first shows: wait until two looks half a second
# apart find the bar in the same place.
state=
settled() {
  first=$(look) || return 1
  sleep 0.5
  state=$(look) || return 1
  [ "$state" = "$first" ]
}
wait_until settled || fail "the animation did not show"
set -- $state
[ "$1" = 0 ] || fail "the first frame is not shown first: $state"
left=$2 top=$3 bar=$4 home=$5 prev=$6 play=$7 next=$8 last=$9
# The program takes the clicks in order, each in its own time: after each the road waits for
# what it should show.
click() { xdotool mousemove "$1" "$bar" click 1; }
frame() { set -- $(look); echo "${1:-}"; }
frame_is() { [ "$(frame)" = "$1" ]; }

# Play: the canvas runs through the frames.
click "$play"
seen=
playing() {
  seen="$seen $(frame)"
  [ "$(echo $seen | tr ' ' '\n' | sort -u | wc -l)" -ge 2 ]
}
wait_until playing || fail "playing showed only: $seen"
# Stop (where play was): the frame holds. Playing, the frames change every tenth of a second;
# stopped, three looks over more than a second find the same one.
click "$play"
held=
stopped() {
  held=$(frame)
  sleep 0.6
  [ -n "$held" ] && frame_is "$held" && sleep 0.6 && frame_is "$held"
}
wait_until stopped || fail "the animation did not stop"
# First, then next: frames 1 and 2.
click "$home"
wait_until frame_is 0 || fail "First frame did not show frame 1"
click "$next"
wait_until frame_is 1 || fail "Next frame did not show frame 2"
click "$last"
wait_until frame_is 2 || fail "Last frame did not show frame 3"
click "$prev"
wait_until frame_is 1 || fail "Previous frame did not show frame 2"

# A delay typed for the second frame: the digits in the box are the group after "Delay:".
delay_box=$(echo "$state" | cut -d' ' -f12)
[ -n "$delay_box" ] || fail "no delay box: $state"
xdotool mousemove "$delay_box" "$bar" click 1
focus_main
xdotool key ctrl+a
xdotool type --delay 60 25
xdotool key Tab

# The speed bar gets room when the document window is maximised: its right arrow is then the
# last run of glyphs in the bar before the strip. One step right shortens every frame by one.
# A double click on the document window's title bar maximises it.
xdotool mousemove $((left + 60)) $((top - 68)) click --repeat 2 --delay 80 1
maximised=
grown() {
  now=$(look) || return 1
  set -- $now
  [ "$3" != "$top" ] && maximised=$now
}
# A document window that opened maximised already gives the bar its room as it stands.
wait_until grown || maximised=$(look) || fail "the speed bar did not get room"
set -- $maximised
# The speed bar ends the bar: its right arrow is the rightmost grey glyph before the strip.
arrow=$(/usr/bin/python3 - "$work/screen.png" "$2" "$3" "$4" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
px = im.load()
left, top, bar = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
w, h = im.size
colours = [(255, 0, 255), (0, 255, 255), (255, 255, 0)]
strip = min([x for x in range(left + 40, w) for y in range(top, top + 40, 2) if px[x, y] in colours and px[x - 1, y] not in colours and x > left + 300] or [w])
# The strip's buttons sit under its pictures, about 20 pixels left of them: stay clear.
xs = [x for x in range(left, strip - 24) for y in range(bar - 6, bar + 9) if sum(px[x, y]) < 300]
print(max(xs) if xs else "")
PY
)
[ -n "$arrow" ] || fail "no speed bar"
xdotool mousemove "$arrow" "$4" click 1

# Save (Ctrl+S answers the replace question with its default button).
save_with_keys "$work/walk.ani" "$before"

# An independent walker reads the delays: 6 - 1, 25 - 1, 6 - 1 jiffies.
/usr/bin/python3 - "$work/walk.ani" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"RIFF" and data[8:12] == b"ACON", data[:12]
chunks = {}
at = 12
while at + 8 <= len(data):
    cid, size = struct.unpack("<4sI", data[at:at + 8])
    chunks.setdefault(cid, data[at + 8:at + 8 + size])
    at += 8 + size + (size & 1)
anih = struct.unpack("<9I", chunks[b"anih"][:36])
steps = anih[2]
if b"rate" in chunks:
    rates = list(struct.unpack("<%dI" % steps, chunks[b"rate"][:4 * steps]))
else:
    rates = [anih[7]] * steps
assert rates == [5, 24, 5], rates
print("animation road ok", rates)
PY
