#!/usr/bin/python3
"""Outside reference for the group conversion, with Pillow.

  conversion_check.py make DIR
      writes the sources: pictures made by Pillow (and a damaged one) into DIR
  conversion_check.py check COLORS SIZE SRC OUT [SRC OUT...]
      COLORS 2|16|16win|256|24, SIZE 0 (the source's size) or WxH; every OUT must open at that
      size with at most that many colours and pixels near Pillow's reading of SRC
  conversion_check.py palette FIRST OUT...
      every colour of every OUT is one of FIRST's colours
  conversion_check.py transparent OUT yes|no
      whether OUT (a GIF) marks a colour transparent
  conversion_check.py circle DIR
      writes circle.png: a red disc with soft edges on a transparent background
  conversion_check.py background COLORS OUT transparent|RRGGBB
      OUT (converted from circle.png) keeps the disc, and its corners are transparent or the
      colour given

Prints one line per problem and exits 1 when there was any.
"""

import subprocess
import sys

from PIL import Image, ImageDraw

WINDOWS16 = {(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
             (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
             (255, 0, 255), (0, 255, 255), (255, 255, 255)}

# Mean difference per channel allowed between the output and the source, by colours.
TOLERANCE = {"2": 40, "16": 12, "16win": 30, "256": 8, "24": 3}


def make(folder):
    w, h = 64, 48
    grad = Image.new("RGB", (w, h))
    grad.putdata([(x * 4, y * 5, (x + y) * 2) for y in range(h) for x in range(w)])
    grad.save(folder + "/photo.jpg", quality=92)
    grad.quantize(64).save(folder + "/palette.gif")
    grad.quantize(200).save(folder + "/eight.bmp")
    grad.save(folder + "/scan.tif")
    grad.save(folder + "/paint.pcx")
    alpha = Image.new("RGBA", (40, 30), (0, 0, 0, 0))
    for y in range(3, 27):
        for x in range(4, 36):
            alpha.putpixel((x, y), (200, 40 + x * 4, 30 + y * 5, 255))
    alpha.save(folder + "/alpha.png")
    alpha.resize((48, 48)).save(folder + "/multi.ico", sizes=[(16, 16), (32, 32), (48, 48)])
    data = open(folder + "/alpha.png", "rb").read()
    open(folder + "/damaged.png", "wb").write(data[:70])


def circle(folder):
    big = Image.new("RGBA", (192, 192), (0, 0, 0, 0))
    ImageDraw.Draw(big).ellipse((24, 24, 168, 168), fill=(230, 20, 30, 255))
    big.resize((48, 48), Image.LANCZOS).save(folder + "/circle.png")


def open_output(out, colors):
    if out.lower().endswith(".pcx") and colors in ("16", "16win"):
        # Pillow reads the colours of 4-plane PCX files wrongly; ImageMagick reads them
        # as the format defines them (but turns one-bit ones over, so not those).
        png = out + ".check.png"
        subprocess.run(["convert", out, png], check=True)
        got = Image.open(png)
    else:
        got = Image.open(out)
    got.load()
    return got


def background(colors, out, expected):
    try:
        got = open_output(out, colors).convert("RGBA")
    except Exception as e:  # noqa: BLE001 - any failure to open is the finding
        return [f"{out}: does not open: {e}"]
    w, h = got.size
    problems = []
    paper_rgb = None if expected == "transparent" else tuple(int(expected[i:i + 2], 16) for i in (0, 2, 4))
    for corner in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        r, g, b, a = got.getpixel(corner)
        if expected == "transparent":
            if a != 0:
                problems.append(f"{out}: corner {corner} is ({r}, {g}, {b}, {a}), expected transparent")
        elif a != 255 or max(abs(x - y) for x, y in zip((r, g, b), paper_rgb)) > 16:
            # JPEG's loss and a two-colour palette built from the disc's soft edge move the
            # paper a little.
            problems.append(f"{out}: corner {corner} is ({r}, {g}, {b}, {a}), expected {expected} opaque")
    paper = got.getpixel((0, 0))
    for spot in ((w // 2, h // 2), (w // 2, h // 4), (w // 4, h // 2)):
        r, g, b, a = got.getpixel(spot)
        if a != 255 or (r, g, b, a) == paper:
            problems.append(f"{out}: the disc is lost at {spot}: ({r}, {g}, {b}, {a})")
        elif colors != "2" and not (r >= 128 and g < 100 and b < 100):
            problems.append(f"{out}: the disc is not red at {spot}: ({r}, {g}, {b})")
    return problems


def colours(image):
    """The colours of the pixels that show (fully transparent ones hold the paper colour)."""
    return {(r, g, b) for r, g, b, a in image.convert("RGBA").getdata() if a != 0}


def reference(src, size):
    ref = Image.open(src)
    if src.lower().endswith(".ico"):
        ref = ref.convert("RGBA")
    ref = ref.convert("RGBA")
    if size and ref.size != size:
        ref = ref.resize(size, Image.LANCZOS)
    return ref


def check(colors, size_text, pairs):
    problems = []
    size = None if size_text == "0" else tuple(int(v) for v in size_text.split("x"))
    limit = {"2": 2, "16": 16, "16win": 16, "256": 256, "24": None}[colors]
    for src, out in pairs:
        try:
            got = open_output(out, colors)
        except Exception as e:  # noqa: BLE001 - any failure to open is the finding
            problems.append(f"{out}: does not open: {e}")
            continue
        ref = reference(src, size)
        if got.size != ref.size:
            problems.append(f"{out}: size {got.size}, expected {ref.size}")
            continue
        found = colours(got)
        if limit is not None and len(found) > limit:
            problems.append(f"{out}: {len(found)} colours, at most {limit} expected")
        if colors == "16win" and not found <= WINDOWS16:
            problems.append(f"{out}: colours outside the standard sixteen: {sorted(found - WINDOWS16)[:4]}")
        # Dithering keeps the colour of an area, not of each pixel: with few colours both
        # pictures are compared in blocks of 4 x 4, and with two by their lightness.
        mode = "L" if colors == "2" else "RGB"
        rgb, ref_rgb = got.convert(mode), ref.convert(mode)
        mask = ref.getchannel("A").point(lambda a: 255 if a == 255 else 0)
        if colors in ("2", "16", "16win") and min(ref.size) >= 8:
            block = (ref.size[0] // 4, ref.size[1] // 4)
            rgb, ref_rgb = rgb.resize(block, Image.BOX), ref_rgb.resize(block, Image.BOX)
            mask = mask.resize(block, Image.BOX).point(lambda a: 255 if a == 255 else 0)
        total, count = 0, 0
        for a, p, q in zip(mask.getdata(), ref_rgb.getdata(), rgb.getdata()):
            if a == 255:
                if mode == "L":
                    p, q = (p,), (q,)
                total += sum(abs(x - y) for x, y in zip(p, q))
                count += len(p)
        tolerance = TOLERANCE[colors] + (9 if out.lower().endswith(".jpg") else 0)
        if size:
            tolerance += 6  # two different resamplers
        mean = total / count if count else 0
        if mean > tolerance:
            problems.append(f"{out}: mean difference {mean:.1f} from {src}, at most {tolerance} expected")
    return problems


def palette(first, outs):
    allowed = colours(Image.open(first))
    return [f"{out}: colours outside the first file's palette" for out in outs if not colours(Image.open(out)) <= allowed]


def transparent(out, expected):
    marked = "transparency" in Image.open(out).info
    return [] if marked == (expected == "yes") else [f"{out}: transparency {marked}, expected {expected}"]


def main(argv):
    if argv[1] == "make":
        make(argv[2])
        return 0
    if argv[1] == "circle":
        circle(argv[2])
        return 0
    if argv[1] == "check":
        rest = argv[4:]
        problems = check(argv[2], argv[3], list(zip(rest[0::2], rest[1::2])))
    elif argv[1] == "background":
        problems = background(argv[2], argv[3], argv[4])
    elif argv[1] == "palette":
        problems = palette(argv[2], argv[3:])
    else:
        problems = transparent(argv[2], argv[3])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
