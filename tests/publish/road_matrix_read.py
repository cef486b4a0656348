#!/usr/bin/python3
# The outside reading of the road matrix: one run writes the picture fixtures with Pillow and
# reads back every file the roads wrote, as JSON. For each file, Pillow's RGBA decoding of every
# image; for icons, cursors, animated cursors and libraries also a parse of the bytes of each
# image (colour table, XOR colours, AND bits, 32-bit alpha, a cursor's hot spot), independent of
# Pillow's and the program's readers.
#
#   road_matrix_read.py REQUEST.json ANSWER.json
#   REQUEST: {"write": [{"file", "w", "h", "rgba"}], "read": [{"file", "kind"}]}
#   kind: ico, cur, ani, icl (icons in a library, taken out by wrestool), picture (its first
#   image) or frames (every image of an animation as Pillow composes it).
import glob, io, json, os, struct, subprocess, sys
from PIL import Image


def own_parse(blob, entry):
    """One image of an icon resource: the bitmap's own colours and mask, top row first."""
    if blob[:8] == b'\x89PNG\r\n\x1a\n':
        return {'png': True}
    size, w, h2, planes, bpp = struct.unpack_from('<IiiHH', blob, 0)
    h = h2 // 2
    used = struct.unpack_from('<I', blob, 32)[0]
    at = size
    table = []
    if bpp <= 8:
        entries = used or (1 << bpp)
        for i in range(entries):
            b, g, r, _ = blob[at + 4 * i:at + 4 * i + 4]
            table.append((r, g, b))
        at += 4 * entries
    xor_row = (w * bpp + 31) // 32 * 4
    and_row = (w + 31) // 32 * 4
    xor_start, and_start = at, at + xor_row * h
    if and_start + and_row * h > len(blob):
        raise ValueError('image data cut short')
    rgb, alpha, mask = bytearray(), bytearray(), []
    for y in range(h):
        row = xor_start + (h - 1 - y) * xor_row
        mrow = and_start + (h - 1 - y) * and_row
        for x in range(w):
            a = 255
            if bpp == 32:
                b, g, r, a = blob[row + 4 * x:row + 4 * x + 4]
            elif bpp == 24:
                b, g, r = blob[row + 3 * x:row + 3 * x + 3]
            else:
                bit = x * bpp
                v = blob[row + bit // 8]
                v = (v >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1)
                r, g, b = table[v]
            rgb += bytes((r, g, b))
            alpha.append(a)
            mask.append('1' if blob[mrow + x // 8] & (0x80 >> (x % 8)) else '0')
    return {'w': w, 'h': h, 'bpp': bpp, 'table': len(table), 'black': (0, 0, 0) in table, 'xor': rgb.hex(), 'alpha': alpha.hex(),
            'and': ''.join(mask), 'hot': [entry[4], entry[5]]}


def icon_file(data):
    """Every image of an .ico or .cur: Pillow's RGBA and the own parse, in directory order."""
    _, kind, count = struct.unpack_from('<HHH', data, 0)
    images, owns = [], []
    # Pillow reads cursors as icons whose directory gives planes and bit count where a cursor
    # keeps its hot spot.
    as_icon = bytearray(data[:2] + struct.pack('<H', 1) + data[4:])
    for i in range(count):
        e = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        blob = data[e[7]:e[7] + e[6]]
        owns.append((e, own_parse(blob, e)))
        if kind == 2 and 'bpp' in owns[-1][1]:
            struct.pack_into('<HH', as_icon, 6 + 16 * i + 4, 1, owns[-1][1]['bpp'])
    for i, (e, own) in enumerate(owns):
        # Each image is given to Pillow as an icon file of its own: of several images of one
        # size (an animation's frames) Pillow would show only one.
        entry = bytearray(as_icon[6 + 16 * i:22 + 16 * i])
        struct.pack_into('<I', entry, 12, 22)
        pil = Image.open(io.BytesIO(b'\0\0\1\0\1\0' + bytes(entry) + data[e[7]:e[7] + e[6]]))
        w = own.get('w') or (e[0] or 256)
        h = own.get('h') or (e[1] or 256)
        pil.size = (w, h)
        rgba = pil.convert('RGBA')
        own['kind'] = kind
        images.append({'w': rgba.size[0], 'h': rgba.size[1], 'rgba': rgba.tobytes().hex(), 'own': own})
    return images


def riff_icons(data):
    assert data[:4] == b'RIFF' and data[8:12] == b'ACON', 'not an animated cursor'
    blobs = []

    def walk(at, end):
        while at + 8 <= end:
            cid, size = data[at:at + 4], struct.unpack_from('<I', data, at + 4)[0]
            if cid == b'LIST':
                walk(at + 12, at + 8 + size)
            elif cid == b'icon':
                blobs.append(data[at + 8:at + 8 + size])
            at += 8 + size + (size & 1)
    walk(12, len(data))
    return blobs


def picture(path):
    im = Image.open(path)
    info = {'format': im.format, 'mode': im.mode, 'frames': getattr(im, 'n_frames', 1)}
    if im.mode == 'P':
        info['table'] = len(im.getpalette() or []) // 3
        info['transparency'] = im.info.get('transparency', -1) if isinstance(im.info.get('transparency', -1), int) else -2
    rgba = im.convert('RGBA')
    info['images'] = [{'w': rgba.size[0], 'h': rgba.size[1], 'rgba': rgba.tobytes().hex()}]
    return info


def read(item):
    path, kind = item['file'], item['kind']
    if kind in ('ico', 'cur'):
        return {'images': icon_file(open(path, 'rb').read())}
    if kind == 'ani':
        images = []
        for blob in riff_icons(open(path, 'rb').read()):
            images += icon_file(blob)
        return {'images': images}
    if kind == 'icl':
        out = path + '.icons'
        os.makedirs(out, exist_ok=True)
        subprocess.check_call(['wrestool', '-x', '--type=14', '-o', out, path])
        images = []
        for f in sorted(glob.glob(out + '/*')):
            images += icon_file(open(f, 'rb').read())
        return {'images': images}
    if kind == 'frames':
        im = Image.open(path)
        images = []
        for i in range(getattr(im, 'n_frames', 1)):
            im.seek(i)
            rgba = im.convert('RGBA')
            images.append({'w': rgba.size[0], 'h': rgba.size[1], 'rgba': rgba.tobytes().hex()})
        return {'format': im.format, 'images': images}
    return picture(path)


def main():
    request = json.load(open(sys.argv[1]))
    for w in request.get('write', []):
        raw = open(w['rgba'], 'rb').read()
        im = Image.frombytes('RGBA', (w['w'], w['h']), raw)
        if w['file'].endswith('.8bit.png'):  # a palette picture of the colours as they are
            colours = list(dict.fromkeys(im.convert('RGB').getdata()))
            assert len(colours) <= 256
            p = Image.new('P', im.size)
            p.putpalette([v for c in colours for v in c])
            index = {c: i for i, c in enumerate(colours)}
            p.putdata([index[c] for c in im.convert('RGB').getdata()])
            im = p
        im.save(w['file'])
    answer = {}
    for item in request.get('read', []):
        try:
            answer[item['file']] = read(item)
        except Exception as e:  # the cell reports it; the other files are still read
            answer[item['file']] = {'error': '%s: %s' % (type(e).__name__, e)}
    json.dump(answer, open(sys.argv[2], 'w'))


main()
