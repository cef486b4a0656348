"""Decodes an icon or cursor with Pillow, as an independent reader for the codec tests.

usage: pil_icon_dump.py FILE PREFIX
Writes every image, in the order of the file's directory, as raw RGBA to PREFIX<i>.rgba and
prints "i width height" for each. A cursor is decoded by the icon reader (Pillow's cursor
reader gives only the first image); it is also opened once through the cursor reader.
"""
import io
import struct
import sys

from PIL import IcoImagePlugin, Image


def main():
    path, prefix = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind == 2:
        Image.open(path).load()  # the cursor reader accepts it
        # Seen as an icon: a cursor's entry holds the hot spot where an icon's holds planes and
        # bit count, which Pillow's icon reader needs; take them from each image's header.
        data = bytearray(data)
        struct.pack_into("<H", data, 2, 1)
        for i in range(count):
            offset = struct.unpack_from("<I", data, 6 + 16 * i + 12)[0]
            bits = 32 if data[offset:offset + 4] == b"\x89PNG" else struct.unpack_from("<H", data, offset + 14)[0]
            struct.pack_into("<HH", data, 6 + 16 * i + 4, 1, bits)
        data = bytes(data)
    ico = IcoImagePlugin.IcoFile(io.BytesIO(data))
    by_offset = {entry["offset"]: index for index, entry in enumerate(ico.entry)}
    for i in range(count):
        offset = struct.unpack_from("<I", data, 6 + 16 * i + 12)[0]
        im = ico.frame(by_offset[offset]).convert("RGBA")
        with open(f"{prefix}{i}.rgba", "wb") as out:
            out.write(im.tobytes())
        print(i, im.size[0], im.size[1])


if __name__ == "__main__":
    main()
