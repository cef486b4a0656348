#!/usr/bin/python3
"""Writes the fuzz seeds of small files that claim pictures at the size cap: the shapes of
tests/formats/hostile_files_test.cpp, at sides that keep each fuzz run quick where the target
decodes what it is given; and damaged files the readers refuse (a DICOM picture without a
size, a date-book line of other characters). Run from the repository's root: scripts/make_hostile_seeds.py"""

import struct
import zlib
from pathlib import Path

SEEDS = Path("fuzz/seeds")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def zero_png(side):
    """RGBA pixel data that really inflates to side x side transparent pixels."""
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    rows = bytes(side * 4 + 1) * side
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(rows, 9)) +
            png_chunk(b"IEND", b""))


def repeated_lines_gem(side):
    """Two planes of solid runs, each line repeated 255 times."""
    out = struct.pack(">8H", 1, 8, 2, 1, 85, 85, side, side)
    line_bytes = (side + 7) // 8
    for _ in range(0, side, 255):
        out += b"\x00\x00\xff\xff"
        for plane in (0x80, 0):
            left = line_bytes
            while left > 0:
                out += bytes([plane | min(left, 127)])
                left -= 127
    return out


def shared_run_sgi(side):
    """Run-length RGBA whose row tables name one run for every row of every channel."""
    header = struct.pack(">HBBHHHH", 474, 1, 1, 3, side, side, 4).ljust(512, b"\0")
    run = b""
    left = side
    while left > 0:
        run += bytes([min(left, 127), 200])
        left -= 127
    rows = side * 4
    at = 512 + 8 * rows
    return header + struct.pack(">%dI" % rows, *[at] * rows) + struct.pack(">%dI" % rows, *[len(run)] * rows) + run


def box_eps(box):
    return ("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + box +
            "\n0 0 moveto 9 9 lineto stroke showpage\n").encode()


def huge_page_wpg():
    """WPG 1: a start record naming a page of 65535 x 65535 units, then the end record."""
    return bytes([0xFF, 0x57, 0x50, 0x43, 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0,
                  0x0F, 6, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0])


def riff_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def empty_rle8_clip(side, frames):
    """RLE8 frames of side x side, each only its end-of-picture code, with an index."""
    avih = struct.pack("<14I", 100000, 0, 0, 0x10, frames, 0, 1, 0, side, side, 0, 0, 0, 0)
    strh = b"vidsmrle" + struct.pack("<IIIIIIIIIIhhhh", 0, 0, 0, 1, 10, 0, frames, 0, 0xFFFFFFFF, 0, 0, 0, side, side)
    palette = b"".join(struct.pack("<I", i * 0x010101) for i in range(256))
    strf = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, 0, 0, 0, 256, 0) + palette
    strl = b"strl" + riff_chunk(b"strh", strh) + riff_chunk(b"strf", strf)
    hdrl = b"hdrl" + riff_chunk(b"avih", avih) + riff_chunk(b"LIST", strl)
    movi = b"movi"
    idx1 = b""
    for _ in range(frames):
        idx1 += b"00dc" + struct.pack("<III", 0x10, len(movi), 2)
        movi += riff_chunk(b"00dc", b"\x00\x01")
    body = b"AVI " + riff_chunk(b"LIST", hdrl) + riff_chunk(b"LIST", movi) + riff_chunk(b"idx1", idx1)
    return riff_chunk(b"RIFF", body)


def dicom_elements(elements, pixels):
    """An implicit little-endian element list, as ACR-NEMA files hold it, ending in the pixel
    data; padded past the size below which no scanner format is read."""
    out = b""
    for group, element, value in elements:
        if isinstance(value, int):
            value = struct.pack("<H", value)
        out += struct.pack("<HHI", group, element, len(value)) + value
    out += struct.pack("<HHI", 0x7FE0, 0x0010, len(pixels)) + pixels
    return out + bytes(400)


def ybr422_claiming(side):
    """8-bit YBR_FULL_422 colour claiming side x side pixels with 8 bytes of them."""
    return dicom_elements([(0x0008, 0x0060, b"OT"), (0x0028, 0x0002, 3), (0x0028, 0x0004, b"YBR_FULL_422"),
                           (0x0028, 0x0010, side), (0x0028, 0x0011, side), (0x0028, 0x0100, 8),
                           (0x0028, 0x0101, 8)], bytes(range(8)))


def sizeless_dicom():
    """Pixel data without rows and columns."""
    return dicom_elements([(0x0008, 0x0060, b"OT"), (0x0028, 0x0100, 8), (0x0028, 0x0101, 8)], bytes(16))


def main():
    seeds = {
        "fuzz_imageio_png/zeros_2048.png": zero_png(2048),
        "fuzz_imageio_gem/repeated_lines_2048.img": repeated_lines_gem(2048),
        "fuzz_imageio_sgi/one_run_1024.sgi": shared_run_sgi(1024),
        "fuzz_eps_header/box_8000.eps": box_eps("8000 8000"),
        "fuzz_eps_header/box_1e308.eps": box_eps("1e308 1e308"),
        "fuzz_wpg/page_65535.wpg": huge_page_wpg(),
        "fuzz_avi_reader/rle8_70_frames_1000.avi": empty_rle8_clip(1000, 70),
        "fuzz_medical_header/ybr422_claiming_4096.dcm": ybr422_claiming(4096),
        "fuzz_medical_header/no_rows_or_columns.dcm": sizeless_dicom(),
        "fuzz_palm_icon/not_hex.txt": b"icon=ZZZQ\r\n",
    }
    for name, data in seeds.items():
        (SEEDS / name).write_bytes(data)
        print(name, len(data))


if __name__ == "__main__":
    main()
