// Pixels that invert the screen (mask bit set over white) in a one-image icon survive every
// road that writes one image: tess-roundtrip to an icon, a cursor, an animated cursor and an
// icon library. Pillow decodes each image found in the result (wrestool takes the library's
// icon out, a RIFF walk the animation's frames): an inverting pixel is white with alpha 0,
// which tells it from a transparent one (black, alpha 0) and from opaque white.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const char* const kPython = "/usr/bin/python3";

// Prints, for every icon image in the file, the RGBA of four pixels: inside the inverting
// block, the opaque white block, the transparent block and the red ground.
const char* const kProbe = R"(
import glob, io, os, struct, subprocess, sys
from PIL import Image
path, kind = sys.argv[1], sys.argv[2]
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
    im = Image.open(io.BytesIO(blob)).convert('RGBA')
    print(' '.join('%d,%d,%d,%d' % im.getpixel(p) for p in ((5, 5), (9, 5), (5, 11), (0, 0))))
)";

TEST(ScreenInvertingIcons, OneImageWritersKeepThemOnEveryRoad) {
  REQUIRE_PROGRAM(kPython);
  REQUIRE_PROGRAM("wrestool");
  TempDir dir;
  WriteText(dir.File("probe.py"), kProbe);
  const std::string source = std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_ico/inverting_16.ico";
  const std::string expected = "255,255,255,0 255,255,255,255 0,0,0,0 255,0,0,255\n";
  std::string out;
  // Pillow's reading of the source itself.
  ASSERT_EQ(RunCommand(std::string(kPython) + " '" + dir.File("probe.py") + "' '" + source + "' ico 2>&1", &out), 0)
      << out;
  ASSERT_EQ(out, expected);
  for (const char* kind : {"ico", "cur", "ani", "icl"}) {
    SCOPED_TRACE(kind);
    fs::create_directories(dir.File(kind));
    const std::string written = dir.File(std::string(kind) + "/out." + kind);
    ASSERT_EQ(RunCommand("'" + std::string(TESS_ROUNDTRIP) + "' '" + source + "' '" + written + "' 2>&1", &out), 0)
        << out;
    ASSERT_EQ(
        RunCommand(std::string(kPython) + " '" + dir.File("probe.py") + "' '" + written + "' " + kind + " 2>&1", &out),
        0)
        << out;
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
