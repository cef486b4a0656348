#!/usr/bin/python3
"""Writes the icon and cursor files the executable tests build into DLLs.

Independent of the program's own writers: BMP entries are packed here with struct, the
256 x 256 entry is a PNG made by PIL. Pixels follow fixed formulas (see pixel()), so a test
can check what any reader decodes.

usage: make_test_icons.py FOLDER
"""
import io
import struct
import sys

from PIL import Image


def palette(bits):
    n = 1 << bits
    return [((i * 37) % 256, (i * 91) % 256, (i * 53) % 256) for i in range(n)]


def pixel(x, y, bits):
    """(r, g, b, a) of the test pattern at x, y for a depth."""
    if bits <= 8:
        r, g, b = palette(bits)[(x + 2 * y) % (1 << bits)]
    else:
        r, g, b = (x * 8) % 256, (y * 8) % 256, (x + y) % 256
    if bits == 32:
        a = (x * 16 + y) % 256
    else:
        a = 0 if (x + y) % 7 == 0 else 255
    return r, g, b, a


def dib(w, h, bits):
    """Icon image resource: header, palette, XOR rows and AND rows, bottom-up."""
    colors = (1 << bits) if bits <= 8 else 0
    xor_row = ((w * bits + 31) // 32) * 4
    and_row = ((w + 31) // 32) * 4
    out = bytearray(struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bits, 0, 0, 0, 0, 0, 0))
    for r, g, b in (palette(bits) if colors else []):
        out += bytes((b, g, r, 0))
    for y in reversed(range(h)):
        row = bytearray(xor_row)
        for x in range(w):
            r, g, b, a = pixel(x, y, bits)
            if bits <= 8:
                index = (x + 2 * y) % (1 << bits)
                per = 8 // bits
                shift = (per - 1 - x % per) * bits
                row[x // per] |= index << shift
            elif bits == 24:
                row[x * 3:x * 3 + 3] = bytes((b, g, r))
            else:
                row[x * 4:x * 4 + 4] = bytes((b, g, r, a))
        out += row
    for y in reversed(range(h)):
        row = bytearray(and_row)
        for x in range(w):
            if bits != 32 and pixel(x, y, bits)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def png(w, h):
    im = Image.new('RGBA', (w, h))
    im.putdata([pixel(x, y, 32) for y in range(h) for x in range(w)])
    buf = io.BytesIO()
    im.save(buf, format='PNG')
    return buf.getvalue()


def write_icon(path, entries, kind=1, hotspot=(0, 0)):
    """entries: list of (w, h, bits) with bits 'png' for a PNG entry."""
    images = []
    for w, h, bits in entries:
        images.append(png(w, h) if bits == 'png' else dib(w, h, bits))
    out = bytearray(struct.pack('<HHH', 0, kind, len(entries)))
    offset = 6 + 16 * len(entries)
    for (w, h, bits), data in zip(entries, images):
        depth = 32 if bits == 'png' else bits
        count = (1 << depth) if depth < 8 else 0
        a, b = (1, depth) if kind == 1 else hotspot
        out += struct.pack('<BBBBHHII', w % 256, h % 256, count, 0, a, b, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


def main():
    folder = sys.argv[1]
    write_icon(folder + '/multi.ico', [(16, 16, 4), (32, 32, 8), (32, 32, 1), (48, 48, 24)])
    write_icon(folder + '/main.ico', [(32, 32, 32)])
    write_icon(folder + '/large.ico', [(256, 256, 'png'), (32, 32, 32)])
    write_icon(folder + '/small.ico', [(16, 16, 8)])
    write_icon(folder + '/arrow.cur', [(32, 32, 1)], kind=2, hotspot=(5, 9))
    Image.new('RGB', (8, 4), (10, 200, 30)).save(folder + '/green.bmp')


if __name__ == '__main__':
    main()
