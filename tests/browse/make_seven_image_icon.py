"""Writes one icon file of seven images (16 to 256 pixels, 1 to 32 bits) with Pillow, for the
icon picker's tests: python3 make_seven_image_icon.py OUT.ico

The images are stored as BMP entries so that every depth keeps its own bit count. Each image
gets a diagonal pattern; the order in the file is Pillow's: by size, then as appended."""
import sys

from PIL import Image, ImageDraw


def pattern(size, mode):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for k in range(0, size, 4):
        draw.line([(k, 0), (0, k)], fill=(255, 64 + k % 192, 32, 255))
        draw.line([(size - 1, k), (k, size - 1)], fill=(16, 128, 255 - k % 200, 255))
    if mode == "RGBA":
        return img
    if mode == "P":
        return img.convert("RGB").quantize(256)
    return img.convert(mode)


# (size, Pillow mode): 8-bit and 32-bit at 16, 24-bit at 24, 1-bit at 32, then 32-bit.
IMAGES = [(16, "P"), (16, "RGBA"), (24, "RGB"), (32, "1"), (48, "RGBA"), (128, "RGBA"), (256, "RGBA")]

frames = [pattern(size, mode) for size, mode in IMAGES]
largest = frames[-1]
largest.save(sys.argv[1], format="ICO", bitmap_format="bmp",
              sizes=sorted({(s, s) for s, _ in IMAGES}), append_images=frames[:-1])
