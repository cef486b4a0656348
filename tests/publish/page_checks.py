#!/usr/bin/python3
# Outside checks of printed and exported pages, with Pillow.
#   page_checks.py info FILE          -> "FORMAT W H DPIX DPIY" (DPI 0 when the file keeps none)
#   page_checks.py colors FILE LIST   -> the colours of FILE missing from LIST (hex RRGGBB, one a
#                                        line), one a line; nothing when all are there
#   page_checks.py diff A B           -> "W H MEAN MAX": the mean and largest channel difference
#                                        of two pictures of one size ("SIZE" when they differ)
#   page_checks.py placed PAGE PRINTED X Y W H -> as diff, PAGE first stretched onto the
#                                        rectangle (X, Y, W, H) of a white sheet of PRINTED's size
#   page_checks.py bbox FILE          -> "X Y W H" of what is not white
#   page_checks.py alpha FILE         -> "TRANSPARENT OPAQUE" pixel counts
#   page_checks.py bands FILE         -> "TOP BOTTOM COUNT" of the red pixels (the icons), then of
#                                        the dark ones in the upper half (a header's text) and
#                                        in the lower half (a footer's); -1 -1 0 for none
import sys
from PIL import Image, ImageChops, ImageStat


def info(path):
    im = Image.open(path)
    dpi = im.info.get("dpi", (0, 0))
    print(im.format, im.size[0], im.size[1], round(float(dpi[0])), round(float(dpi[1])))


def colors(path, listing):
    allowed = {l.strip().lower() for l in open(listing) if l.strip()}
    im = Image.open(path).convert("RGB")
    for count, (r, g, b) in im.getcolors(1 << 24):
        c = "%02x%02x%02x" % (r, g, b)
        if c not in allowed:
            print(c)


def diff(a, b):
    x = Image.open(a).convert("RGB")
    y = Image.open(b).convert("RGB")
    if x.size != y.size:
        print("SIZE", x.size, y.size)
        return
    d = ImageChops.difference(x, y)
    mean = sum(ImageStat.Stat(d).mean) / 3
    worst = max(e[1] for e in d.getextrema())
    print(x.size[0], x.size[1], "%.4f" % mean, worst)


def placed(page, printed, x, y, w, h):
    p = Image.open(printed).convert("RGB")
    sheet = Image.new("RGB", p.size, (255, 255, 255))
    sheet.paste(Image.open(page).convert("RGB").resize((w, h), Image.NEAREST), (x, y))
    d = ImageChops.difference(sheet, p)
    mean = sum(ImageStat.Stat(d).mean) / 3
    worst = max(e[1] for e in d.getextrema())
    print(p.size[0], p.size[1], "%.4f" % mean, worst)


def bbox(path):
    im = Image.open(path).convert("RGB")
    d = ImageChops.difference(im, Image.new("RGB", im.size, (255, 255, 255)))
    box = d.convert("L").point(lambda v: 255 if v > 40 else 0).getbbox() or (0, 0, 0, 0)
    print(box[0], box[1], box[2] - box[0], box[3] - box[1])


def alpha(path):
    im = Image.open(path).convert("RGBA")
    a = im.getchannel("A").tobytes()
    print(a.count(0), len(a) - a.count(0))


def bands(path):
    im = Image.open(path).convert("RGB")
    w, h = im.size
    px = im.load()
    found = {"red": [], "upper": [], "lower": []}
    for y in range(h):
        for x in range(w):
            r, g, b = px[x, y]
            if r > 200 and g < 80 and b < 80:
                found["red"].append(y)
            elif r < 100 and g < 100 and b < 100:
                found["upper" if y < h // 2 else "lower"].append(y)
    for key in ("red", "upper", "lower"):
        rows = found[key]
        print(min(rows) if rows else -1, max(rows) if rows else -1, len(rows))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "info":
        info(sys.argv[2])
    elif cmd == "colors":
        colors(sys.argv[2], sys.argv[3])
    elif cmd == "diff":
        diff(sys.argv[2], sys.argv[3])
    elif cmd == "placed":
        placed(sys.argv[2], sys.argv[3], *[int(v) for v in sys.argv[4:8]])
    elif cmd == "bbox":
        bbox(sys.argv[2])
    elif cmd == "alpha":
        alpha(sys.argv[2])
    elif cmd == "bands":
        bands(sys.argv[2])
