// The size commands through tess-paint, their results read back and judged by python3-pil.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

std::pair<int, std::string> Paint(const std::string& in, const std::string& out,
                                  const std::vector<std::string>& steps) {
  std::vector<std::string> args{in, out};
  args.insert(args.end(), steps.begin(), steps.end());
  return RunCommandJoined("timeout 60 " + QuotedCommand(TESS_PAINT, args));
}

// Writes the start pictures and the checks; each check prints nothing when it holds.
const char* kChecks = R"PY(
import sys
from PIL import Image

def rgba(path):
    return Image.open(path).convert('RGBA')

def start(big, small, soft):
    im = Image.new('RGBA', (32, 32))
    for y in range(32):
        for x in range(32):
            im.putpixel((x, y), (x * 8, y * 8, (x * 5 + y * 3) % 256, 255 if (x + y) % 7 else 90))
    im.save(big)
    im.resize((16, 16), Image.NEAREST).save(small)
    s = Image.new('RGBA', (32, 32))
    for y in range(32):
        for x in range(32):
            s.putpixel((x, y), (200, x * 8, y * 8, min(255, x * 9)))
    s.save(soft)

def check(what, *args):
    if what == 'start':
        start(*args)
    elif what == 'placed':  # out holds src at (dx, dy), transparent elsewhere
        out, src, dx, dy = rgba(args[0]), rgba(args[1]), int(args[2]), int(args[3])
        w, h = int(args[4]), int(args[5])
        if out.size != (w, h): print('size', out.size); return
        for y in range(h):
            for x in range(w):
                sx, sy = x - dx, y - dy
                p = out.getpixel((x, y))
                if 0 <= sx < src.width and 0 <= sy < src.height:
                    if p != src.getpixel((sx, sy)): print('pixel', x, y, p, src.getpixel((sx, sy))); return
                elif p[3] != 0:
                    print('paper not transparent at', x, y, p); return
    elif what == 'nearest':
        out, src = rgba(args[0]), rgba(args[1])
        want = src.resize(out.size, Image.NEAREST)
        if list(out.getdata()) != list(want.getdata()): print('differs from NEAREST')
    elif what == 'grid':  # 16 x 16 by 4 with grid lines in (r, g, b)
        out, src = rgba(args[0]), rgba(args[1])
        colour = tuple(int(v) for v in args[2].split(',')) + (255,)
        if out.size != (65, 65): print('size', out.size); return
        columns = [x for x in range(65) if all(out.getpixel((x, y)) == colour for y in range(65))]
        rows = [y for y in range(65) if all(out.getpixel((x, y)) == colour for x in range(65))]
        if columns != list(range(0, 65, 4)) or rows != list(range(0, 65, 4)): print('lines', columns, rows)
        for y in range(65):
            for x in range(65):
                if x % 4 and y % 4 and out.getpixel((x, y)) != src.getpixel((x // 4, y // 4)):
                    print('cell pixel', x, y); return
    elif what == 'alpha':  # 'hard': only 0 and 255; 'smooth': levels in between
        levels = set(p[3] for p in rgba(args[0]).getdata())
        if rgba(args[0]).size != (int(args[2]), int(args[3])): print('size', rgba(args[0]).size)
        if args[1] == 'hard' and not levels <= {0, 255}: print('levels', sorted(levels))
        if args[1] == 'smooth' and len(levels - {0, 255}) < 8: print('levels', sorted(levels))

check(*sys.argv[1:])
)PY";

TEST(TessPaintCanvasSize, OutsideReaderSeesEveryChange) {
  TempDir dir;
  {
    std::ofstream py(dir.File("checks.py"));
    py << kChecks;
  }
  auto check = [&](const std::string& args) {
    const auto [code, out] = RunCommandJoined("/usr/bin/python3 '" + dir.File("checks.py") + "' " + args);
    EXPECT_EQ(code, 0) << args << "\n" << out;
    EXPECT_EQ(out, "") << args;
  };
  const std::string big = dir.File("big.png"), small = dir.File("small.png"), soft = dir.File("soft.png");
  check("start '" + big + "' '" + small + "' '" + soft + "'");

  struct Case {
    std::string in, step, judge;
  };
  const std::string out = dir.File("out.png");
  const Case cases[] = {
      {big, "enlarge-canvas width=48 height=48 center=1", "placed '" + out + "' '" + big + "' 8 8 48 48"},
      {big, "enlarge-canvas width=48 height=48 center=0", "placed '" + out + "' '" + big + "' 0 0 48 48"},
      {big, "enlarge-canvas width=16 height=16 center=1", "placed '" + out + "' '" + big + "' -8 -8 16 16"},
      {big, "enlarge-canvas width=20 height=40 center=1", "placed '" + out + "' '" + big + "' -6 4 20 40"},
      {small, "resize width=32 height=32", "nearest '" + out + "' '" + small + "'"},
      {small, "magnify-canvas factor=4 grid=1 grid-color=#ff0000", "grid '" + out + "' '" + small + "' 255,0,0"},
      {soft, "resample-icon width=20 height=20 kernel=lanczos3", "alpha '" + out + "' smooth 20 20"},
      {soft, "resample-icon width=48 height=40 kernel=mitchell", "alpha '" + out + "' smooth 48 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const auto [code, text] = Paint(c.in, out, {c.step});
    ASSERT_EQ(code, 0) << text;
    check(c.judge);
  }
  // A 16-colour icon keeps a hard mask through every filter.
  const std::string ico = dir.File("out.ico");
  for (const char* kernel : {"spline", "hermite", "box", "triangle", "bell", "lanczos3", "mitchell"}) {
    SCOPED_TRACE(kernel);
    const auto [code, text] =
        Paint(soft, ico, {"color-depth colors=16", std::string("resample-icon width=24 height=20 kernel=") + kernel});
    ASSERT_EQ(code, 0) << text;
    check("alpha '" + ico + "' hard 24 20");
  }
  // Bad answers are refused with the key named.
  for (const char* step : {"resample-icon kernel=cubic", "magnify-canvas factor=1", "enlarge-canvas width=0"}) {
    const auto [code, text] = Paint(small, out, {step});
    EXPECT_NE(code, 0) << step;
    EXPECT_NE(text.find("bad value"), std::string::npos) << text;
  }
  // The caps hold before anything is allocated.
  const auto [code, text] = Paint(small, out, {"magnify-canvas factor=5000"});
  EXPECT_NE(code, 0);
  EXPECT_NE(text.find("too large to fit"), std::string::npos) << text;
}

// A blue disc with one pixel of soft edge on a transparent picture whose hidden colour is
// black, and the judge of a resampled copy: the mean colour of its half-transparent pixels
// (alpha 32 to 224) is within 3 levels of that of python3-pil's resize of the disc, and each
// soft pixel (alpha 16 to 254) within 6 of it. (The two place their samples a little differently, so pixels are not
// compared one to one; python3-pil's premultiplied bytes also stray a few levels at low alpha.)
const char* kDiscChecks = R"PY(
import sys
from PIL import Image

def disc(path):
    im = Image.new('RGBA', (512, 512), (0, 0, 0, 0))
    for y in range(512):
        for x in range(512):
            d = ((x - 255.5) ** 2 + (y - 255.5) ** 2) ** 0.5
            cover = min(1.0, max(0.0, 200.5 - d))
            if cover > 0:
                im.putpixel((x, y), (30, 120, 220, round(255 * cover)))
    im.save(path)

def edge_mean(im):
    edge = [p for p in im.getdata() if 32 <= p[3] <= 224]
    return edge, [sum(p[i] for p in edge) / max(1, len(edge)) for i in range(3)]

def judge(out, src):
    ours = Image.open(out).convert('RGBA')
    pil = Image.open(src).convert('RGBA').resize(ours.size, Image.LANCZOS)
    edge, mean = edge_mean(ours)
    pil_edge, pil_mean = edge_mean(pil)
    if len(edge) < 20:
        print('only', len(edge), 'soft edge pixels'); return
    if any(abs(mean[i] - pil_mean[i]) > 3 for i in range(3)):
        print('edge mean', [round(v, 1) for v in mean], 'python3-pil', [round(v, 1) for v in pil_mean]); return
    for p in ours.getdata():
        if 16 <= p[3] < 255 and any(abs(p[i] - pil_mean[i]) > 6 for i in range(3)):
            print('edge pixel', p, 'python3-pil edge mean', [round(v, 1) for v in pil_mean]); return

if sys.argv[1] == 'disc':
    disc(sys.argv[2])
else:
    judge(sys.argv[2], sys.argv[3])
)PY";

// Resampling weights colours by alpha: the soft edge of a disc keeps the disc's colour instead
// of taking in the black hidden under the transparent pixels around it.
TEST(TessPaintCanvasSize, SoftEdgesKeepTheirColourAsPillowsResizeDoes) {
  TempDir dir;
  {
    std::ofstream py(dir.File("disc.py"));
    py << kDiscChecks;
  }
  auto python = [&](const std::string& args) {
    return RunCommandJoined("/usr/bin/python3 '" + dir.File("disc.py") + "' " + args);
  };
  const std::string disc = dir.File("disc.png"), out = dir.File("out.png");
  ASSERT_EQ(python("disc '" + disc + "'").first, 0);
  for (const char* step :
       {"resample width=48 height=48 kernel=lanczos3", "resample width=48 height=48 kernel=mitchell",
        "resample-icon width=48 height=48 kernel=lanczos3", "resample-icon width=40 height=40 kernel=spline"}) {
    SCOPED_TRACE(step);
    const auto [code, text] = Paint(disc, out, {step});
    ASSERT_EQ(code, 0) << text;
    const auto [judged, verdict] = python("judge '" + out + "' '" + disc + "'");
    EXPECT_EQ(judged, 0) << verdict;
    EXPECT_EQ(verdict, "");
  }
}

// A flat colour stays that colour, opaque, under every kernel of Image > Resample and of the
// icon's resample, reducing a large picture and enlarging a small one by odd factors; Pillow
// reads every pixel of what was written.
TEST(TessPaintCanvasSize, AFlatColourStaysFlatAndOpaqueUnderEveryKernel) {
  TempDir dir;
  struct Size {
    const char* in;
    int w, h;
  } sizes[] = {{"new:512x512:#c86432ff", 48, 48}, {"new:7x5:#c86432ff", 33, 19}, {"new:97x61:#c86432ff", 13, 9}};
  std::string files, expected;
  int n = 0;
  for (const char* kernel : {"box", "triangle", "hermite", "bell", "spline", "lanczos3", "mitchell"})
    for (const Size& size : sizes)
      for (const char* op : {"resample", "resample-icon"}) {
        const std::string step = std::string(op) + " width=" + std::to_string(size.w) +
                                 " height=" + std::to_string(size.h) + " kernel=" + kernel;
        const std::string out = dir.File("out" + std::to_string(n++) + ".png");
        const auto [code, text] = Paint(size.in, out, {step});
        ASSERT_EQ(code, 0) << step << ": " << text;
        files += " '" + out + "'";
        expected += out + " " + std::to_string(size.w) + " " + std::to_string(size.h) + " [(200, 100, 50, 255)]\n";
      }
  // Pillow's reading of each file: its size and every colour in it.
  const auto [read, found] = RunCommandJoined(
      "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
      "for f in sys.argv[1:]:\n"
      "  im = Image.open(f).convert('RGBA'); print(f, im.size[0], im.size[1], sorted(set(im.getdata())))\"" +
      files);
  EXPECT_EQ(read, 0) << found;
  EXPECT_EQ(found, expected);
}

}  // namespace
