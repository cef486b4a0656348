// The fill tool through the stroke driver, checked against a flood fill written anew in Python
// from the rules a fill follows: 4-connected pixels whose red, green and blue each lie within
// 150 x tolerance of the seed, mixed with the fill colour by the weight, the alpha of the
// stroke written, the "Hue " style through colorsys.

#include "editor/tools/fill_tool.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "paint/colors.h"
#include "tests/editor/tool_sheet.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kW = 14, kH = 10;

const char* kReferenceFill = R"(
import colorsys, sys
src, dst = sys.argv[1], sys.argv[2]
x, y, tol, mode, weight, fill_alpha, colour, paper, alpha_edit, border = sys.argv[3:13]
x, y, mode, fill_alpha, alpha_edit, border = int(x), int(y), int(mode), int(fill_alpha), int(alpha_edit), int(border)
tol, weight, colour, paper = float(tol), float(weight), int(colour, 16), int(paper, 16)
lines = open(src).read().split()
w, h = int(lines[0]), int(lines[1])
px = [int(v, 16) for v in lines[2:]]
rgb = lambda c: ((c >> 16) & 255, (c >> 8) & 255, c & 255)
t = rgb(colour)
if border:  # paint outward until pixels of the colour; the device leaves alpha 0
    seen, todo = set(), [(x, y)]
    while todo:
        i, j = todo.pop()
        if (i, j) in seen or not (0 <= i < w and 0 <= j < h) or rgb(px[j * w + i]) == t:
            continue
        seen.add((i, j))
        todo += [(i + 1, j), (i - 1, j), (i, j + 1), (i, j - 1)]
    for i, j in seen:
        px[j * w + i] = colour & 0xFFFFFF
# the picture compared and recoloured: the colours, or the alpha as grey while it is edited
pic = [((c >> 24,) * 3) if alpha_edit else rgb(c) for c in px]
alpha = [c >> 24 for c in px]
seed = pic[y * w + x]
limit = 150 * tol
match = lambda p: all(abs(a - b) <= limit for a, b in zip(p, seed))
accepted, queue = set(), []
def examine(i, j):
    if 0 <= i < w and 0 <= j < h and (i, j) not in accepted and match(pic[j * w + i]):
        accepted.add((i, j))
        queue.append((i, j))
for p in [(x, y), (x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]:
    examine(*p)
k = 0
while k < len(queue):
    i, j = queue[k]
    k += 1
    for p in [(i + 1, j), (i - 1, j), (i, j + 1), (i, j - 1)]:
        examine(*p)
for i, j in accepted:
    n = j * w + i
    c = pic[n]
    if mode == 0:
        pic[n] = tuple(round(weight * a + (1 - weight) * b) for a, b in zip(c, t)) if fill_alpha > 1 else rgb(paper)
        alpha[n] = fill_alpha
    elif mode == 1:
        hue = colorsys.rgb_to_hls(*[v / 255 for v in t])[0]
        _, l, s = colorsys.rgb_to_hls(*[v / 255 for v in c])
        pic[n] = tuple(round(v * 255) for v in colorsys.hls_to_rgb(hue, l, s))
out = []
for n in range(w * h):
    r, g, b = rgb(px[n]) if alpha_edit else pic[n]
    out.append('%08x' % (alpha[n] << 24 | r << 16 | g << 8 | b))
open(dst, 'w').write(' '.join(out))
)";

// A picture with regions a fill must keep apart: a near-grey field with small steps in it, a
// block touching the field only at a corner, a frame of one colour, and alpha that varies.
std::vector<TColor32> Picture() {
  std::vector<TColor32> p;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      TColor32 c = MakeColor32(uint8_t(120 + (x * 3) % 9), uint8_t(130 + y % 4), 140, uint8_t(200 + x * 3));
      if (x == 6 || y == 6) c = 0xFF204080u;                                // a frame of one colour
      if (x >= 8 && y >= 7) c = MakeColor32(30, 200, 90, uint8_t(x * 20));  // a block beyond it
      if (x == 7 && y == 7) c = 0xFF7F8A8Cu;                                // touches the field at a corner only
      if (x == 2 && y == 2) c = 0xFFFFFFFFu;                                // a pixel on its own
      p.push_back(c);
    }
  return p;
}

