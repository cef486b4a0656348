#!/usr/bin/python3
"""Writes small pictures with outside writers in the variants they offer, and beside each the
pixels an outside reader finds in it, for outside_reader_matrix_test.cpp.

    outside_variants.py FOLDER

Prints one line per cell, tab-separated:
    name  file  frame  width  height  reference.rgba  tolerance
The reference holds width x height x 4 bytes (red, green, blue, alpha), rows from the top.
A writer or reader that fails stops the script with its message: a missing checker is a fault.

The reader that judges each cell is the one that reads that variant right: ImageMagick for
most of them, tiff2rgba for what tiffcp writes, Pillow for what Pillow writes, and pydicom's
samples (shown as the program shows them) for DICOM.
"""

import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import numpy
from PIL import Image

CONVERT = "/usr/bin/convert"
FOLDER = sys.argv[1]
W, H = 12, 8


def path(name):
    return os.path.join(FOLDER, name)


# ImageMagick's worker threads only wait on one another over pictures this small, the more so
# beside the other tests.
ENV = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")


def run(*args):
    done = subprocess.run(list(args), capture_output=True, timeout=120, env=ENV)
    if done.returncode != 0:
        raise SystemExit("%s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
    return done.stdout


def base_pictures():
    """The sources every writer starts from: colour with graded alpha, the same opaque, grey
    with alpha, and a picture of two colours."""
    rgba = numpy.zeros((H, W, 4), numpy.uint8)
    for y in range(H):
        for x in range(W):
            rgba[y, x] = (x * 255 // (W - 1), y * 255 // (H - 1), (x * 37 + y * 91) % 256,
                          255 if x < W // 2 else (0 if y < 2 else 40 + y * 25))
    Image.fromarray(rgba, "RGBA").save(path("src_rgba.png"))
    opaque = rgba.copy()
    opaque[:, :, 3] = 255
    Image.fromarray(opaque, "RGBA").convert("RGB").save(path("src_rgb.png"))
    # ImageMagick's own reduction to a palette is slow; Pillow's is not.
    Image.fromarray(opaque, "RGBA").convert("RGB").quantize(16).save(path("src_palette.png"))
    grey = numpy.zeros((H, W, 2), numpy.uint8)
    grey[:, :, 0] = (numpy.arange(W)[None, :] * 21 + numpy.arange(H)[:, None] * 3) % 256
    grey[:, :, 1] = rgba[:, :, 3]
    Image.fromarray(grey, "LA").save(path("src_greya.png"))
    Image.fromarray(grey[:, :, 0], "L").save(path("src_grey.png"))
    mono = ((numpy.arange(W)[None, :] + numpy.arange(H)[:, None]) % 3 == 0) * 255
    Image.fromarray(mono.astype(numpy.uint8), "L").convert("1").save(path("src_mono.png"))
    deep = (numpy.arange(W)[None, :] * 5000 + numpy.arange(H)[:, None] * 700).astype(numpy.uint16)
    Image.fromarray(deep, "I;16").save(path("src_grey16.png"))
    # Sixteen bits per channel with alpha: ImageMagick keeps the depth it reads.
    run(CONVERT, path("src_rgba.png"), "-depth", "16", path("src_rgba16.png"))


def save_rgba(name, pixels):
    ref = path(name + ".rgba")
    with open(ref, "wb") as f:
        f.write(pixels)
    return ref


def magick_reference(name, file, frame):
    """Read in batches by magick_references; marks the cell."""
    return None


def in_batches(items, count):
    return [items[k::count] for k in range(count) if items[k::count]]


# ImageMagick takes a tenth of a second of processor time to start, which is more than most
# of these tiny pictures need: one process writes or reads many of them, each in parentheses
# that keep its settings to itself.
def convert_batch(groups):
    return run(CONVERT, "-respect-parentheses", *[a for g in groups for a in g], "xc:black", "null:")


def magick_references(cells):
    """(name, file, frame) -> (width, height, reference) of every cell ImageMagick judges."""
    def batch(part):
        groups = [("(", "%s[%d]" % (file, frame), "-depth", "8", "-write", "rgba:" + path(name + ".rgba"), "-format",
                   "%w %h\n", "-write", "info:-", "+delete", ")") for name, file, frame in part]
        sizes = convert_batch(groups).split()
        return [(c[0], (int(sizes[2 * i]), int(sizes[2 * i + 1]), path(c[0] + ".rgba"))) for i, c in enumerate(part)]

    with ThreadPoolExecutor(8) as pool:
        return dict(pair for part in pool.map(batch, in_batches(cells, 8)) for pair in part)


def pil_reference(name, file, frame):
    im = Image.open(file)
    im.seek(frame)
    if im.mode in ("I;16", "I;16B", "I"):
        # Pillow clips 16-bit grey to 255 when it converts; the high byte is the grey shown.
        a = numpy.asarray(im).astype(numpy.uint32) >> 8
        im = Image.fromarray(a.astype(numpy.uint8), "L")
    im = im.convert("RGBA")
    return im.width, im.height, save_rgba(name, im.tobytes())


def tiff2rgba_reference(name, file, frame):
    out = path(name + ".t2r.tif")
    run("/usr/bin/tiff2rgba", "-c", "none", file, out)
    im = Image.open(out).convert("RGBA")
    return im.width, im.height, save_rgba(name, im.tobytes())


def unpack_bits(b):
    out, i = bytearray(), 0
    while i < len(b):
        n = b[i]
        i += 1
        if n < 128:
            out += b[i:i + n + 1]
            i += n + 1
        elif n > 128:
            out += bytes([b[i]]) * (257 - n)
            i += 1
    return out


def psd_reference(name, file, frame):
    """The merged picture of an 8-bit grey or RGB Photoshop file as its bytes give it, with the
    channel after the colours as alpha where the layer count is negative. ImageMagick, which
    wrote the file, reads the alpha of its grey ones at places other than where it stored it,
    and Pillow opens no grey picture with alpha."""
    import struct
    d = open(file, "rb").read()
    channels, h, w, depth, mode = struct.unpack(">HIIHH", d[12:26])
    p = 26
    for section in range(3):
        length = struct.unpack(">I", d[p:p + 4])[0]
        if section == 2:
            layers = struct.unpack(">h", d[p + 8:p + 10])[0] if length >= 6 else 0
        p += 4 + length
    compression = struct.unpack(">H", d[p:p + 2])[0]
    p += 2
    rows = []
    if compression == 1:
        counts = struct.unpack(">%dH" % (channels * h), d[p:p + 2 * channels * h])
        p += 2 * channels * h
        for c in counts:
            rows.append(unpack_bits(d[p:p + c]))
            p += c
    else:
        rows = [d[p + i * w:p + (i + 1) * w] for i in range(channels * h)]
    colours = 3 if mode == 3 else 1
    out = bytearray()
    for y in range(h):
        for x in range(w):
            c = [rows[k * h + y][x] for k in range(colours)]
            a = rows[colours * h + y][x] if layers < 0 and channels > colours else 255
            out += bytes((c * 3)[:3] if colours == 1 else c) + bytes([a])
    return w, h, save_rgba(name, bytes(out))


def bit_field_reference(name, file, frame):
    """A 16-bit bit-field BMP, each field widened to 0..255 by its largest value. ImageMagick
    widens 4 and 1-bit fields by shifting them, so that its most opaque 4-bit alpha is 240 and a
    1-bit alpha of 1 is 128; Pillow opens neither layout."""
    import struct
    d = open(file, "rb").read()
    offset = struct.unpack("<I", d[10:14])[0]
    w, h = struct.unpack("<ii", d[18:26])
    masks = struct.unpack("<4I", d[54:70])
    stride = (w * 16 + 31) // 32 * 4
    out = bytearray()
    for y in range(abs(h)):
        row = offset + (abs(h) - 1 - y if h > 0 else y) * stride
        for x in range(w):
            v = struct.unpack("<H", d[row + 2 * x:row + 2 * x + 2])[0]
            px = []
            for m in masks:
                if m == 0:
                    px.append(255)
                    continue
                shift = (m & -m).bit_length() - 1
                top = m >> shift
                px.append(((v & m) >> shift) * 255 // top if top else 255)
            out += bytes(px)
    return w, h, save_rgba(name, bytes(out))


CELLS = []  # (name, file, frame, reference function, tolerance)


def cell(name, file, reader, tolerance=0, frame=0):
    CELLS.append((name, file, frame, reader, tolerance))


def magick(name, source, target, *options, reader=magick_reference, tolerance=0):
    """A file ImageMagick writes from one of the sources; it judges its own file unless told."""
    prefix, _, ext = target.rpartition(":")
    file = path(name + "." + ext)
    return ("im", ("(", path(source)) + options + ("-write", prefix + ":" + file if prefix else file, "+delete", ")"),
            lambda: cell(name, file, reader, tolerance))


def imagemagick_variants():
    jobs = []
    tif = lambda name, src, *opt, tol=0: jobs.append(magick(name, src, "tif", *opt, tolerance=tol))
    # Compressions of colour, grey and palette pictures.
    for comp in ("None", "LZW", "Zip", "RLE"):
        tif("tiff_rgb_" + comp, "src_rgb.png", "-compress", comp)
        tif("tiff_grey_" + comp, "src_grey.png", "-compress", comp)
        tif("tiff_palette_" + comp, "src_palette.png", "-type", "palette", "-compress", comp)
    tif("tiff_rgb_jpeg", "src_rgb.png", "-compress", "JPEG", "-quality", "95", tol=12)
    tif("tiff_grey_jpeg", "src_grey.png", "-compress", "JPEG", "-quality", "95", tol=12)
    # Depths of grey and colour.
    for depth in ("2", "4", "8", "16"):
        tif("tiff_grey_depth" + depth, "src_grey.png", "-depth", depth, tol=1)
    tif("tiff_rgb_depth16", "src_rgb.png", "-depth", "16", tol=1)
    tif("tiff_rgba_depth16", "src_rgba16.png", "-depth", "16", tol=1)
    # Photometric choices: grey stored white-is-zero, CMYK at 8 and 16 bits, planar layout.
    tif("tiff_miniswhite", "src_grey.png", "-define", "quantum:polarity=min-is-white")
    tif("tiff_cmyk8", "src_rgb.png", "-colorspace", "CMYK", tol=2)
    tif("tiff_cmyk16", "src_rgb.png", "-colorspace", "CMYK", "-depth", "16", tol=2)
    tif("tiff_rgb_planar", "src_rgb.png", "-interlace", "Plane")
    tif("tiff_rgba_planar", "src_rgba.png", "-interlace", "Plane", tol=1)
    # Extra samples: alpha unassociated (ImageMagick's default), associated, and grey with alpha.
    tif("tiff_rgba_unassociated", "src_rgba.png", tol=1)
    tif("tiff_rgba_associated", "src_rgba.png", "-define", "tiff:alpha=associated", tol=1)
    tif("tiff_greya", "src_greya.png", tol=1)

    # BMP: version 3 at 24 and 8 bits, version 5 at 24 and 32 bits, and the bit-fields at 16
    # and 32 bits with and without alpha.
    jobs.append(magick("bmp_v3_24", "src_rgb.png", "BMP3:bmp"))
    jobs.append(magick("bmp_v3_palette", "src_palette.png", "BMP3:bmp", "-type", "palette"))
    jobs.append(magick("bmp_v5_24", "src_rgb.png", "BMP:bmp"))
    jobs.append(magick("bmp_v5_32_alpha", "src_rgba.png", "BMP:bmp", tolerance=1))
    for subtype, src in (("RGB565", "src_rgb.png"), ("RGB555", "src_rgb.png"), ("ARGB1555", "src_rgba.png"),
                         ("ARGB4444", "src_rgba.png")):
        jobs.append(magick("bmp_fields16_" + subtype, src, "BMP:bmp", "-define", "bmp:subtype=" + subtype,
                           reader=bit_field_reference, tolerance=1))

    # Photoshop: colour and grey, with and without alpha (the merged picture's alpha). Where
    # alpha is partial the readers part: ImageMagick's writer stores the colours as they are,
    # its reader takes white out of them as out of Photoshop's merged picture, Pillow and we
    # keep them as stored. The pictures with alpha hold only clear and opaque pixels.
    jobs.append(magick("psd_rgb", "src_rgb.png", "PSD:psd"))
    jobs.append(magick("psd_rgba", "src_rgba.png", "PSD:psd", "-channel", "A", "-threshold", "50%", "+channel"))
    jobs.append(magick("psd_grey", "src_grey.png", "PSD:psd"))
    jobs.append(magick("psd_greya", "src_greya.png", "PSD:psd", "-channel", "A", "-threshold", "50%", "+channel",
                       reader=psd_reference))
    jobs.append(magick("psd_rgb_rle", "src_rgb.png", "PSD:psd", "-compress", "RLE"))

    # PCX, TGA, SGI.
    jobs.append(magick("pcx_rgb", "src_rgb.png", "PCX:pcx"))
    jobs.append(magick("pcx_palette", "src_palette.png", "PCX:pcx", "-type", "palette"))
    # Debian 12's ImageMagick writes a Targa's rows from the top while its header says they
    # start at the bottom, and reads them back the same way: Pillow follows the header, as we do.
    tga = dict(reader=pil_reference)
    jobs.append(magick("tga_rgb", "src_rgb.png", "TGA:tga", **tga))
    jobs.append(magick("tga_rgba", "src_rgba.png", "TGA:tga", **tga))
    jobs.append(magick("tga_rgb_rle", "src_rgb.png", "TGA:tga", "-compress", "RLE", **tga))
    jobs.append(magick("tga_palette", "src_palette.png", "TGA:tga", "-type", "palette", **tga))
    jobs.append(magick("tga_grey", "src_grey.png", "TGA:tga", "-type", "grayscale", **tga))
    jobs.append(magick("sgi_rgb", "src_rgb.png", "SGI:sgi"))
    jobs.append(magick("sgi_rgba", "src_rgba.png", "SGI:sgi"))
    jobs.append(magick("sgi_grey", "src_grey.png", "SGI:sgi"))
    jobs.append(magick("sgi_rgb16", "src_rgb.png", "SGI:sgi", "-depth", "16", tolerance=1))
    jobs.append(magick("sgi_rgb_rle", "src_rgb.png", "SGI:sgi", "-compress", "RLE"))

    # PNM at every depth, binary and plain text (PAM, which the program does not open, aside).
    for plain in (False, True):
        opt = ("-compress", "None") if plain else ()
        tag = "_plain" if plain else ""
        jobs.append(magick("pgm" + tag, "src_grey.png", "PGM:pgm", *opt))
        jobs.append(magick("pgm16" + tag, "src_grey16.png", "PGM:pgm", "-depth", "16", *opt, tolerance=1))
        jobs.append(magick("ppm" + tag, "src_rgb.png", "PPM:ppm", *opt))
        jobs.append(magick("ppm16" + tag, "src_rgba16.png", "PPM:ppm", "-depth", "16", *opt, tolerance=1))
    jobs.append(magick("pgm_depth4", "src_grey.png", "PGM:pgm", "-depth", "4", tolerance=1))
    return jobs


def pil_variants():
    rgba = Image.open(path("src_rgba.png"))
    Image.open(path("src_grey.png")).save(path("pil_grey.png"))
    cell("pil_grey_png", path("pil_grey.png"), pil_reference)
    rgba.convert("RGB").quantize(16).save(path("pil_palette.png"))
    cell("pil_palette_png", path("pil_palette.png"), pil_reference)
    rgba.save(path("pil_rgba.png"))
    cell("pil_rgba_png", path("pil_rgba.png"), pil_reference)
    Image.open(path("src_grey16.png")).save(path("pil_grey16.png"))
    cell("pil_grey16_png", path("pil_grey16.png"), pil_reference, tolerance=1)
    rgba.convert("RGB").quantize(16).save(path("pil_palette.bmp"))
    cell("pil_palette_bmp", path("pil_palette.bmp"), pil_reference)
    rgba.convert("L").save(path("pil_grey.tif"))
    cell("pil_grey_tif", path("pil_grey.tif"), pil_reference)
    # Bilevel pictures: ImageMagick takes a second of processor time to write one, however small.
    mono = Image.open(path("src_mono.png"))
    for comp in ("group4", "group3", "tiff_ccitt", "packbits", "tiff_lzw", "raw"):
        mono.save(path("pil_bilevel_%s.tif" % comp), compression=comp)
        cell("pil_bilevel_" + comp + "_tif", path("pil_bilevel_%s.tif" % comp), magick_reference)
    # Pillow's 1-bit PCX carries a header palette whose second colour is black, while its bits
    # are the picture's (1 is white). ImageMagick takes the palette and shows the picture
    # inverted; Pillow, like us, reads the bits as the picture that was saved.
    mono.save(path("pil_mono.pcx"))
    cell("pil_mono_pcx", path("pil_mono.pcx"), pil_reference)
    mono.save(path("pil_mono.pbm"))
    cell("pil_mono_pbm", path("pil_mono.pbm"), magick_reference)
    # The plain PBM, which no writer here makes from a bilevel picture quickly, written out.
    bits = numpy.asarray(mono.convert("L")) < 128
    with open(path("plain.pbm"), "w") as f:
        f.write("P1\n# plain\n%d %d\n" % (W, H) + "\n".join(" ".join("1" if b else "0" for b in row) for row in bits) + "\n")
    cell("plain_pbm", path("plain.pbm"), magick_reference)

    # An animation of three frames for each disposal: a full first frame, then small frames
    # over parts of it, so that what each disposal leaves shows in the next frame.
    for disposal in (0, 1, 2, 3):
        frames = []
        first = Image.new("P", (W, H), 1)
        first.putpalette([0, 0, 0, 200, 30, 30, 30, 200, 30, 30, 30, 200, 240, 240, 20] + [0] * 240 * 3)
        first.paste(3, (0, 0, W // 2, H // 2))
        frames.append(first)
        for k in (1, 2):
            f = first.copy()
            f.paste(2 + k, (0, 0, W, H))
            f.paste(1, (k, k, k + 4, k + 3))
            frames.append(f)
        name = "pil_gif_disposal%d" % disposal
        # Pillow keeps the small changed box of each frame and the disposal asked for.
        frames[0].save(path(name + ".gif"), save_all=True, append_images=frames[1:], disposal=disposal,
                       duration=10, optimize=False)
        for frame in range(3):
            cell("%s_frame%d" % (name, frame), path(name + ".gif"), magick_reference, frame=frame)


def tiffcp_variants():
    jobs = []
    base = path("tiffcp_base.tif")
    run(CONVERT, path("src_rgba.png"), "-compress", "None", base)
    mono = path("tiffcp_mono.tif")
    Image.open(path("src_mono.png")).save(mono)
    for layout, opts in (("strips", ("-r", "3")), ("tiles", ("-t", "-w", "16", "-l", "16"))):
        for comp in ("none", "lzw", "zip", "packbits", "jpeg"):
            name = "tiffcp_%s_%s" % (comp, layout)
            src = path("src_rgb.tif") if comp == "jpeg" else base
            # A JPEG strip holds whole blocks of 16 rows.
            rows = ("-r", "16") if comp == "jpeg" and layout == "strips" else opts
            jobs.append(("tiffcp", ("/usr/bin/tiffcp", "-c", comp) + rows + (src, path(name + ".tif")),
                         (lambda n=name, t=12 if comp == "jpeg" else 1: cell(n, path(n + ".tif"), tiff2rgba_reference, t))))
        for comp in ("g3", "g3:2d", "g4"):
            name = "tiffcp_%s_%s" % (comp.replace(":", ""), layout)
            jobs.append(("tiffcp", ("/usr/bin/tiffcp", "-c", comp) + opts + (mono, path(name + ".tif")),
                         (lambda n=name: cell(n, path(n + ".tif"), tiff2rgba_reference))))
    run(CONVERT, path("src_rgb.png"), "-compress", "None", path("src_rgb.tif"))
    return jobs


def eps_variants():
    """A plain EPS whose header defers its box to the trailer. Pillow cannot find such a box and
    ImageMagick's Ghostscript call crops to the header's, so the judge is Ghostscript told the
    trailer's box: a page of its size with the drawing moved by its corner."""
    name = "eps_box_atend"
    with open(path(name + ".eps"), "w") as f:
        f.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%EndComments\n"
                "1 0 0 setrgbcolor 100 200 10 8 rectfill 0 0 1 setrgbcolor 104 203 2 2 rectfill showpage\n"
                "%%Trailer\n%%BoundingBox: 100 200 112 208\n%%EOF\n")
    drawn = path(name + ".ppm")
    run("/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r72", "-sDEVICE=ppmraw", "-sOutputFile=" + drawn,
        "-g12x8", "-c", "-100 -200 translate /showpage {} def", "-f", path(name + ".eps"), "-c",
        "systemdict /showpage get exec")
    im = Image.open(drawn).convert("RGBA")
    ref = save_rgba(name, im.tobytes())
    CELLS.append((name, path(name + ".eps"), 0, lambda n, f, fr, r=ref, w=im.width, h=im.height: (w, h, r), 0))


def dicom_variants():
    import pydicom
    from pydicom.dataset import FileDataset, FileMetaDataset
    from pydicom.uid import ExplicitVRLittleEndian, generate_uid

    def write(name, array, bits, stored, signed, photometric):
        meta = FileMetaDataset()
        meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
        meta.MediaStorageSOPInstanceUID = generate_uid()
        meta.TransferSyntaxUID = ExplicitVRLittleEndian
        ds = FileDataset(path(name + ".dicom"), {}, file_meta=meta, preamble=b"\0" * 128)
        ds.SOPClassUID = meta.MediaStorageSOPClassUID
        ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
        ds.Modality = "OT"
        ds.Rows, ds.Columns = array.shape[:2]
        ds.SamplesPerPixel = 3 if photometric == "RGB" else 1
        if photometric == "RGB":
            ds.PlanarConfiguration = 0
        ds.PhotometricInterpretation = photometric
        ds.BitsAllocated, ds.BitsStored, ds.HighBit = bits, stored, stored - 1
        ds.PixelRepresentation = 1 if signed else 0
        ds.PixelData = array.tobytes()
        ds.save_as(path(name + ".dicom"), write_like_original=False)
        # The reference comes from pydicom reading the file back.
        samples = pydicom.dcmread(path(name + ".dicom")).pixel_array
        if photometric == "RGB":
            rgba = numpy.dstack([samples.astype(numpy.uint8), numpy.full(samples.shape[:2], 255, numpy.uint8)])
        else:
            s = samples.astype(numpy.int64)
            if bits == 8:
                # A byte is shown as it stands, signed or not (the reader's stretch is for
                # wide samples): pinned, as pydicom gives values, not a way to show them.
                grey = samples.astype(numpy.uint8)
            else:
                # Wide samples are stretched from their smallest to their largest value.
                lo, hi = s.min(), s.max()
                grey = ((s - lo) * 255 // (hi - lo)).astype(numpy.uint8)
            if photometric == "MONOCHROME1":
                grey = 255 - grey  # the smallest value shows white
            rgba = numpy.dstack([grey, grey, grey, numpy.full(grey.shape, 255, numpy.uint8)])
        ref = save_rgba(name, rgba.astype(numpy.uint8).tobytes())
        CELLS.append((name, path(name + ".dicom"), 0, lambda n, f, fr, r=ref, w=array.shape[1], h=array.shape[0]:
                      (w, h, r), 1 if bits > 8 else 0))

    ramp = numpy.arange(W)[None, :] * 7 + numpy.arange(H)[:, None] * 13
    write("dicom_u8_mono2", (ramp * 2).astype(numpy.uint8), 8, 8, False, "MONOCHROME2")
    write("dicom_u8_mono1", (ramp * 2).astype(numpy.uint8), 8, 8, False, "MONOCHROME1")
    write("dicom_s8_mono2", (ramp - 100).astype(numpy.int8), 8, 8, True, "MONOCHROME2")
    write("dicom_u12_mono2", (ramp * 20 + 100).astype(numpy.uint16), 16, 12, False, "MONOCHROME2")
    write("dicom_s12_mono2", (ramp * 20 - 1500).astype(numpy.int16), 16, 12, True, "MONOCHROME2")
    write("dicom_s16_mono2", (ramp * 200 - 20000).astype(numpy.int16), 16, 16, True, "MONOCHROME2")
    # Unsigned samples on both sides of 32768: read as signed, the bright half turns dark.
    write("dicom_u16_mono2", (ramp * 150 + 30000).astype(numpy.uint16), 16, 16, False, "MONOCHROME2")
    write("dicom_u16_mono1", (ramp * 150 + 30000).astype(numpy.uint16), 16, 16, False, "MONOCHROME1")
    write("dicom_s16_mono1", (ramp * 200 - 20000).astype(numpy.int16), 16, 16, True, "MONOCHROME1")
    rgb = numpy.asarray(Image.open(path("src_rgb.png")))
    write("dicom_rgb8", numpy.ascontiguousarray(rgb), 8, 8, False, "RGB")


def main():
    base_pictures()
    magick_jobs = imagemagick_variants()
    other_jobs = tiffcp_variants()
    with ThreadPoolExecutor(8) as pool:
        work = [pool.submit(convert_batch, [job[1] for job in part]) for part in in_batches(magick_jobs, 6)]
        work += [pool.submit(run, *job[1]) for job in other_jobs]
        for w in work:
            w.result()
    for job in magick_jobs + other_jobs:
        job[2]()
    pil_variants()
    eps_variants()
    dicom_variants()

    by_magick = magick_references([c[:3] for c in CELLS if c[3] is magick_reference])

    def reference(c):
        name, file, frame, reader, tolerance = c
        w, h, ref = by_magick[name] if reader is magick_reference else reader(name, file, frame)
        return "%s\t%s\t%d\t%d\t%d\t%s\t%d" % (name, file, frame, w, h, ref, tolerance)

    with ThreadPoolExecutor(8) as pool:
        lines = list(pool.map(reference, CELLS))
    print("\n".join(lines))


main()
