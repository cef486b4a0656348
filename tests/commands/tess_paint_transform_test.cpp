// The Image menu's transforms through tess-paint, checked by python3-pil against its own
// transposes, crop and channel arithmetic.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Runs all the steps of a case in a single tess-paint process and returns its exit code and
// printed text. One process matters here: a selection lifted by one step is still floating when
// the next step acts on it.
std::pair<int, std::string> Paint(const std::string& in, const std::string& out,
                                  const std::vector<std::string>& steps) {
  std::vector<std::string> args{in, out};
  args.insert(args.end(), steps.begin(), steps.end());
  return RunCommandJoined(PatienceTimeout() + QuotedCommand(TESS_PAINT, args));
}

// Each check prints nothing when it holds.
const char* kChecks = R"PY(
import sys
from PIL import Image

def start(path):  # 32 x 16, every pixel different, alpha 0 in the first columns and varying after
    im = Image.new('RGBA', (32, 16))
    for y in range(16):
        for x in range(32):
            im.putpixel((x, y), (x * 8, y * 16, (x * 3 + y * 5) % 256, 0 if x < 3 else 40 + x * 6))
    im.save(path)
    sq = Image.new('RGBA', (20, 20), (0, 200, 100, 255))
    sq.save(path[:-4] + '-square.png')
    blk = Image.new('RGBA', (16, 16), (255, 0, 0, 255))
    for y in range(4, 8):
        for x in range(4, 8):
            blk.putpixel((x, y), (0, 0, 255, 255))
    blk.save(path[:-4] + '-block.png')

def rgba(path):
    return Image.open(path).convert('RGBA')

def same(got, want, what):
    if got.size != want.size: print(what, 'size', got.size, 'want', want.size); return
    g, w = list(got.getdata()), list(want.getdata())
    # A fully transparent pixel's colour is not part of the picture.
    diff = [i for i in range(len(g)) if g[i] != w[i] and not (g[i][3] == 0 and w[i][3] == 0)]
    if diff: print(what, len(diff), 'pixels differ, first at', divmod(diff[0], got.size[0]), g[diff[0]], w[diff[0]])

def inverted(im):
    r, g, b, a = im.split()
    rgb = Image.eval(Image.merge('RGB', (r, g, b)), lambda v: 255 - v)
    return Image.merge('RGBA', (*rgb.split(), a))