struct Reference {
  int x, y, tolerance, mode;
  double weight;
  int fillAlpha;
  TColor32 colour, paper = 0xFFFFFFFF;
  bool alphaEditing = false, border = false;
};

// The reference fill of `start` in Python.
std::vector<TColor32> PythonFill(const std::vector<TColor32>& start, const Reference& r) {
  TempDir dir;
  {
    std::ofstream(dir.File("fill.py")) << kReferenceFill;
    std::ofstream in(dir.File("in.txt"));
    in << kW << ' ' << kH;
    char hex[16];
    for (TColor32 c : start) {
      std::snprintf(hex, sizeof hex, " %08x", unsigned(c));
      in << hex;
    }
  }
  char args[256];
  std::snprintf(args, sizeof args, " %d %d %.17g %d %.17g %d %06x %06x %d %d", r.x, r.y, r.tolerance / 100.0, r.mode,
                r.weight, r.fillAlpha, unsigned(r.colour & 0xFFFFFF), unsigned(r.paper & 0xFFFFFF),
                r.alphaEditing ? 1 : 0, r.border ? 1 : 0);
  std::string out;
  const int rc = RunCommand(
      "/usr/bin/python3 " + dir.File("fill.py") + " " + dir.File("in.txt") + " " + dir.File("out.txt") + args, &out);
  EXPECT_EQ(rc, 0) << "the Python reference fill failed";
  std::vector<TColor32> pixels;
  std::ifstream result(dir.File("out.txt"));
  std::string word;
  while (result >> word) pixels.push_back(TColor32(std::stoul(word, nullptr, 16)));
  return pixels;
}

std::string Differences(const std::vector<TColor32>& got, const std::vector<TColor32>& want) {
  std::ostringstream s;
  int n = 0;
  for (size_t i = 0; i < got.size() && i < want.size(); ++i)
    if (got[i] != want[i] && n++ < 4)
      s << " (" << i % kW << "," << i / kW << ") " << std::hex << got[i] << " not " << want[i] << std::dec;
  return std::to_string(n) + " differ:" + s.str();
}

struct FillCase {
  const char* name;
  int variant = fvFlood;
  int style = 0;
  int button = Qt::LeftButton;
  int intensity = 255, tolerance = 0;
  bool leftTransparent = false, alphaEditing = false, gradient = false, hollow = false;
  int x = 1, y = 1;
};

// The sheet set up for a case, the picture loaded.
void Prepare(ToolSheet& s, const FillCase& c, const std::vector<TColor32>& picture) {
  ToolBoxState& t = s.host.Tools();
  t.Tool = filltool;
  t.Variant = c.variant;
  t.FillStyle = c.style;
  t.Intensity = c.intensity;
  t.ColorSimilarity = c.tolerance;
  t.LeftTransparent = c.leftTransparent;
  t.Hollow = c.hollow;
  t.PaperColor = 0xFFF0E0D0u;
  s.state.PrimaryColor = 0xFF2080E0u;
  s.state.SecondaryColor = 0xFFE04010u;
  std::copy(picture.begin(), picture.end(), s.doc.Canvas.Bits());
  s.doc.Canvas.GradientFill = c.gradient;
}

void Press(ToolSheet& s, const FillCase& c) {
  TToolEvent e;
  e.Button = c.button;
  e.X = c.x;
  e.Y = c.y;
  e.AlphaEditing = e.AlphaTabShown = c.alphaEditing;
  s.strokes.Press(e);
  s.strokes.Release(e);
}

