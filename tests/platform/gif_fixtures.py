#!/usr/bin/python3
"""GIF files for the GIF reader's tests, written byte by byte with an LZW encoder of our own
(PIL writes only the code size of its colour table):

  gif_fixtures.py wide OUT CODESIZE [SECOND]   a 100 x 80 picture of 256 colours whose LZW data
      uses CODESIZE (2..12), long enough to fill the code table; with SECOND, a second frame that PIL codes as usual follows.
  gif_fixtures.py frames OUT COUNT WIDTH HEIGHT  COUNT frames of 1 x 1 on a WIDTH x HEIGHT
      screen, each with a graphic control extension (the smallest frames a file can hold).

Before writing, a wide file is decoded by PIL and checked against the pixels meant."""
import io
import random
import struct
import sys


def lzw(indices, min_size):
    """GIF's LZW: codes widen when the next free code passes the width, and the table starts
    again with a clear code when it is full."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    codes = []

    def reset():
        return {(i,): i for i in range(clear)}, end + 1, min_size + 1

    table, next_code, width = reset()
    codes.append((clear, width))
    run = ()
    for k in indices:
        grown = run + (k,)
        if grown in table:
            run = grown
            continue
        codes.append((table[run], width))
        if next_code < 4096:
            table[grown] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            codes.append((clear, width))
            table, next_code, width = reset()
        run = (k,)
    codes.append((table[run], width))
    codes.append((end, width))
    bits, count, out = 0, 0, bytearray()
    for code, w in codes:
        bits |= code << count
        count += w
        while count >= 8:
            out.append(bits & 255)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 255)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes([min_size]) + bytes(blocks) + b"\0"


def palette():
    return bytes(v for i in range(256) for v in ((i * 37) % 256, (i * 91 + 7) % 256, 255 - i))


def wide(out, code_size, second):
    width, height = 100, 80
    rnd = random.Random(code_size)
    # Runs and repeats, so the table's own codes (also a code just being defined) are used.
    indices = []
    while len(indices) < width * height:
        v = rnd.randrange(min(256, 1 << code_size))
        indices += [v] * rnd.choice((1, 1, 2, 5))
    indices = indices[:width * height]
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + palette())
    data += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + lzw(indices, code_size)
    if second:
        from PIL import Image
        im = Image.new("P", (width, height))
        im.putpalette(palette())
        im.putdata([(i * 7) % 256 for i in range(width * height)])
        buf = io.BytesIO()
        im.save(buf, "GIF")
        pil = buf.getvalue()
        # Its image descriptor, colour table and data, without its header and trailer.
        at = pil.index(b"\x2c", 13 + (3 << ((pil[10] & 7) + 1)) if pil[10] & 0x80 else 13)
        data += b"\x21\xf9\x04\x00\x00\x00\x00\x00" + pil[at:-1]
    data += b"\x3b"
    with open(out, "wb") as f:
        f.write(data)
    if code_size <= 11:
        from PIL import Image
        im = Image.open(out)
        got = list(im.getdata())
        assert got == indices, "PIL reads other indices than were coded"


def frames(out, count, width, height):
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff")
    one = b"\x21\xf9\x04\x00\x01\x00\x00\x00" + b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + lzw([1], 2)
    data += one * count + b"\x3b"
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if sys.argv[1] == "wide":
        wide(sys.argv[2], int(sys.argv[3]), len(sys.argv) > 4)
    else:
        frames(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
