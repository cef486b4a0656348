#pragma once
// Pillow's reading (/usr/bin/python3) of the icon images a writer put into a file, for the tests
// of pixels under the AND mask. Pillow shows the XOR colour under a set mask bit with alpha 0:
// white for a pixel that inverts the screen, black for a transparent one.

#include <string>

#include "tests/support/test_support.h"

// Prints, for every icon image in the file (every size of an icon file), the RGBA of the points
// given as its third argument (Python pairs "(x, y), ..."), one line an image.
inline const char* const kIconImageProbe = R"(
import ast, glob, io, os, struct, subprocess, sys
from PIL import Image
path, kind, points = sys.argv[1], sys.argv[2], ast.literal_eval('[' + sys.argv[3] + ']')
blobs = []
if kind in ('ico', 'cur'):
    blobs.append(open(path, 'rb').read())
elif kind == 'ani':
    data = open(path, 'rb').read()
    assert data[:4] == b'RIFF' and data[8:12] == b'ACON'
    def walk(at, end):
        while at + 8 <= end:
            cid, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
            if cid == b'LIST':
                walk(at + 12, at + 8 + size)
            elif cid == b'icon':
                blobs.append(data[at + 8:at + 8 + size])
            at += 8 + size + (size & 1)
    walk(12, len(data))
else:
    out = os.path.dirname(path) + '/extracted'
    os.makedirs(out, exist_ok=True)
    subprocess.check_call(['wrestool', '-x', '--type=14', '-o', out, path])
    blobs += [open(f, 'rb').read() for f in sorted(glob.glob(out + '/*'))]
for blob in blobs:
    blob = blob[:2] + struct.pack('<H', 1) + blob[4:]  # Pillow reads cursors as icons
    ico = Image.open(io.BytesIO(blob))
    for size in sorted(ico.info.get('sizes', {ico.size})):
        ico.size = size
        im = ico.convert('RGBA')
        print(' '.join('%d,%d,%d,%d' % im.getpixel(p) for p in points))
)";

// Runs the probe (written into dir) on file: kind "ico" or "cur" reads the file itself, "ani"
// the frames of an animated cursor (a walk of its RIFF chunks), "icl" the icons wrestool takes
// out of a library. out gets all the probe printed; returns its exit code.
inline int ProbeIconImages(const TempDir& dir, const std::string& file, const std::string& kind,
                           const std::string& points, std::string* out) {
  const std::string probe = dir.File("probe.py");
  WriteText(probe, kIconImageProbe);
  return RunCommand(QuotedCommand("/usr/bin/python3", {probe, file, kind, points}) + " 2>&1", out);
}
