// The depth commands through tess-paint, read back by an outside reader: python3-pil for the
// pixels and a struct walk of the icon files for the stored depth and size.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Runs tess-paint once and returns its exit code paired with the text it printed. The input and
// output paths go first and the steps follow in the order given, each as one quoted argument, so a
// step with spaces such as "color-depth colors=16 dither=floyd" reaches the program whole. Callers
// use the pair both ways: code 0 before reading the output file, or code 1 with some text for a
// refused step.
std::pair<int, std::string> Paint(const std::string& in, const std::string& out,
                                  const std::vector<std::string>& steps) {
  std::vector<std::string> args{in, out};
  args.insert(args.end(), steps.begin(), steps.end());
  return RunCommandJoined(PatienceTimeout() + QuotedCommand(TESS_PAINT, args));
}

// Writes the start pictures and the checks; each check prints nothing when it holds.
const char* kChecks = R"PY(
import struct, sys
from PIL import Image

def gradient(path):
    im = Image.new('RGBA', (32, 32))
    for y in range(32):
        for x in range(32):
            a = 0 if x < 4 else (1 + x * 7 if x < 12 else 255)
            im.putpixel((x, y), (x * 8, y * 8, (x * 3 + y * 5) % 256, a))
    im.save(path)

def few(path):  # 12 colours, some alpha
    im = Image.new('RGBA', (16, 16))
    for y in range(16):
        for x in range(16):
            im.putpixel((x, y), ((x % 4) * 80, (y % 3) * 100, 40, 255 if x > 2 else 0))
    im.save(path)

def palette(path):  # 256 entries over 8 colours
    colours = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (10, 200, 200), (90, 90, 90), (250, 250, 250)]
    with open(path, 'w', newline='') as f:
        f.write('JASC-PAL\r\n0100\r\n256\r\n')
        for i in range(256):
            f.write('%d %d %d\r\n' % colours[i % 8])

def ico(path):  # bit count and stored size of the first image, by a walk of the bytes
    d = open(path, 'rb').read()
    reserved, kind, count = struct.unpack('<HHH', d[:6])
    w, h, c, r, planes, bits, size, offset = struct.unpack('<BBBBHHII', d[6:22])
    header = struct.unpack('<IiiHH', d[offset:offset + 16])
    if size != len(d) - offset: print('entry size', size, 'but', len(d) - offset, 'bytes')
    return header[4], size

def rgba(path):
    return list(Image.open(path).convert('RGBA').getdata())

def masked(a):  # a reduction puts almost clear pixels (alpha 1-30) under the mask
    return 0 if 1 <= a <= 30 else a

def check(what, *args):
    if what == 'start':
        gradient(args[0]); few(args[1]); palette(args[2])
    elif what == 'ico':
        bits, size = ico(args[0])
        if (bits, size) != (int(args[1]), int(args[2])): print(args[0], 'bits', bits, 'size', size)
    elif what == 'colours':  # at most N colours among visible pixels, alpha as in the start
        out, start, n = rgba(args[0]), rgba(args[1]), int(args[2])
        if [p[3] for p in out] != [masked(p[3]) for p in start]: print('alpha changed')
        seen = set(p[:3] for p in out if p[3] > 0)
        if len(seen) > n: print(len(seen), 'colours')
    elif what == 'paper':  # alpha-0 pixels hold the paper, others keep their alpha
        for p, s in zip(rgba(args[0]), rgba(args[1])):
            if p[3] != masked(s[3]): print('alpha changed'); break
            if p[3] == 0 and p[:3] != (255, 255, 255): print('not paper', p); break
    elif what == 'nearest16':  # every visible pixel the nearest of the standard 16
        std = [(0,0,0),(128,0,0),(0,128,0),(128,128,0),(0,0,128),(128,0,128),(0,128,128),(128,128,128),
               (192,192,192),(255,0,0),(0,255,0),(255,255,0),(0,0,255),(255,0,255),(0,255,255),(255,255,255)]
        for p, s in zip(rgba(args[0]), rgba(args[1])):
            if s[3] == 0: continue
            d = [sum((a - b) ** 2 for a, b in zip(c, s[:3])) for c in std]
            if p[:3] not in [c for c, e in zip(std, d) if e == min(d)]: print('not nearest', s, p); break
    elif what == 'same':
        if rgba(args[0]) != rgba(args[1]): print(args[0], 'differs from', args[1])
    elif what == 'differ':
        if rgba(args[0]) == rgba(args[1]): print(args[0], 'equals', args[1])
    elif what == 'within':  # visible colours all from the palette file
        allowed = set(tuple(int(v) for v in l.split()) for l in open(args[1]).read().splitlines()[3:] if l)
        for p in rgba(args[0]):
            if p[3] > 0 and p[:3] not in allowed: print('outside the palette', p); break

