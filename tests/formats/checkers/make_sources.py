"""Makes the pictures and icons of other software that the codec tests read.

usage: make_sources.py DIR
Writes into DIR:
  rgba16.png rgba32.png rgba48.png rgba256.png  pictures with soft and hard transparency
  opaque32.png                                  an opaque picture of few colours
  pil_png.ico   Pillow's icon with PNG images (16, 32, 48, 256)
  pil_bmp.ico   Pillow's icon with bitmap images (16, 32, 48)
  pil_rgb.ico   Pillow's 24-bit icon, rgb16.png its picture
  pal32.png     a 256-colour picture whose palette has no black or white at its ends
  pil_pal.ico   Pillow's 8-bit icon of pal32.png
"""
import sys

from PIL import Image


def picture(side, soft=True):
    im = Image.new("RGBA", (side, side))
    px = im.load()
    for y in range(side):
        for x in range(side):
            r, g, b = (x * 255) // side, (y * 255) // side, ((x + y) * 97) % 256
            if (x * 3 + y) % 7 == 0:
                a = 0
            elif soft:
                a = 40 + (x * 200) // side
            else:
                a = 255
            px[x, y] = (r, g, b, a)
    return im


def main():
    out = sys.argv[1]
    for side in (16, 32, 48, 256):
        picture(side).save(f"{out}/rgba{side}.png")
    few = Image.new("RGBA", (32, 32))
    colors = [(0, 0, 0, 255), (255, 0, 0, 255), (0, 128, 0, 255), (255, 255, 255, 255), (0, 0, 255, 0)]
    fp = few.load()
    for y in range(32):
        for x in range(32):
            fp[x, y] = colors[(x // 4 + y // 8) % len(colors)]
    few.save(f"{out}/opaque32.png")
    big = picture(256)
    big.save(f"{out}/pil_png.ico", sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])
    picture(48).save(f"{out}/pil_bmp.ico", sizes=[(16, 16), (32, 32), (48, 48)], bitmap_format="bmp")
    # Pillow writes the mask of these without row padding.
    picture(16, soft=False).convert("RGB").save(f"{out}/pil_rgb.ico", sizes=[(16, 16)], bitmap_format="bmp")
    picture(16, soft=False).convert("RGB").save(f"{out}/rgb16.png")
    pal = Image.new("P", (32, 32))
    pal.putpalette([v for i in range(256) for v in ((i * 37 + 11) % 256, (i * 91 + 146) % 256, (i * 53 + 72) % 256)])
    pp = pal.load()
    for y in range(32):
        for x in range(32):
            pp[x, y] = (x * 32 + y) % 256
    pal.save(f"{out}/pal32.png")
    # 32 pixels wide: Pillow writes the mask rows unpadded, which only this width makes right.
    pal.save(f"{out}/pil_pal.ico", sizes=[(32, 32)], bitmap_format="bmp")


if __name__ == "__main__":
    main()