std::vector<TColor32> CanvasOf(const ToolSheet& s) { return {s.doc.Canvas.Bits(), s.doc.Canvas.Bits() + kW * kH}; }

}  // namespace

TEST(FillTool, FillsAsTheReferenceFloodFillDoes) {
  const std::vector<TColor32> picture = Picture();
  const TColor32 primary = 0xFF2080E0u, secondary = 0xFFE04010u, paper = 0xFFF0E0D0u;
  struct Case {
    FillCase fill;
    Reference want;
  };
  const std::vector<Case> cases = {
      // Half the fill colour over the field's near greys; the frame, the corner pixel and the
      // block stay.
      {{"RGB at Intensity 128", fvFlood, 0, Qt::LeftButton, 128, 4}, {1, 1, 4, 0, 127 / 255.0, 128, primary}},
      {{"tolerance 0 takes only the seed's colour", fvFlood, 0, Qt::LeftButton, 255, 0}, {1, 1, 0, 0, 0, 255, primary}},
      {{"the transparent colour", fvFlood, 0, Qt::LeftButton, 255, 4, true}, {1, 1, 4, 0, 0, 0, primary, paper}},
      // The right button's colour is drawn, but the hue is the primary colour's.
      {{"Hue with the right button", fvFlood, 1, Qt::RightButton, 255, 4}, {1, 1, 4, 1, 0.5, 255, primary}},
      {{"Fill to Border, then RGB at alpha 255", fvFillToBorder, 0, Qt::LeftButton, 255, 0},
       {1, 1, 0, 0, 0, 255, primary, 0xFFFFFFFF, false, true}},
      {{"alpha editing fills by the alpha", fvFlood, 0, Qt::LeftButton, 90, 2, false, true},
       {1, 1, 2, 0, 165 / 255.0, 90, primary, 0xFFFFFFFF, true}},
      {{"the right button on the block", fvFlood, 0, Qt::RightButton, 200, 0, false, false, false, false, 10, 8},
       {10, 8, 0, 0, 55 / 255.0, 200, secondary}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill.name);
    ToolSheet s(kW, kH);
    Prepare(s, c.fill, picture);
    Press(s, c.fill);
    const std::vector<TColor32> want = PythonFill(picture, c.want);
    ASSERT_EQ(want.size(), size_t(kW * kH));
    EXPECT_TRUE(CanvasOf(s) == want) << Differences(CanvasOf(s), want);
    EXPECT_NE(CanvasOf(s), picture);
  }
}

// A region of one pixel in the gradient or pattern style takes just the button's colour; its
// alpha stays.
TEST(FillTool, AOnePixelStyleRegionTakesTheButtonsColour) {
  const std::vector<TColor32> picture = Picture();
  FillCase c{"one pixel"};
  c.gradient = true;
  c.x = c.y = 2;
  ToolSheet s(kW, kH);
  Prepare(s, c, picture);
  Press(s, c);
  std::vector<TColor32> want = picture;
  want[2 * kW + 2] = 0xFF2080E0u;
  EXPECT_TRUE(CanvasOf(s) == want) << Differences(CanvasOf(s), want);
}