check(*sys.argv[1:])
)PY";

// Drives one set of start pictures through four groups of checks: the stored icon format, the
// reduced pixels, the repeatability of dithering, and refused keys. The later groups reuse files
// written by earlier calls, so the order of the statements matters.
TEST(TessPaintDepth, OutsideReadersSeeTheReducedImages) {
  TempDir dir;
  {
    // The inner block closes the stream, which flushes the script to disk before Python is asked
    // to run it.
    std::ofstream py(dir.File("checks.py"));
    py << kChecks;
  }
  // Passes one check line to the script. The script reports a mismatch by printing it and still
  // exits with 0, so the empty output is the real verdict; the exit code catches a script that
  // crashed, for instance on a file it could not open. Both are EXPECTs, so the checks after a
  // failure still run.
  auto check = [&](const std::string& args) {
    const auto [code, out] = RunCommandJoined("/usr/bin/python3 '" + dir.File("checks.py") + "' " + args);
    EXPECT_EQ(code, 0) << args << "\n" << out;
    EXPECT_EQ(out, "") << args;
  };
  const std::string g = dir.File("g.png"), few = dir.File("few.png"), pal = dir.File("eight.pal");
  check("start '" + g + "' '" + few + "' '" + pal + "'");

  // Stored depth and size at each depth.
  struct IcoCase {
    const char* step;
    // The size is the byte count in the icon's directory entry: a 40-byte header, the colour
    // table, the pixel rows and the 1-bit mask, with rows padded to 4 bytes. For 32 x 32 at 4 bits
    // that is 40 + 16 * 4 + 32 * 16 + 32 * 4 = 744; at 24 bits there is no table, so 40 + 3072 +
    // 128 = 3240. A change of the start picture's dimensions changes all five numbers.
    int bits, size;
  };
  for (const IcoCase& c : {IcoCase{"color-depth colors=16", 4, 744}, IcoCase{"color-depth colors=2", 1, 304},
                           IcoCase{"color-depth colors=256", 8, 2216}, IcoCase{"color-depth colors=24", 24, 3240},
                           IcoCase{"color-depth colors=32", 32, 4264}}) {
    const std::string out = dir.File("out.ico");
    // Every round writes the same out.ico, so a failed run has to stop the test here; otherwise
    // the check would read the icon left by the round before.
    ASSERT_EQ(Paint(g, out, {c.step}).first, 0) << c.step;
    check("ico '" + out + "' " + std::to_string(c.bits) + " " + std::to_string(c.size));
  }

  // Pixels through PNG. A reduced image is written at its depth, so the last step relabels it
  // as 32-bit (which changes no pixel) and the file keeps every channel.
  auto png = [&](const std::string& name, const std::string& in, std::vector<std::string> steps) {
    const std::string out = dir.File(name);
    // The steps are taken by value because this one is appended to the caller's list. The path is
    // returned already in quotes, ready to be joined into a check line.
    steps.push_back("color-depth colors=32");
    const auto [code, err] = Paint(in, out, steps);
    EXPECT_EQ(code, 0) << err;
    return "'" + out + "'";
  };
  // Alpha has to survive the reduction except where it is 1 to 30, which becomes 0. In the
  // gradient, column 4 has alpha 1 + 4 * 7 = 29 and must come out clear, while column 5 has 36 and
  // must keep it.
  check("colours " + png("16.png", g, {"color-depth colors=16 dither=floyd"}) + " '" + g + "' 16");
  check("paper " + png("2.png", g, {"color-depth colors=2"}) + " '" + g + "'");
  // Reads the 2.png that the line above has just written, so the two checks must stay in this
  // order.
  check("colours " + dir.File("2.png") + " '" + g + "' 3");
  // Without dithering each pixel can be judged alone: it must be the standard colour with the
  // smallest squared RGB distance to the start pixel. When two are equally near, either is
  // accepted.
  check("nearest16 " + png("win.png", g, {"color-depth colors=16win dither=none"}) + " '" + g + "'");
  // The picture has 4 * 3 = 12 colours, which fit in a table of 256, so there is no error to
  // spread and even a dithered reduction must return it unchanged. The comparison covers all four
  // channels, including the colour under transparent pixels.
  check("same " + png("few256.png", few, {"color-depth colors=256 dither=bayer"}) + " '" + few + "'");
  check("within " + png("pal.png", g, {"set-palette file=" + pal}) + " '" + pal + "'");
  // Both ways of applying a palette file are held to the same rule. The file has 256 entries but
  // only 8 different colours, so a visible pixel taken from any other table shows up at once.
  check("within " + png("user.png", g, {"color-depth colors=256-user file=" + pal}) + " '" + pal + "'");
  // Kept as the undithered baseline that each dither in the loop below must differ from.
  const std::string none = png("none.png", g, {"color-depth colors=16 dither=none"});
  for (const char* d : {"burkes", "bayer", "floyd"}) {
    const std::string step = std::string("color-depth colors=16 dither=") + d;
    // Each dither runs twice into separate files, which must match pixel for pixel: the result may
    // not depend on anything random or left uninitialised. The first of the two files is then used
    // again for the comparison with the baseline.
    check("same " + png(std::string(d) + "1.png", g, {step}) + " " + png(std::string(d) + "2.png", g, {step}));
    check("differ " + dir.File(std::string(d) + "1.png") + " " + none);
  }

  // Bad keys are errors naming them.
  for (const char* bad : {"color-depth colors=15", "color-depth dither=fancy", "color-depth colors=256-user",
                          "color-depth colors=16 windows-colors=1", "set-palette", "clear variant=grey"}) {
    const auto [code, err] = Paint(g, dir.File("bad.png"), {bad});
    // The code must be exactly 1, not merely nonzero. Some text must come with it, but its wording
    // is not compared.
    EXPECT_EQ(code, 1) << bad;
    EXPECT_FALSE(err.empty()) << bad;
  }
}

