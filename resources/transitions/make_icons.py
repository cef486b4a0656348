#!/usr/bin/python3
# Draws the 21 small pictures of the transition list (16 x 16, transparent background):
# run with /usr/bin/python3 make_icons.py in this folder to remake zicon_1.png .. zicon_21.png.
from PIL import Image, ImageDraw

INK = (32, 64, 160, 255)
NEW = (120, 180, 240, 255)

def arrow(d, x1, y1, x2, y2):
    d.line([x1, y1, x2, y2], fill=INK, width=2)
    dx, dy = (x2 > x1) - (x2 < x1), (y2 > y1) - (y2 < y1)
    # a small head: two strokes back from the tip
    px, py = -dy, dx
    d.line([x2, y2, x2 - 4 * dx + 3 * px, y2 - 4 * dy + 3 * py], fill=INK, width=1)
    d.line([x2, y2, x2 - 4 * dx - 3 * px, y2 - 4 * dy - 3 * py], fill=INK, width=1)

def frame(d):
    d.rectangle([0, 0, 15, 15], outline=INK)

def icon(n):
    im = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    frame(d)
    if n == 1:    # growing boxes in a grid
        for x in (3, 9):
            for y in (3, 9):
                d.rectangle([x, y, x + 3, y + 3], fill=NEW)
    elif n == 2:  # from the four corners
        for x, y in ((1, 1), (10, 1), (1, 10), (10, 10)):
            d.rectangle([x, y, x + 4, y + 4], fill=NEW)
    elif n == 3:  # opening out from the centre
        d.rectangle([5, 5, 10, 10], fill=NEW)
        arrow(d, 8, 8, 2, 2); arrow(d, 8, 8, 13, 13)
    elif n == 4:  # closing in on the centre
        d.rectangle([2, 2, 13, 13], outline=NEW)
        arrow(d, 2, 2, 7, 7); arrow(d, 13, 13, 8, 8)
    elif n == 5:  # from the left
        d.rectangle([1, 1, 6, 14], fill=NEW); arrow(d, 3, 8, 13, 8)
    elif n == 6:  # from the right
        d.rectangle([9, 1, 14, 14], fill=NEW); arrow(d, 12, 8, 2, 8)
    elif n == 7:  # from the vertical centre line outward
        d.rectangle([6, 1, 9, 14], fill=NEW); arrow(d, 8, 8, 14, 8); arrow(d, 7, 8, 1, 8)
    elif n == 8:  # from the top
        d.rectangle([1, 1, 14, 6], fill=NEW); arrow(d, 8, 3, 8, 13)
    elif n == 9:  # from the bottom
        d.rectangle([1, 9, 14, 14], fill=NEW); arrow(d, 8, 12, 8, 2)
    elif n == 10:  # from the horizontal centre line outward
        d.rectangle([1, 6, 14, 9], fill=NEW); arrow(d, 8, 8, 8, 14); arrow(d, 8, 7, 8, 1)
    elif n == 11:  # from both sides inward
        d.rectangle([1, 1, 4, 14], fill=NEW); d.rectangle([11, 1, 14, 14], fill=NEW)
        arrow(d, 1, 8, 6, 8); arrow(d, 14, 8, 9, 8)
    elif n == 12:  # from top and bottom inward
        d.rectangle([1, 1, 14, 4], fill=NEW); d.rectangle([1, 11, 14, 14], fill=NEW)
        arrow(d, 8, 1, 8, 6); arrow(d, 8, 14, 8, 9)
    elif n == 13:  # from the bottom-right corner
        d.rectangle([8, 8, 14, 14], fill=NEW); arrow(d, 13, 13, 3, 3)
    elif n == 14:  # from the bottom-left corner
        d.rectangle([1, 8, 7, 14], fill=NEW); arrow(d, 2, 13, 12, 3)
    elif n == 15:  # from the top-left corner
        d.rectangle([1, 1, 7, 7], fill=NEW); arrow(d, 2, 2, 12, 12)
    elif n == 16:  # from the top-right corner
        d.rectangle([8, 1, 14, 7], fill=NEW); arrow(d, 13, 2, 3, 12)
    elif n == 17:  # quarters turning in
        d.rectangle([1, 1, 7, 7], fill=NEW); d.rectangle([8, 8, 14, 14], fill=NEW)
        d.arc([3, 3, 12, 12], 0, 270, fill=INK, width=2)
    elif n == 18:  # row blinds
        for y in (2, 6, 10):
            d.rectangle([1, y, 14, y + 1], fill=NEW)
    elif n == 19:  # column blinds
        for x in (2, 6, 10):
            d.rectangle([x, 1, x + 1, 14], fill=NEW)
    elif n == 20:  # scissors: two blades
        d.polygon([(1, 14), (1, 1), (7, 14)], fill=NEW); d.polygon([(14, 1), (14, 14), (8, 1)], fill=NEW)
    elif n == 21:  # turning about a corner
        d.pieslice([-14, -14, 14, 14], 0, 90, fill=NEW); d.arc([-10, -10, 10, 10], 0, 90, fill=INK, width=2)
    im.save("zicon_%d.png" % n)

for n in range(1, 22):
    icon(n)