// Replace Color recolours every pixel like the clicked one before the flood fill. Hollow passes
// the alpha 256: over a pattern the replacement then mixes the pattern into each pixel itself
// rather than into the other button's colour at the Intensity.
TEST(FillTool, ReplaceColorPassesAlpha256WhenHollow) {
  std::vector<TColor32> picture(kW * kH, 0x80A0A0A0u);
  picture[0] = 0xFF000000u;
  for (int x = 0; x < kW; ++x) picture[size_t(5 * kW + x)] = 0xFF000000u;  // cuts the field in two
  TBitmap32 pattern(2, 2);
  pattern.Clear(0xFFFFFFFFu);
  pattern.SetPixel(0, 0, 0xFF000000u);
  std::vector<TColor32> below[2];
  for (bool textured : {false, true})
    for (bool hollow : {true, false}) {
      SCOPED_TRACE(std::string(textured ? "over a pattern, " : "") + (hollow ? "hollow" : "solid"));
      FillCase c{"replace"};
      c.variant = fvReplaceColor;
      c.hollow = hollow;
      c.intensity = 200;
      ToolSheet s(kW, kH);
      Prepare(s, c, picture);
      if (textured) {
        s.doc.Canvas.Texture = std::make_unique<TBitmap32>(pattern);
        s.doc.Canvas.TextureFill = true;
      }
      Press(s, c);
      // The same replacement by hand.
      TBitmap32 replaced(kW, kH);
      std::copy(picture.begin(), picture.end(), replaced.Bits());
      if (textured) {
        replaced.Texture = std::make_unique<TBitmap32>(pattern);
        replaced.TextureFill = true;
      }
      replaced.ColorizeBrush(replaced.Pixel(1, 1), 0xFF2080E0u, 0xFFE04010u, 0, hollow ? 256 : 200);
      const std::vector<TColor32> middle(replaced.Bits(), replaced.Bits() + kW * kH);
      if (!textured) {
        // Then the flood fill from the same point, in Python.
        const std::vector<TColor32> want = PythonFill(middle, {1, 1, 0, 0, 55 / 255.0, 200, 0xFF2080E0u});
        EXPECT_TRUE(CanvasOf(s) == want) << Differences(CanvasOf(s), want);
        EXPECT_EQ(s.doc.Canvas.Pixel(3, 8), 0xFF2080E0u) << "the replacement reaches across the black row";
        continue;
      }
      // Below the black row the flood fill does not reach: only the replacement shows there.
      const std::vector<TColor32> got = CanvasOf(s);
      EXPECT_TRUE(std::equal(got.begin() + 6 * kW, got.end(), middle.begin() + 6 * kW));
      below[hollow].assign(got.begin() + 6 * kW, got.end());
    }
  EXPECT_NE(below[0], below[1]);
}

// A fill is one undo step, taken at the press; the release adds none, and undo gives the
// picture back.
TEST(FillTool, LeavesOneUndoStepAtThePress) {
  const std::vector<TColor32> picture = Picture();
  FillCase c{"undo"};
  ToolSheet s(kW, kH);
  Prepare(s, c, picture);
  s.doc.StoreCurrentImage();
  s.doc.ClearUndo();
  TToolEvent e;
  e.Button = Qt::LeftButton;
  e.X = e.Y = 1;
  s.strokes.Press(e);
  EXPECT_TRUE(s.doc.CanUndo());
  EXPECT_TRUE(s.doc.Modified);
  EXPECT_FALSE(s.strokes.Release(e));
  s.doc.UndoStep();
  EXPECT_EQ(CanvasOf(s), picture);
  EXPECT_FALSE(s.doc.CanUndo());
}

// A fill with the transparent colour leaves the alpha 0 it painted with; Replace Color then
// replaces with the paper colour at alpha 0.
TEST(FillTool, AfterATransparentFillReplaceColorLaysThePaperTransparent) {
  std::vector<TColor32> picture(kW * kH, 0xFF406080u);
  for (int x = 0; x < kW; ++x) picture[size_t(5 * kW + x)] = 0xFF000000u;
  FillCase c{"transparent"};
  c.leftTransparent = true;
  ToolSheet s(kW, kH);
  Prepare(s, c, picture);
  Press(s, c);
  EXPECT_EQ(s.host.Tools().FillAlpha, 0);
  EXPECT_EQ(s.doc.Canvas.Pixel(1, 1), 0x00F0E0D0u);
  s.host.Tools().Variant = fvReplaceColor;
  c.y = 8;
  Press(s, c);
  EXPECT_EQ(s.doc.Canvas.Pixel(1, 8), 0x00F0E0D0u);
  EXPECT_EQ(s.doc.Canvas.Pixel(1, 5), 0xFF000000u);
}
