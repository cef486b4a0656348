// The FreeType text layer against python3-pil's FreeType renderer: DejaVu Sans at the same em,
// drawn with its top-left at the top of the ascent ("la" anchor), which is where our cell
// starts (DejaVu's Windows ascent is its ascender).
#include <gtest/gtest.h>

#include <cmath>

#include "paint/canvas.h"
#include "paint/freetype_faces.h"
#include "paint/freetype_text.h"
#include "tests/paint/freetype_text_support.h"

namespace {

struct PilCase {
  int points;  // the em in pixels is in the comment of the table
  const char* text;
  double advance;                // ImageFont.getlength
  int left, top, right, bottom;  // Image.getbbox of the text drawn at (0, 0)
};

// ImageFont.truetype("DejaVuSans.ttf", em, layout_engine=BASIC); ems 11, 16, 24, 37.
const PilCase kPil[] = {
    {8, "Mg", 16, 1, 3, 15, 13},
    {8, "Hello", 28, 1, 2, 28, 11},
    {8, "WAVE", 34, 0, 3, 34, 11},
    {8, "Tessarine 2026", 86.98, -1, 3, 87, 11},
    {12, "Mg", 24, 1, 3, 23, 18},
    {12, "Hello", 40, 1, 3, 39, 15},
    {12, "WAVE", 47.97, 0, 3, 48, 15},
    {12, "x", 9, 0, 6, 9, 15},
    {12, "Tessarine 2026", 121.97, -1, 3, 122, 15},
    {18, "Mg", 36, 2, 5, 35, 28},
    {18, "Hello", 62, 2, 5, 61, 23},
    {18, "WAVE", 70.97, 0, 5, 70, 23},
    {18, "Tessarine 2026", 185.94, -1, 5, 185, 23},
    {28, "Mg", 55, 3, 8, 53, 43},
    {28, "Hello", 94, 3, 7, 92, 35},
    {28, "WAVE", 109.94, 1, 8, 109, 35},
    {28, "x", 22, 1, 15, 21, 35},
    {28, "Tessarine 2026", 285.91, -1, 7, 284, 35},
};

using FreeTypeText = FreeTypeTextTest;

TEST_F(FreeTypeText, InkBoxesAndAdvancesMatchPil) {
  for (const PilCase& c : kPil) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.points) + " pt");
    TBitmap32 b(400, 100);
    b.Clear(0xFF000000);
    b.Font = DejaVu(c.points);
    EXPECT_NEAR(b.MeasureText(c.text).cx, c.advance, 2.0);
    b.TextOut(20, 20, c.text);
    const TRect ink = InkBox(b, [](TColor32 p) { return (p & 0xFF) != 0; });
    EXPECT_NEAR(ink.Left - 20, c.left, 2);
    EXPECT_NEAR(ink.Top - 20, c.top, 2);
    EXPECT_NEAR(ink.Right - 20, c.right, 2);
    EXPECT_NEAR(ink.Bottom - 20, c.bottom, 2);
  }
}

TEST_F(FreeTypeText, CellHeightIsWindowsAscentPlusDescent) {
  // DejaVu Sans: usWinAscent 1901, usWinDescent 483 in an em of 2048 units.
  for (int points : {8, 12, 18, 28, 72}) {
    TFont f = DejaVu(points);
    const int em = f.PixelHeight();
    const int expected = int(std::lround(1901.0 * em / 2048)) + int(std::lround(483.0 * em / 2048));
    EXPECT_EQ(TextRasterizer()->Measure(f, "Mg").cy, expected) << points;
    EXPECT_EQ(TextRasterizer()->Measure(f, "").cy, expected) << points;
    EXPECT_EQ(TextRasterizer()->Ascent(f), int(std::lround(1901.0 * em / 2048))) << points;
  }
}

TEST_F(FreeTypeText, QualityDecidesBetweenGreyAndOnOffCoverage) {
  struct Case {
    TFontQuality quality;
    bool grey;
  } cases[] = {{fqDefault, true}, {fqProof, true}, {fqAntialiased, true}, {fqNonAntialiased, false}};
  for (const Case& c : cases) {
    TFont f = DejaVu(18);
    f.Quality = c.quality;
    const TGlyphMask m = TextRasterizer()->Render(f, "Sago");
    bool grey = false;
    for (uint8_t v : m.Coverage) grey = grey || (v != 0 && v != 255);
    EXPECT_EQ(grey, c.grey) << int(c.quality);
  }
}

