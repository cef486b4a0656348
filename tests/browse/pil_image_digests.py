#!/usr/bin/python3
"""Prints one line per image in the given ICO, CUR and BMP files, as python3-pil decodes them:
  <file> <width>x<height> <md5 of the RGBA pixels>
ICO files give a line for each size they hold."""
import hashlib
import sys

from PIL import Image


def digest(image):
    return hashlib.md5(image.convert('RGBA').tobytes()).hexdigest()


for path in sys.argv[1:]:
    image = Image.open(path)
    if image.format == 'ICO':
        for size in sorted(image.ico.sizes()):
            sub = image.ico.getimage(size)
            print(path, '%dx%d' % sub.size, digest(sub))
    else:
        print(path, '%dx%d' % image.size, digest(image))
