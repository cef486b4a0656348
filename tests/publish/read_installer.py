"""An independent reader of the installer files the compiler writes (struct and zlib only).

Usage: read_installer.py FOLDER BASE
Prints one JSON object: the loader table, the messages, the record counts, and per file
location its sizes and whether its bytes inflate to the recorded size and Adler-32.
"""
import json
import os
import struct
import sys
import zlib


def crc(b):
    return zlib.crc32(b) & 0xFFFFFFFF


def block(data, pos):
    hcrc, packed, size = struct.unpack_from('<IiI', data, pos)
    assert hcrc == crc(data[pos + 4:pos + 12]), 'header crc'
    pos += 12
    payload_len = size if packed == -1 else packed
    payload = b''
    while len(payload) < payload_len:
        part = min(4096, payload_len - len(payload))
        (ccrc,) = struct.unpack_from('<I', data, pos)
        chunk = data[pos + 4:pos + 4 + part]
        assert ccrc == crc(chunk), 'chunk crc'
        payload += chunk
        pos += 4 + part
    if packed != -1:
        payload = zlib.decompress(payload)
    assert len(payload) == size, 'block size'
    return payload, pos, packed == -1


def messages(data, pos):
    p, pos, _ = block(data, pos)
    assert p[:12] == b'm1.2.0-----\x1a'
    count, total, inv, align, ladler, tadler = struct.unpack_from('<6I', p, 12)
    assert count == 145 and inv == (~total & 0xFFFFFFFF) and total == len(p) and align == 2
    table = p[36:36 + 290]
    assert zlib.adler32(table) == ladler
    at = 36 + 290 + 2
    texts, a = [], 1
    for i in range(count):
        (n,) = struct.unpack_from('<H', table, 2 * i)
        raw = p[at:at + n]
        text = raw.split(b'\0', 1)[0]
        a = zlib.adler32(text + b'\0', a)
        texts.append(text.decode('latin-1'))
        at += n
    assert a == tadler, 'texts adler'
    return texts, pos


def setup_data(data, pos):
    assert data[pos:pos + 12] == b'i1.2.10--32\x1a'
    main, pos, _ = block(data, pos + 12)
    (count,) = struct.unpack_from('<I', main, 0)
    hdr = main[4:4 + count]
    q = 0
    texts = []
    for _ in range(7):
        (n,) = struct.unpack_from('<I', hdr, q)
        texts.append(hdr[q + 4:q + 4 + n].decode('latin-1'))
        q += 4 + n
    fixed = struct.unpack_from('<20I', hdr, q)
    assert len(hdr) == q + 80
    locs_raw, pos2, stored = block(data, pos)
    locs = [struct.unpack_from('<6IQ2IB', locs_raw, i) for i in range(0, len(locs_raw), 41)]
    assert len(locs) == fixed[2]
    return {'texts': texts, 'counts': list(fixed[:10]), 'options': fixed[19], 'locations': locs,
            'locations_stored': stored}, pos2


def file_bytes(data, loc_offset, comp):
    assert data[loc_offset:loc_offset + 4] == b'zlb\x1a'
    return zlib.decompress(data[loc_offset + 4:loc_offset + 4 + comp])


def main():
    folder, base = sys.argv[1], sys.argv[2]
    exe = open(os.path.join(folder, base + '.exe'), 'rb').read()
    out = {'size': len(exe)}
    if exe[-44:-36] == b'rDlPtS02':
        t = struct.unpack_from('<9I', exe, len(exe) - 36)
        assert t[0] == 0x78566587 and t[1] == len(exe)
        out['table'] = list(t[1:])
        out['pointer'] = list(struct.unpack_from('<4sII', exe, 48)[1:]) if exe[48:52] == b'Vorl' else None
        setup = zlib.decompress(exe[t[2]:t[2] + t[3]])
        assert len(setup) == t[4] and zlib.adler32(setup) == t[5]
        out['setup_program'] = len(setup)
        texts, pos = messages(exe, t[6])
        assert pos == t[7]
        sd, pos = setup_data(exe, t[7])
        assert pos == len(exe) - 44
        data_at = t[8]
    else:
        texts, _ = messages(open(os.path.join(folder, 'SETUP.MSG'), 'rb').read(), 0)
        sd, _ = setup_data(open(os.path.join(folder, 'SETUP.0'), 'rb').read(), 0)
        data_at = None
    out['messages'] = len(texts)
    out['first_message'] = texts[0]
    out['counts'] = sd['counts']
    out['options'] = sd['options']
    out['app'] = sd['texts'][0]
    out['locations_stored'] = sd['locations_stored']
    disks = {}
    files = []
    for first, last, start, size, comp, adler, date, ms, ls, state in sd['locations']:
        if data_at:
            b = file_bytes(exe, data_at + start, comp)
        elif first == 1 and last == 1 and os.path.exists(os.path.join(folder, base + '.1')) and \
                not os.path.exists(os.path.join(folder, base + '.2')):
            b = file_bytes(open(os.path.join(folder, base + '.1'), 'rb').read(), start, comp)
        else:
            raw = b''
            for d in range(first, last + 1):
                disk = open(os.path.join(folder, '%s.%d' % (base, d)), 'rb').read()
                assert disk[:8] == b'idska32\x1a'
                assert struct.unpack_from('<I', disk, 8)[0] == len(disk)
                disks[d] = len(disk)
                raw += disk[start if d == first else 12:]
                if len(raw) >= comp + 4:
                    break
            b = file_bytes(raw, 0, comp)
        assert len(b) == size and zlib.adler32(b) == adler
        files.append({'first': first, 'last': last, 'start': start, 'size': size, 'state': state,
                      'version': [ms, ls]})
    out['files'] = files
    out['disks'] = [disks[d] for d in sorted(disks)]
    print(json.dumps(out))


main()
