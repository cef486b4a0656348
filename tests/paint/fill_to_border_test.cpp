/*
 * Checks two pixel operations of TBitmap32: a flood fill that stops at a border colour, and a
 * colour replacement that picks pixels by exact value or by luminance. The fill takes a single
 * colour, which is both the wall it stops at and the paint it lays down, so the tests tell paint
 * from wall by the alpha of 0 that painted pixels carry. A random maze goes out as a plain PPM, is
 * filled by ImageMagick and read back for comparison. Expected blends come from a floating-point
 * reference and are compared with a tolerance of one step per channel. The last test reaches the
 * replacement through the brush engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "paint/bitmap32.h"
#include "paint/brush_dabs.h"
#include "paint/canvas.h"
#include "paint/colors.h"
#include "tests/support/test_support.h"

namespace {

constexpr TColor32 kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// Pixels (x, y) with the colour `c`: painted by the border fill (alpha 0) or as it was.
bool Painted(const TBitmap32& b, int x, int y, TColor32 rgb) { return b.Pixel(x, y) == (rgb & 0x00FFFFFFu); }

// Writes a plain PPM (no alpha).
void WritePpm(const TBitmap32& b, const std::string& path) {
  std::ofstream out(path);
  out << "P3\n" << b.Width() << " " << b.Height() << "\n255\n";
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TColor32 c = b.Pixel(x, y);
      out << int(RedOf(c)) << " " << int(GreenOf(c)) << " " << int(BlueOf(c)) << "\n";
    }
}

// Takes the header as plain tokens, so a file with comment lines would not parse, and ignores the
// maximum value, so samples must already be 0 to 255. If the file can't be opened, w and h keep
// the caller's values and the result is empty.
std::vector<uint32_t> ReadPlainPpm(const std::string& path, int& w, int& h) {
  std::ifstream in(path);
  std::string magic;
  int maxv = 0;
  in >> magic >> w >> h >> maxv;
  std::vector<uint32_t> px;
  for (int i = 0; i < w * h; ++i) {
    int r, g, b;
    in >> r >> g >> b;
    px.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
  }
  return px;
}

// w / 255 of x plus (255 - w) / 255 of y, per channel including alpha.
TColor32 CombineColorsRef(TColor32 x, TColor32 y, uint32_t w) {
  TColor32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double v = (((x >> shift) & 0xFF) * double(w) + ((y >> shift) & 0xFF) * double(255 - w)) / 255;
    // The weights add up to 255, so the rounded value stays within 0 to 255 and can't spill into
    // the next channel.
    out |= TColor32(std::lround(v)) << shift;
  }
  return out;
}

// Each channel within one step (the blend rounds each product on its own).
::testing::AssertionResult Near(TColor32 a, TColor32 b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
      return ::testing::AssertionFailure() << std::hex << a << " vs " << b;
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(FillToBorder, FillsInsideARingAndLeavesTheRingAndTheOutside) {
  TBitmap32 b(40, 40);
  b.Clear(kWhite);
  TBitmap32Target t(b);
  TCanvas c(t);
  c.Pen.Color = clBlue;
  c.Pen.Width = 2;
  c.Brush.Style = bsClear;
  c.Ellipse(5, 5, 35, 35);
  // Needed because the fill paints in the ring's own RGB: afterwards the ring could no longer be
  // masked out by colour.
  const TBitmap32 before = b;
  b.GdiFloodFill(20, 20, clBlue);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool ring = (before.Pixel(x, y) & 0xFFFFFF) == 0x0000FF;
      // Measured from the pixel's middle. The ring is drawn at radius 15 with a pen 2 wide, so the
      // limits 12 and 16 leave a margin around it where rasterising may go either way.
      const double dx = x + 0.5 - 20, dy = y + 0.5 - 20;
      if (ring) continue;
      if (dx * dx + dy * dy < 12 * 12) {
        EXPECT_TRUE(Painted(b, x, y, 0x0000FF)) << x << "," << y;
      }
      if (dx * dx + dy * dy > 16 * 16) {
        EXPECT_EQ(b.Pixel(x, y), kWhite) << x << "," << y;
      }
    }
}

TEST(FillToBorder, ADiagonalGapDoesNotLetTheFillThroughAndABorderStartFillsNothing) {
  // A wall drawn as a diagonal of single pixels: its pixels touch only at corners.
  TBitmap32 b(12, 12);
  b.Clear(kWhite);
  // The wall is x + y = 11. A fill that also stepped diagonally would slip from (0, 10) to (1,
  // 11), between the wall pixels (0, 11) and (1, 10).
  for (int i = 0; i < 12; ++i) b.SetPixel(i, 11 - i, 0xFF00FF00);
  b.GdiFloodFill(0, 0, RGB(0, 255, 0));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      if (x + y < 11) {
        EXPECT_TRUE(Painted(b, x, y, 0x00FF00)) << x << "," << y;
      }
      if (x + y > 11) {
        EXPECT_EQ(b.Pixel(x, y), kWhite) << x << "," << y;
      }
    }
  // Alpha is not compared: a transparent pixel of the border colour is border too.
  TBitmap32 a(5, 1);
  a.Clear(kWhite);
  a.SetPixel(2, 0, 0x0000FF00);
  a.GdiFloodFill(0, 0, RGB(0, 255, 0));
  EXPECT_EQ(a.Pixel(4, 0), kWhite);
  EXPECT_TRUE(Painted(a, 1, 0, 0x00FF00));
  const TBitmap32 before = a;
  a.GdiFloodFill(2, 0, RGB(0, 255, 0));
  EXPECT_TRUE(a.EqualsBitmap(&before));
}

TEST(FillToBorder, MatchesImageMagickOnARandomMaze) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick convert is missing";
  TempDir dir;
  // The fixed seed gives the same maze on every run.
  std::mt19937 rng(17);
  const int w = 97, h = 83;
  TBitmap32 maze(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) maze.SetPixel(x, y, rng() % 100 < 38 ? kBlack : kWhite);
  // The start must not be a wall, or the fill would do nothing.
  maze.SetPixel(40, 40, kWhite);
  const std::string in = dir.File("maze.ppm"), out = dir.File("filled.ppm");
  WritePpm(maze, in);
  // Fill and border are both black, to match the single colour of GdiFloodFill. "-compress none"
  // makes the output the text form that ReadPlainPpm expects.
  const std::string cmd = "convert '" + in +
                          "' -fill '#000000' -bordercolor '#000000' -draw 'color 40,40 filltoborder' " +
                          "-compress none '" + out + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int ow = 0, oh = 0;
  const std::vector<uint32_t> theirs = ReadPlainPpm(out, ow, oh);
  // The size must match before theirs is indexed; ow and oh start at 0, so an unreadable file
  // stops here.
  ASSERT_EQ(ow, w);
  ASSERT_EQ(oh, h);
  maze.GdiFloodFill(40, 40, clBlack);
  int differ = 0, filled = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      differ += (maze.Pixel(x, y) & 0xFFFFFF) != theirs[size_t(y) * w + x];
      filled += maze.Pixel(x, y) == 0;  // painted pixels carry alpha 0
    }
  EXPECT_EQ(differ, 0);
  // More than one means the fill spread beyond its start pixel, so two untouched pictures can't
  // pass as equal.
  EXPECT_GT(filled, 1);
}

TEST(ReplaceColor, MatchesExactlyAtToleranceZeroElseByLuminance) {
  TBitmap32 b(4, 1);
  b.SetPixel(0, 0, 0xFF102030);
  b.SetPixel(1, 0, 0x80102030);  // same colour, other alpha
  b.SetPixel(2, 0, 0xFF112030);  // luminance 0.3 higher
  b.SetPixel(3, 0, 0xFFFFFFFF);
  TBitmap32 exact = b;
  // At tolerance 0 the alpha counts too, so pixel 1 with alpha 0x80 is left alone.
  exact.ColorizeBrush(0xFF102030, 0xFFAA0000, 0xFF00AA00, 0, 255);
  EXPECT_EQ(exact.Pixel(0, 0), 0xFFAA0000u);
  EXPECT_EQ(exact.Pixel(1, 0), 0x80102030u);
  EXPECT_EQ(exact.Pixel(2, 0), 0xFF112030u);
  TBitmap32 near = b;
  near.ColorizeBrush(0xFF102030, 0xFFAA0000, 0xFF00AA00, 1, 128);
  // By luminance the alpha is ignored, and the 0.3 difference of pixel 2 is within the tolerance
  // of 1.
  EXPECT_EQ(near.Pixel(1, 0), 0xFFAA0000u);
  EXPECT_EQ(near.Pixel(2, 0), 0xFFAA0000u);
  EXPECT_EQ(near.Pixel(3, 0), 0xFFFFFFFFu);
  TBitmap32 all = b;
  all.ColorizeBrush(0xFF102030, 0xFFAA0000, 0xFF00AA00, 255, 255);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(all.Pixel(x, 0), 0xFFAA0000u);
  TBitmap32 clear = b;
  clear.ColorizeBrush(0xFF102030, 0xFFAA0000, 0xFF00AA00, 0, 0);
  EXPECT_EQ(clear.Pixel(0, 0), 0x00AA0000u);
}

// Opacity 256 mixes the fill with the pixel itself; lower values mix it with the second colour,
// then blend that over the pixel. At opacity 100 with j = 128, red goes 0 and 255 to 127, then
// (127 x 100 + 32 x 155) / 255 = 69. At 0 the pixel keeps its colour.
TEST(ReplaceColor, TextureAndGradientMixesByOpacity) {
  // Texture of intensity J = 128 (grey 128 gives (128 * 256) >> 8).
  const TColor32 p = 0xFF204060, fill = 0xFFFF0000, second = 0xFF0000FF;
  const uint32_t j = uint32_t(Intensity(0xFF808080));
  struct Case {
    int opacity;
    TColor32 want;
  } cases[] = {
      {256, CombineColorsRef(p, fill, j)},
      {255, CombineColorsRef(second, fill, j)},
      {100, CombineColorsRef(CombineColorsRef(second, fill, j), p, 100)},
      {0, CombineColorsRef(CombineColorsRef(second, fill, j), p, 0)},
  };
  for (const Case& c : cases) {
    TBitmap32 b(3, 2);
    b.Clear(p);
    b.TextureFill = true;
    b.Texture = std::make_unique<TBitmap32>(2, 2);
    b.Texture->Clear(0xFF808080);
    b.ColorizeBrush(p, fill, second, 0, c.opacity);
    // Column 2 lies past the texture's two columns, so the texture has to cover pixels beyond its
    // own width.
    EXPECT_TRUE(Near(b.Pixel(2, 1), c.want)) << c.opacity;
  }
  // A texture left without area mixes nothing (the plain fill colour is used).
  TBitmap32 b(2, 2);
  b.Clear(p);
  b.TextureFill = true;
  b.Texture = std::make_unique<TBitmap32>();
  b.ColorizeBrush(p, fill, second, 0, 255);
  EXPECT_EQ(b.Pixel(1, 1), fill);
  // The gradient overwrites the texture with the rendered gradient of the image's size.
  TBitmap32 g(30, 20);
  g.Clear(p);
  g.GradientFill = true;
  g.Texture = std::make_unique<TBitmap32>(4, 4);
  // The style is read from the texture bitmap, not from the picture being recoloured.
  g.Texture->GradientStyle = 1;
  g.ColorizeBrush(p, 0xFF000000, 0xFFFFFFFF, 0, 255);
  EXPECT_EQ(g.Texture->Width(), 30);
  EXPECT_EQ(g.Texture->Height(), 20);
  EXPECT_NE(g.Pixel(0, 10), g.Pixel(29, 10));
}

TEST(ReplaceColor, IsWhatTheColourEraserRunsOnItsDab) {
  TBitmap32 image(6, 6);
  image.Clear(0xFFFF0000);
  image.SetPixel(0, 0, 0xFF0000FF);
  // The settings go in through a temporary engine, and the one built below has to see them, so the
  // context must outlive the engine that hands it out.
  TDrawContext& ctx = TBrushEngine(image).Context();
  ctx.Mode = bmColorErase;
  ctx.Tip->SetSize(6, 6);
  ctx.Tip->Clear(kWhite);
  ctx.Dab->SetSize(6, 6);
  *ctx.Source = image;
  ctx.Alpha = 255;
  TBitmap32Fields& s = image;
  s.PenColor = 0xFF00FF00;
  s.ToolStrength = 0;
  TBrushEngine engine(image);
  TDabRect none;
  // Red is the colour to erase and PenColor replaces it; the blue corner lies under the same dab
  // and must survive.
  engine.ApplyBrushDab(nullptr, 0, 0, none, 0xFFFF0000);
  EXPECT_EQ(image.Pixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(image.Pixel(0, 0), 0xFF0000FFu);
}