// A colour drawn on a 16- or 256-colour image that its table lacks is kept in the icon written,
// as the editor's default "Optimize Palette" keeps it, at the image's depth.
TEST(TessPaintDepth, ColoursTheTableLacksAreKeptAsTheEditorsDefaultSaveKeepsThem) {
  TempDir dir;
  // Two pixels as Pillow reads them and the stored bit count of the first image.
  const std::string script =
      "import struct, sys\n"
      "from PIL import Image\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "offset = struct.unpack_from('<I', d, 18)[0]\n"
      "im = Image.open(sys.argv[1]).convert('RGBA')\n"
      "print(im.getpixel((6, 6)), im.getpixel((0, 0)), struct.unpack_from('<H', d, offset + 14)[0])\n";
  // The script finds the first image's offset at byte 18, which is the 6-byte icon header plus 12
  // bytes into the directory entry, and the bit count 14 bytes into the bitmap header stored
  // there.
  WriteText(dir.File("pixels.py"), script);
  // The bit counts are strings because they are compared as part of the script's printed line.
  for (const auto& [depth, bits] : {std::pair{"16win", "4"}, std::pair{"256", "8"}}) {
    SCOPED_TRACE(depth);
    const std::string out = dir.File(std::string("kept") + depth + ".ico");
    // The reduction comes before the drawing, so the orange arrives when the image already has its
    // colour table. Both colours of the rectangle are the same, so it does not matter which of
    // them paints the pixel at (6, 6); (0, 0) lies outside and stays white.
    const auto [code, err] =
        Paint("new:16x16:#ffffffff", out,
              {std::string("color-depth colors=") + depth, "rect x1=2 y1=2 x2=12 y2=12 color=#ff8000 color2=#ff8000"});
    ASSERT_EQ(code, 0) << err;
    const auto [pilCode, pixels] = RunCommandJoined("/usr/bin/python3 '" + dir.File("pixels.py") + "' '" + out + "'");
    EXPECT_EQ(pilCode, 0) << pixels;
    // One exact line covers the drawn colour, the untouched background, the opacity of both and
    // the stored depth. A match to the nearest table colour would change the first tuple, and a
    // switch to a deeper format would change the last number.
    EXPECT_EQ(pixels, std::string("(255, 128, 0, 255) (255, 255, 255, 255) ") + bits + "\n");
  }
}

}  // namespace