TEST_F(FreeTypeText, StylesChangeTheInk) {
  TFont plain = DejaVu(18);
  auto inked = [](const TGlyphMask& m) {
    int n = 0;
    for (uint8_t v : m.Coverage) n += v;
    return n;
  };
  const TGlyphMask base = TextRasterizer()->Render(plain, "Hello");
  // Bold has more ink.
  EXPECT_GT(inked(TextRasterizer()->Render(DejaVu(18, fsBold), "Hello")), inked(base) * 11 / 10);
  // A family with one upright face: fontconfig asks for synthetic bold and slant.
  TFont math = DejaVu(18);
  math.Name = "DejaVu Math TeX Gyre";
  TFont mathBoldItalic = math;
  mathBoldItalic.Style = fsBold | fsItalic;
  const TGlyphMask upright = TextRasterizer()->Render(math, "llll");
  const TGlyphMask synthetic = TextRasterizer()->Render(mathBoldItalic, "llll");
  EXPECT_GT(inked(synthetic), inked(upright) * 11 / 10);
  // Slanted, the top row's ink starts further right than the bottom row's.
  auto firstInk = [](const TGlyphMask& m, int y) {
    for (int x = 0; x < m.Width; ++x)
      if (m.At(x, y) > 128) return x;
    return m.Width;
  };
  EXPECT_GT(firstInk(synthetic, 1) - firstInk(synthetic, synthetic.Height - 2),
            firstInk(upright, 1) - firstInk(upright, upright.Height - 2) + 2);
  // Underline adds a row below the baseline as long as the advance.
  const TGlyphMask under = TextRasterizer()->Render(DejaVu(18, fsUnderline), "Hello");
  const int asc = TextRasterizer()->Ascent(plain);
  EXPECT_GT(under.Top + under.Height, asc);
  int row = -1;
  for (int y = under.Height - 1; y >= 0 && row < 0; --y) {
    int n = 0;
    for (int x = 0; x < under.Width; ++x) n += under.At(x, y) == 255;
    if (n >= TextRasterizer()->Measure(plain, "Hello").cx - 1) row = y + under.Top;
  }
  EXPECT_GT(row, asc);
  // Strike-out crosses the letters above the baseline.
  const TGlyphMask strike = TextRasterizer()->Render(DejaVu(18, fsStrikeOut), "a a");
  bool crossed = false;
  for (int y = 0; y < strike.Height; ++y) {
    if (y + strike.Top >= asc) break;
    int n = 0;
    for (int x = 0; x < strike.Width; ++x) n += strike.At(x, y) == 255;
    crossed = crossed || n >= TextRasterizer()->Measure(plain, "a a").cx - 1;
  }
  EXPECT_TRUE(crossed);
}

TEST_F(FreeTypeText, EscapementTurnsTheTextAboutItsReferencePoint) {
  TFont f = DejaVu(18);
  f.Orientation = 900;  // upwards
  const TGlyphMask m = TextRasterizer()->Render(f, "Hello");
  const int adv = TextRasterizer()->Measure(DejaVu(18), "Hello").cx;
  // Turned a quarter anticlockwise the line runs up from the reference point, its top to the left.
  EXPECT_LE(m.Top, -adv + 3);
  EXPECT_GE(m.Top + m.Height, -3);
  EXPECT_GE(m.Left, -2);
  EXPECT_LE(m.Left + m.Width, TextRasterizer()->Measure(f, "Hello").cy + 2);
  EXPECT_GT(m.Height, m.Width);
}

// A metafile's text may give any advances. Underlined and turned, a line of millions of pixels
// spans a box of millions squared: it is left out rather than allocated point by point.
TEST_F(FreeTypeText, AnUnderlineOfAnyLengthTurnedKeepsTheMaskBounded) {
  TFont f = DejaVu(18, fsUnderline);
  f.Orientation = 450;
  for (double advance : {40.0, 3e6}) {
    SCOPED_TRACE(advance);
    const std::vector<double> advances = {advance};
    const TMeasuredRun run = RenderTextRun(f, 18, U"H", &advances);
    EXPECT_DOUBLE_EQ(run.Width, advance);
    EXPECT_LE(int64_t(run.Mask.Width) * run.Mask.Height, int64_t(1) << 26);
    // A short line is still drawn: its box is wider than the letter alone.
    if (advance < 100) EXPECT_GT(run.Mask.Width, 30);
  }
}

TEST_F(FreeTypeText, ClassicFacesResolveToTheDesktopSansFace) {
  for (const char* name : {"Arial", "MS Sans Serif", "sans-serif"}) {
    TFont f = DejaVu(12);
    f.Name = name;
    EXPECT_EQ(TextRasterizer()->Measure(f, "Hello World"), TextRasterizer()->Measure(DejaVu(12), "Hello World"))
        << name;
  }
  EXPECT_EQ(DesktopFamilyFor("Arial"), "sans-serif");
  EXPECT_EQ(DesktopFamilyFor("ms sans serif"), "sans-serif");
  EXPECT_EQ(DesktopFamilyFor("DejaVu Serif"), "DejaVu Serif");
}

TEST_F(FreeTypeText, TextsDecodeAsUtf8OrWindows1252) {
  struct Case {
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"abc", U"abc"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
      {"\xE9t\xE9", U"\u00E9t\u00E9"},  // Windows-1252 bytes
      {"\x80", U"\u20AC"},              // the euro sign
      {"\xC3", U"\u00C3"},              // a cut-off sequence
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xC0\x80", U"\u00C0\u20AC"},            // overlong: two 1252 bytes
      {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},  // a surrogate is no character
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeText(c.bytes), c.chars) << c.bytes;
}

TEST_F(FreeTypeText, HostileSizesAndTextsStaySafe) {
  TFont f = DejaVu(12);
  for (int size : {0, -12, 1, 100000, -100000}) {
    f.Size = size;
    TextRasterizer()->Measure(f, "Hg");
    TextRasterizer()->Render(f, "Hg");
  }
  f.Size = 12;
  f.Name = "No Such Face At All";
  EXPECT_GT(TextRasterizer()->Measure(f, "Hg").cx, 0);  // fontconfig falls back to a face
  EXPECT_TRUE(TextRasterizer()->Render(DejaVu(12), "").Coverage.empty());
  EXPECT_TRUE(TextRasterizer()->Render(DejaVu(12), "   ").Coverage.empty());
  TextRasterizer()->Render(DejaVu(12), std::string("\0\xFF\xFE\x01", 4));
}

}  // namespace