def check(what, out, src, *rest):
    got, s = rgba(out), rgba(src)
    if what == 'flip-top-bottom': same(got, s.transpose(Image.FLIP_TOP_BOTTOM), what)
    elif what == 'flip-left-right': same(got, s.transpose(Image.FLIP_LEFT_RIGHT), what)
    elif what == 'rotate-90': same(got, s.transpose(Image.ROTATE_90), what)
    elif what == 'invert': same(got, inverted(s), what)
    elif what == 'crop': same(got, s.crop(tuple(int(v) for v in rest)), what)
    elif what == 'same': same(got, s, what)
    elif what == 'block-inverted':  # only the lifted block changed
        want = s.copy()
        for y in range(4, 8):
            for x in range(4, 8):
                want.putpixel((x, y), (255, 255, 0, 255))
        same(got, want, what)
    elif what == 'size':
        if got.size != s.size: print('size', got.size)
    elif what == 'turned-45':  # same size; the corners transparent; the middle opaque and kept
        if got.size != s.size: print('size', got.size)
        w, h = got.size
        for p in [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]:
            if got.getpixel(p)[3] != 0: print('corner', p, got.getpixel(p))
        if got.getpixel((w // 2, h // 2)) != s.getpixel((w // 2, h // 2)): print('middle', got.getpixel((w // 2, h // 2)))

if sys.argv[1] == 'start': start(sys.argv[2])
else: check(*sys.argv[1:])
)PY";

// Runs each case on a start picture and lets Pillow compute the expected result from that same
// picture, so no expected images are stored. Steps that must be refused come last.
TEST(TessPaintTransform, PillowAgreesWithTheFlipsTurnsInvertAndCrop) {
  TempDir dir;
  {
    std::ofstream py(dir.File("checks.py"));
    py << kChecks;
  }
  auto check = [&](const std::string& args) {
    // A mismatch is printed by the script without changing its exit code, so the output must be
    // empty as well as the code 0.
    const auto [code, out] = RunCommandJoined("/usr/bin/python3 '" + dir.File("checks.py") + "' " + args);
    EXPECT_EQ(code, 0) << args << "\n" << out;
    EXPECT_EQ(out, "") << args;
  };
  const std::string in = dir.File("in.png");
  // Writes three pictures, not one: the script cuts the last four characters from the path and
  // adds "-square.png" and "-block.png". The name therefore has to end in a three-letter
  // extension.
  check("start '" + in + "'");
  struct Case {
    std::vector<std::string> steps;
    std::string check;       // the check and its arguments after the two files
    // Inserted between "in" and ".png" to form the input name, so "-block" gives in-block.png and
    // the empty default gives in.png.
    const char* start = "";  // another start picture: "-square" or "-block"
  };
  // The flip names say the opposite of what Pillow's suggest: flip-horizontal swaps top and
  // bottom, flip-vertical left and right. Pillow's ROTATE_90 turns counter-clockwise, so one
  // rotate makes the 32 x 16 picture 16 x 32 and four restore it. Its crop box leaves out the
  // right and bottom edge, so 2 3 10 12 gives 8 x 9 pixels. Cases judged by "size" compare only
  // the dimensions, not the pixels.
  const Case cases[] = {
      {{"flip-horizontal"}, "flip-top-bottom"},
      {{"flip-vertical"}, "flip-left-right"},
      {{"rotate"}, "rotate-90"},
      {{"invert"}, "invert"},
      {{"invert", "invert"}, "same"},
      {{"rotate", "rotate", "rotate", "rotate"}, "same"},
      {{"crop x1=2 y1=3 x2=10 y2=12"}, "crop 2 3 10 12"},
      {{"rotate-by-degree angle=45"}, "turned-45", "-square"},
      {{"rotate-by-degree angle=45 antialias=1"}, "turned-45", "-square"},
      // With a floating selection the transform acts on it, not on the canvas under it.
      {{"scissor-tool variant=select-by-filling points=5,5", "invert"}, "block-inverted", "-block"},
      {{"skew gaugebar1=0"}, "same"},
      {{"skew gaugebar2=-60"}, "size"},
      {{"perspective combobox7=right-to-left gaugebar7=40"}, "size"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A numbered name per case means a check can never read the result of an earlier one.
    const std::string out = dir.File("out" + std::to_string(n++) + ".png");
    const std::string from = dir.File(std::string("in") + c.start + ".png");
    const auto [code, err] = Paint(from, out, c.steps);
    ASSERT_EQ(code, 0) << c.steps.front() << "\n" << err;
    // Splits a check into its name and its arguments, because the script expects the two files
    // between them: "crop 2 3 10 12" becomes crop, the output, the input, then 2 3 10 12. The tail
    // keeps its leading blank as the separator. A check without a blank needs the separate branch
    // below, since substr throws when started at npos.
    const size_t blank = c.check.find(' ');
    check(c.check.substr(0, blank) + " '" + out + "' '" + from + "'" +
          (blank == std::string::npos ? "" : c.check.substr(blank)));
  }

  // Steps the dialogs would not allow are errors naming the step.
  for (const char* bad : {"skew", "skew gaugebar1=10 gaugebar2=10", "skew gaugebar1=101", "rotate-by-degree angle=361",
                          "crop x1=2", "crop x1=0 y1=0 x2=60000 y2=60000", "crop shape=oval",
                          "perspective combobox7=sideways", "perspective gaugebar9=0"}) {
    // The refusals mark the edges of what the cases above accept: skew wants exactly one of its
    // two gauge bars, so neither and both are errors, and 101 is out of range where 0 and -60
    // pass.
    const auto [code, err] = Paint(in, dir.File("bad.png"), {bad});
    // Only exit code 1 counts as a refusal; any other nonzero code fails the test.
    EXPECT_EQ(code, 1) << bad;
    EXPECT_FALSE(err.empty()) << bad;
  }
}

}  // namespace
