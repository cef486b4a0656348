"""Walks an animated cursor with struct alone, as an independent RIFF reader for the tests.

usage: ani_walk.py FILE
Checks the RIFF size, the form type, every chunk length (odd ones padded) and that each
frame is a one-image cursor whose size fits its chunk; prints what it found:
  anih <frames> <steps> <rate> <flags>
  rate <values...>      seq <values...>
  title <text>          author <text>
  frame <i> <width> <height> <bit count> <hot x> <hot y>
Exits with status 1 and a message on the first problem.
"""
import struct
import sys


def fail(message):
    print("error:", message)
    sys.exit(1)


def chunks(data, start, end):
    pos = start
    while pos < end:
        if end - pos < 8:
            fail(f"stray bytes at {pos}")
        cid, size = struct.unpack_from("<4sI", data, pos)
        body = pos + 8
        if body + size > end:
            fail(f"chunk {cid!r} at {pos} runs past its parent")
        yield cid, body, size
        pos = body + size + (size & 1)
    if pos != end:
        fail("chunks do not end with their parent")


def text(data, body, size):
    raw = data[body:body + size]
    return raw.split(b"\0", 1)[0].decode("latin-1")


def frame(data, index, body, size):
    reserved, kind, count = struct.unpack_from("<HHH", data, body)
    if reserved != 0 or kind != 2 or count != 1:
        fail(f"frame {index} is not a one-image cursor")
    w, h, colors, _, hx, hy, length, offset = struct.unpack_from("<BBBBHHII", data, body + 6)
    if offset + length > size:
        fail(f"frame {index} image runs past its chunk")
    header, width, height2, planes, bits = struct.unpack_from("<IiiHH", data, body + offset)
    if header != 40 or width != (w or 256) or height2 != 2 * (h or 256):
        fail(f"frame {index} bitmap header does not match its directory")
    print("frame", index, width, height2 // 2, bits, hx, hy)


def main():
    data = open(sys.argv[1], "rb").read()
    riff, size, form = struct.unpack_from("<4sI4s", data, 0)
    if riff != b"RIFF" or form != b"ACON":
        fail("not a RIFF ACON file")
    if size != len(data) - 8:
        fail(f"RIFF size {size} but file length {len(data)}")
    frames = 0
    for cid, body, length in chunks(data, 12, len(data)):
        if cid == b"anih":
            values = struct.unpack_from("<9I", data, body)
            if length != 36 or values[0] != 36:
                fail("bad anih size")
            print("anih", values[1], values[2], values[7], values[8])
        elif cid in (b"rate", b"seq "):
            values = struct.unpack_from(f"<{length // 4}I", data, body)
            print(cid.decode().strip(), *values)
        elif cid == b"LIST":
            kind = data[body:body + 4]
            for sub, sbody, slength in chunks(data, body + 4, body + length):
                if kind == b"INFO" and sub == b"INAM":
                    print("title", text(data, sbody, slength))
                elif kind == b"INFO" and sub == b"IART":
                    print("author", text(data, sbody, slength))
                elif kind == b"fram" and sub == b"icon":
                    frame(data, frames, sbody, slength)
                    frames += 1
    print("frames", frames)


if __name__ == "__main__":
    main()
