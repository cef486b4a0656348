#!/usr/bin/python3
"""Lists the icon groups and icon images of a PE file with pefile, for comparison with the
program's own reader.

Output lines:
  G <file offset> <size>        one per group-icon resource, in stored order
  E <width> <height> <bits> <bytes> <id>   one per entry of the group above
  I <id> <file offset> <size>   one per icon image resource (first language)
"""
import struct
import sys

import pefile

pe = pefile.PE(sys.argv[1])


def first_data(entry):
    lang = entry.directory.entries[0]
    return pe.get_offset_from_rva(lang.data.struct.OffsetToData), lang.data.struct.Size


for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    if t.id == 14:
        for e in t.directory.entries:
            off, size = first_data(e)
            print('G', off, size)
            data = pe.__data__[off:off + size]
            count = struct.unpack_from('<H', data, 4)[0]
            for k in range(count):
                w, h, _c, _r, _p, bits, nbytes, ident = struct.unpack_from('<BBBBHHIH', data, 6 + 14 * k)
                print('E', w, h, bits, nbytes, ident)
for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    if t.id == 3:
        for e in t.directory.entries:
            off, size = first_data(e)
            print('I', e.id, off, size)
