/*
 * Paints small figures on 32-bit and palette bitmaps through their canvas and compares the pixels
 * left behind with hand-drawn pictures or computed values. In the picture tests a case runs a
 * drawing function on a fresh white surface, the surface is turned into rows of symbols, and that
 * text is compared with the expected rows. The other tests set up their own surfaces for raster
 * operations, colour conversion, text, change notices and coordinates near the limits of int. The
 * text rasterizer is set for the whole program, so the text test installs its own and takes it out
 * again at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/form_bitmap.h"
#include "paint/region.h"

namespace {

// Pictures of a surface cleared to opaque white: '.' untouched, '#' black pen pixels,
// 'o' blue brush pixels, 'r' red; device writes leave alpha 0, so each symbol is also a
// check of the alpha byte.
std::string Art(const TBitmap32& b) {
  std::string s;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      TColor32 p = b.Pixel(x, y);
      // The whole 32-bit value is compared, so black with alpha 255 (0xFF000000) comes out as '?'
      // and fails the case, although it would look the same on screen.
      s += p == 0xFFFFFFFF ? '.' : p == 0x00000000 ? '#' : p == 0x000000FF ? 'o' : p == 0x00FF0000 ? 'r' : '?';
    }
    s += '\n';
  }
  return s;
}

// Ends every row with a newline, the last one too, because Art does the same and the two strings
// are compared as they are.
std::string Lines(std::initializer_list<const char*> rows) {
  std::string s;
  for (const char* r : rows) s += std::string(r) + "\n";
  return s;
}

// One picture test. The expected text needs height rows of width symbols, and draw receives a
// canvas whose brush is already blue.
struct DrawCase {
  const char* name;
  int width, height;
  std::function<void(TCanvas&)> draw;
  std::string expected;
};

// Gives each case its own bitmap, so pen modes, clip regions and brush styles set by one case
// cannot leak into the next.
void RunCases(const std::vector<DrawCase>& cases) {
  for (const DrawCase& c : cases) {
    TBitmap32 b(c.width, c.height);
    b.Clear(0xFFFFFFFF);
    TCanvas& canvas = b.Canvas();
    // Only the brush colour is set here. The pen keeps its defaults, and the pictures count on
    // those being a black, solid pen one pixel wide that overwrites.
    canvas.Brush.Color = clBlue;
    c.draw(canvas);
    EXPECT_EQ(Art(b), c.expected) << c.name << "\n" << Art(b);
  }
}

}  // namespace

// A line paints its start and stops short of its end: from 1 to 5 it covers columns 1 to 4, and
// backwards from 5 to 1 columns 5 to 2. A line whose two ends coincide therefore paints nothing.
TEST(Canvas, LinesLeaveOutTheirEndPoint) {
  RunCases({
      {"horizontal", 7, 1, [](TCanvas& c) { c.MoveTo(1, 0); c.LineTo(5, 0); }, Lines({".####.."})},
      {"backwards", 7, 1, [](TCanvas& c) { c.MoveTo(5, 0); c.LineTo(1, 0); }, Lines({"..####."})},
      {"vertical", 1, 4, [](TCanvas& c) { c.MoveTo(0, 0); c.LineTo(0, 3); }, Lines({"#", "#", "#", "."})},
      {"diagonal", 4, 4, [](TCanvas& c) { c.MoveTo(0, 0); c.LineTo(3, 3); }, Lines({"#...", ".#..", "..#.", "...."})},
      {"shallow", 7, 3, [](TCanvas& c) { c.MoveTo(0, 0); c.LineTo(6, 2); },
       Lines({"##.....", "..###..", ".....#."})},
      {"steep up", 3, 5, [](TCanvas& c) { c.MoveTo(0, 4); c.LineTo(2, 0); },
       Lines({"...", ".#.", ".#.", "#..", "#.."})},
      {"single point", 3, 1, [](TCanvas& c) { c.MoveTo(1, 0); c.LineTo(1, 0); }, Lines({"..."})},
      // Xor with white turns white into black once; a joint drawn twice would come back white.
      {"polyline joints once", 5, 3,
       [](TCanvas& c) {
         c.Pen.Mode = pmXor;
         c.Pen.Color = clWhite;
         // The last point of the polyline, (0, 2), is left out as with a single line, which is why
         // the bottom row opens with '.'.
         c.Polyline({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
       },
       Lines({"#####", "....#", ".####"})},
  });
}

// Dots run three pixels on and three off, so 14 pixels give on 0-2, off 3-5, on 6-8, off 9-11, on
// 12-13. The gaps take the brush colour unless the brush is clear. Wide lines do reach their end
// point: width 3 from column 2 to 6 covers columns 1 to 7, one pixel past both ends.
TEST(Canvas, PenStylesAndWidths) {
  RunCases({
      {"dotted, clear brush", 14, 1,
       [](TCanvas& c) { c.Pen.Style = psDot; c.Brush.Style = bsClear; c.MoveTo(0, 0); c.LineTo(14, 0); },
       Lines({"###...###...##"})},
      {"dotted, gaps in the brush colour", 8, 1,
       [](TCanvas& c) { c.Pen.Style = psDot; c.MoveTo(0, 0); c.LineTo(8, 0); }, Lines({"###ooo##"})},
      {"clear pen draws nothing", 4, 1, [](TCanvas& c) { c.Pen.Style = psClear; c.MoveTo(0, 0); c.LineTo(4, 0); },
       Lines({"...."})},
      {"width 3, round ends", 9, 5, [](TCanvas& c) { c.Pen.Width = 3; c.MoveTo(2, 2); c.LineTo(6, 2); },
       Lines({".........", ".#######.", ".#######.", ".#######.", "........."})},
      // Pixels exactly on the pen's edge go to the top and left side.
      {"width 2 leans up and left", 6, 4, [](TCanvas& c) { c.Pen.Width = 2; c.MoveTo(1, 2); c.LineTo(4, 2); },
       Lines({"......", ".####.", "#####.", "......"})},
  });
}

// Boxes exclude their right and bottom edges: Rectangle(1, 1, 6, 5) covers columns 1 to 5 and rows
// 1 to 4. Without a pen the fill loses one more column and row and ends at column 4, row 3.
// Polygon vertices are points instead, so the pen paints the pixels at the vertices themselves,
// while a fill without pen from 1 to 4 covers 1 to 3.
TEST(Canvas, FigureEdges) {
  RunCases({
      {"rectangle", 7, 5, [](TCanvas& c) { c.Rectangle(1, 1, 6, 5); },
       Lines({".......", ".#####.", ".#ooo#.", ".#ooo#.", ".#####."})},
      {"rectangle without pen is one smaller", 7, 5,
       [](TCanvas& c) { c.Pen.Style = psClear; c.Rectangle(1, 1, 6, 5); },
       Lines({".......", ".oooo..", ".oooo..", ".oooo..", "......."})},
      {"rectangle, clear brush", 5, 4, [](TCanvas& c) { c.Brush.Style = bsClear; c.Rectangle(0, 0, 5, 4); },
       Lines({"#####", "#...#", "#...#", "#####"})},
      // A wide pen is centred on the outline (columns 2 and 7): one pixel grows outside.
      {"rectangle, pen width 3", 10, 10, [](TCanvas& c) { c.Pen.Width = 3; c.Rectangle(2, 2, 8, 8); },
       Lines({"..........", ".########.", ".########.", ".########.", ".###oo###.", ".###oo###.", ".########.",
              ".########.", ".########.", ".........."})},
      {"fill rect", 5, 4, [](TCanvas& c) { c.FillRect({1, 1, 4, 3}); },
       Lines({".....", ".ooo.", ".ooo.", "....."})},
      {"frame rect", 5, 4, [](TCanvas& c) { c.FrameRect({0, 0, 5, 4}); },
       Lines({"ooooo", "o...o", "o...o", "ooooo"})},
      {"ellipse", 12, 10, [](TCanvas& c) { c.Ellipse(1, 1, 11, 9); },
       Lines({"............", "....####....", "..##oooo##..", ".#oooooooo#.", ".#oooooooo#.", ".#oooooooo#.",
              ".#oooooooo#.", "..##oooo##..", "....####....", "............"})},
      {"small circle", 5, 5, [](TCanvas& c) { c.Ellipse(0, 0, 5, 5); },
       Lines({".###.", "#ooo#", "#ooo#", "#ooo#", ".###."})},
      {"rounded rectangle", 10, 6, [](TCanvas& c) { c.RoundRect(0, 0, 10, 6, 6, 6); },
       Lines({".########.", "#oooooooo#", "#oooooooo#", "#oooooooo#", "#oooooooo#", ".########."})},
      {"triangle, vertices are pixel centres", 8, 8, [](TCanvas& c) { c.Polygon({{1, 1}, {6, 1}, {1, 6}}); },
       Lines({"........", ".######.", ".#ooo#..", ".#oo#...", ".#o#....", ".##.....", ".#......", "........"})},
      {"square polygon without pen", 6, 6,
       [](TCanvas& c) { c.Pen.Style = psClear; c.Polygon({{1, 1}, {4, 1}, {4, 4}, {1, 4}}); },
       Lines({"......", ".ooo..", ".ooo..", ".ooo..", "......", "......"})},
  });
}

TEST(Canvas, FillModesOfPolyPolygons) {
  // Both squares run in the same direction. A point in the inner one is enclosed twice: alternate
  // mode sees an even count and leaves it empty, winding mode sees the sum 2, which is not zero,
  // and fills it. Reversing one square would make that sum 0 and change the second picture.
  const std::vector<std::vector<TPoint>> nested = {{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}};
  RunCases({
      {"alternate leaves a hole", 6, 6,
       [&](TCanvas& c) { c.Pen.Style = psClear; c.PolyPolygon(nested, TFillMode::fmAlternate); },
       Lines({"oooooo", "oooooo", "oo..oo", "oo..oo", "oooooo", "oooooo"})},
      {"winding fills it", 6, 6,
       [&](TCanvas& c) { c.Pen.Style = psClear; c.PolyPolygon(nested, TFillMode::fmWinding); },
       Lines({"oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo"})},
  });
}

// After the box come the start point and then the end point. From (12, 6) on the right to (6, 0)
// at the top is a quarter turn anticlockwise, and swapping the two points gives the remaining
// three quarters. The surfaces of 7 rows cut off the lower half of the 12 x 12 box, which these
// figures hardly touch.
TEST(Canvas, ArcsAndPiesRunAnticlockwise) {
  RunCases({
      {"arc from the right to the top: upper right quarter", 12, 7,
       [](TCanvas& c) { c.Arc(0, 0, 12, 12, 12, 6, 6, 0); },
       Lines({"......##....", "........##..", "..........#.", "..........#.", "...........#", "...........#",
              "............"})},
      {"arc from the top to the right: the other three quarters", 12, 12,
       [](TCanvas& c) { c.Arc(0, 0, 12, 12, 6, 0, 12, 6); },
       Lines({"....##......", "..##........", ".#..........", ".#..........", "#...........", "#...........",
              "#..........#", "#..........#", ".#........#.", ".#........#.", "..##....##..", "....####...."})},
      {"pie, upper right", 12, 7, [](TCanvas& c) { c.Pie(0, 0, 12, 12, 12, 6, 6, 0); },
       Lines({"......##....", "......#o##..", "......#ooo#.", "......#ooo#.", "......#oooo#", ".....#o#####",
              ".....##....."})},
  });
}

// Hatches repeat every 8 pixels, so the horizontal one paints rows 0 and 8 of the 9 and leaves the
// rest as it was.
TEST(Canvas, BrushPatterns) {
  RunCases({
      {"horizontal hatch leaves the background", 4, 9,
       [](TCanvas& c) { c.Brush.Style = bsHorizontal; c.FillRect({0, 0, 4, 9}); },
       Lines({"oooo", "....", "....", "....", "....", "....", "....", "....", "oooo"})},
      {"diagonal cross", 8, 4, [](TCanvas& c) { c.Brush.Style = bsDiagCross; c.FillRect({0, 0, 8, 4}); },
       Lines({"o......o", ".o....o.", "..o..o..", "...oo..."})},
      {"8 x 8 pattern, clear bits in the pattern background", 8, 2,
       [](TCanvas& c) {
         c.Brush.Style = bsPattern;
         // A byte is one row with its highest bit at the left: 0xF0 is 11110000, four pixels in
         // the brush colour and then four in the pattern background. 0x0F gives the reverse in the
         // second row.
         c.Brush.Pattern = {0xF0, 0x0F, 0, 0, 0, 0, 0, 0};
         c.Brush.PatternBackground = clRed;
         c.FillRect({0, 0, 8, 2});
       },
       Lines({"oooorrrr", "rrrroooo"})},
  });
}

TEST(Canvas, ClipRegionLimitsEveryWrite) {
  TBitmap32 src(6, 6);
  // Red with alpha 0, since the block copy carries the alpha byte along and Art knows red only in
  // that form.
  src.Clear(0x00FF0000);
  RunCases({
      {"fill through an elliptic clip", 6, 6,
       [](TCanvas& c) {
         // The region is a local of the drawing function, so it has to outlive the drawing done
         // under it, here the fill.
         TRegion clip = TRegion::Ellipse({0, 0, 6, 6});
         c.SetClipRegion(&clip);
         c.FillRect({0, 0, 6, 6});
       },
       Lines({".oooo.", "oooooo", "oooooo", "oooooo", "oooooo", ".oooo."})},
      {"line through a rectangular clip", 6, 1,
       [](TCanvas& c) {
         TRegion clip = TRegion::FromRect({2, 0, 4, 1});
         c.SetClipRegion(&clip);
         c.MoveTo(0, 0);
         c.LineTo(6, 0);
       },
       Lines({"..##.."})},
      {"block copy through a clip", 6, 2,
       [&](TCanvas& c) {
         // Taking the middle columns out of the full box leaves two separate pieces, columns 0-1
         // and 4-5, so one copy has to be split around the gap.
         TRegion clip = TRegion::Combine(TRegion::FromRect({0, 0, 6, 2}), TRegion::FromRect({2, 0, 4, 2}),
                                         TRegionCombine::rcDiff);
         c.SetClipRegion(&clip);
         c.BitBlt(0, 0, 6, 2, src.Canvas(), 0, 0, cmSrcCopy);
       },
       Lines({"rr..rr", "rr..rr"})},
      {"clip removed again", 2, 1,
       [](TCanvas& c) {
         TRegion clip = TRegion::FromRect({0, 0, 1, 1});
         c.SetClipRegion(&clip);
         // The removed clip covered column 0 alone, so blue in column 1 shows that nullptr lifts
         // the limit.
         c.SetClipRegion(nullptr);
         c.FillRect({0, 0, 2, 1});
       },
       Lines({"oo"})},
  });
}

TEST(Canvas, PenRasterOperations) {
  // Pen value 0x0000FF0F (device colour $0FFF00 as red $0F... ) over destination 0xFF3355F0.
  const TColor pen = RGB(0x00, 0xFF, 0x0F);  // 0x00 00FF0F as a pixel: R 00, G FF, B 0F
  // The mask m takes the alpha byte out of the results: pen writes leave alpha 0, and pmNop alone
  // keeps the destination's 0xFF. For pmXor, 0x0000FF0F ^ 0xFF3355F0 is 0xFF33AAFF, and masked
  // 0x0033AAFF. Red and blue differ in p, so swapped channels would show.
  const uint32_t p = 0x0000FF0F, d = 0xFF3355F0, m = 0x00FFFFFF;
  const struct {
    TPenMode mode;
    uint32_t expected;
  } cases[] = {
      {pmCopy, p},
      {pmMask, p & d & m},
      {pmMerge, (p | d) & m},
      {pmXor, (p ^ d) & m},
      {pmNot, ~d & m},
      {pmNotCopy, ~p & m},
      {pmNotXor, ~(p ^ d) & m},
      {pmMaskNotPen, ~p & d & m},
      {pmMergePenNot, (p | ~d) & m},
      {pmBlack, 0},
      {pmWhite, m},
      {pmNop, d},
  };
  for (const auto& c : cases) {
    TBitmap32 b(3, 1);
    b.Clear(d);
    TCanvas& canvas = b.Canvas();
    canvas.Pen.Color = pen;
    canvas.Pen.Mode = c.mode;
    canvas.MoveTo(0, 0);
    canvas.LineTo(2, 0);
    EXPECT_EQ(b.Pixel(1, 0), c.expected) << "mode " << int(c.mode);
    // The line from 0 to 2 paints pixels 0 and 1, so its end point must still hold the old value
    // in each of the modes.
    EXPECT_EQ(b.Pixel(2, 0), d);
  }
  // Xor twice restores the picture (alpha aside): the editor's rubber bands rely on it.
  TBitmap32 b(5, 5);
  // Alpha is 0 from the start, because pen writes clear it. With an opaque ground the second pass
  // would bring back the colour but not the full 32-bit value.
  b.Clear(0x00123456);
  TCanvas& canvas = b.Canvas();
  canvas.Pen.Mode = pmXor;
  canvas.Pen.Color = clWhite;
  canvas.Brush.Style = bsClear;
  // The corners belong to two sides each and must still be inverted once: 0x00123456 ^ 0x00FFFFFF
  // is 0x00EDCBA9, whereas a corner inverted twice would read 0x00123456 already.
  canvas.Rectangle(0, 0, 5, 5);
  EXPECT_EQ(b.Pixel(0, 0), 0x00EDCBA9u);
  canvas.Rectangle(0, 0, 5, 5);
  EXPECT_EQ(b.Pixel(4, 4), 0x00123456u);
}

// Unlike pen modes, block transfers combine all 32 bits, so the expected values are not masked.
// For cmSrcInvert, 0x00F0F0F0 ^ 0xFF33CC55 is 0xFFC33CA5, with the alpha byte inverted into the
// result as well.
TEST(Canvas, BlockTransferRasterOperations) {
  const uint32_t s = 0x00F0F0F0, d = 0xFF33CC55, pat = 0x000000FF;
  const struct {
    TCopyMode rop;
    uint32_t expected;
  } cases[] = {
      {cmSrcCopy, s},           {cmSrcAnd, s & d},           {cmSrcPaint, s | d},
      {cmSrcInvert, s ^ d},     {cmSrcErase, s & ~d},        {cmNotSrcCopy, ~s},
      {cmNotSrcErase, ~(s | d)}, {cmMergePaint, ~s | d},     {cmDstInvert, ~d},
      {cmBlackness, 0},         {cmWhiteness, 0xFFFFFFFF},   {cmPatCopy, pat},
      {cmPatInvert, pat ^ d},   {cmMergeCopy, pat & s},
  };
  for (const auto& c : cases) {
    TBitmap32 src(1, 1), dst(1, 1);
    src.Clear(s);
    dst.Clear(d);
    // The pattern operand comes from the destination's brush, not from the source canvas. Blue
    // reads as 0x000000FF, the value of pat.
    dst.Canvas().Brush.Color = clBlue;
    dst.Canvas().BitBlt(0, 0, 1, 1, src.Canvas(), 0, 0, c.rop);
    EXPECT_EQ(dst.Pixel(0, 0), c.expected) << std::hex << c.rop;
  }
}

TEST(Canvas, StretchAndColourKeyedCopies) {
  TBitmap32 src(2, 2);
  // The four pixels hold the values Art prints as '#', 'o', 'r' and '.', so the pictures show
  // where each source pixel ended up. A negative width mirrors: starting at x = 2 with width -2
  // fills columns 1 and 0 from the source's left to right.
  src.SetPixel(0, 0, 0x00000000);
  src.SetPixel(1, 0, 0x000000FF);
  src.SetPixel(0, 1, 0x00FF0000);
  src.SetPixel(1, 1, 0xFFFFFFFF);
  RunCases({
      {"stretch twice as large", 4, 4, [&](TCanvas& c) { c.StretchBlt(0, 0, 4, 4, src.Canvas(), 0, 0, 2, 2); },
       Lines({"##oo", "##oo", "rr..", "rr.."})},
      {"mirrored", 2, 2, [&](TCanvas& c) { c.StretchBlt(2, 0, -2, 2, src.Canvas(), 0, 0, 2, 2); },
       Lines({"o#", ".r"})},
      {"shrunk", 1, 1, [&](TCanvas& c) { c.StretchBlt(0, 0, 1, 1, src.Canvas(), 0, 0, 2, 2); }, Lines({"."})},
      {"key colour skipped", 4, 2,
       [&](TCanvas& c) {
         // The blue ground goes down first, so '.' in the lower right can come only from the white
         // source pixel, copied with its alpha of 255.
         c.FillRect({0, 0, 4, 2});
         c.TransparentCopy({0, 0, 4, 2}, src.Canvas(), {0, 0, 2, 2}, clBlue);
       },
       Lines({"##oo", "rr.."})},
  });
}

TEST(Canvas, MonochromeConversions) {
  // 1-bit to colour: 0 bits take the text (font) colour, 1 bits the background (brush) colour.
  TBitmap mono(2, 1, pf1bit);
  mono.SetPixelValue(1, 0, 1);
  TBitmap32 colour(2, 1);
  // Going from 1 bit to colour, the two colours are taken from the canvas drawn on. In the other
  // direction below, the brush of the source canvas decides.
  colour.Canvas().Font.Color = clRed;
  colour.Canvas().Brush.Color = clBlue;
  colour.Canvas().Draw(0, 0, mono);
  EXPECT_EQ(colour.Pixel(0, 0), 0x00FF0000u);
  EXPECT_EQ(colour.Pixel(1, 0), 0x000000FFu);
  // Colour to 1-bit: the source's background colour becomes 1, anything else 0.
  TBitmap32 picture(3, 1);
  picture.Clear(0x00FFFFFF);
  picture.SetPixel(1, 0, 0x00123456);
  // Set on the picture and not on the mask: pixels equal to this white become 1, and 0x00123456
  // becomes 0.
  picture.Canvas().Brush.Color = clWhite;
  TBitmap mask(3, 1, pf1bit);
  mask.Canvas().Draw(0, 0, picture);
  EXPECT_EQ(mask.PixelValue(0, 0), 1u);
  EXPECT_EQ(mask.PixelValue(1, 0), 0u);
  // Raster operations on indexed surfaces work on the palette index.
  TBitmap m2(1, 1, pf1bit);
  // Black is index 0 of the 1-bit surface, and its inverse within one bit is index 1.
  m2.Canvas().Pen.Mode = pmNot;
  m2.Canvas().SetPixels(0, 0, clBlack);
  m2.Canvas().MoveTo(0, 0);
  m2.Canvas().LineTo(1, 0);
  EXPECT_EQ(m2.PixelValue(0, 0), 1u);
}

TEST(Canvas, DrawingOnAPaletteBitmapUsesTheNearestEntry) {
  TBitmap b(2, 1, pf4bit);
  b.Canvas().Pen.Color = RGB(250, 5, 5);
  b.Canvas().MoveTo(0, 0);
  b.Canvas().LineTo(2, 0);
  EXPECT_EQ(b.PixelValue(0, 0), 9u);  // bright red in the standard 16 colours
  // Reading back returns the palette's red and not the RGB(250, 5, 5) asked for, as the surface
  // stores just the index.
  EXPECT_EQ(b.Canvas().Pixels(1, 0), clRed);
  // Column 5 lies outside the two-pixel bitmap, and such a read answers 0xFFFFFFFF.
  EXPECT_EQ(b.Canvas().Pixels(5, 0), 0xFFFFFFFFu);
}

namespace {

// A stand-in text rasterizer: every character is a 2 x 3 cell with a full left column.
class BlockText : public TTextRasterizer {
 public:
  // Must agree with the size Render produces, since alignment and pen movement in the tests below
  // are worked out from two columns per character.
  TSize Measure(const TFont&, std::string_view text) override { return {static_cast<int>(text.size()) * 2, 3}; }
  TGlyphMask Render(const TFont&, std::string_view text) override {
    TGlyphMask m;
    m.Width = static_cast<int>(text.size()) * 2;
    m.Height = 3;
    m.Coverage.assign(static_cast<size_t>(m.Width) * 3, 0);
    // Coverage holds one byte per pixel, row after row. For "ab" the mask is 4 wide, and columns 0
    // and 2 of its three rows get 255 while the others stay 0.
    for (size_t i = 0; i < text.size(); ++i)
      for (int y = 0; y < 3; ++y) m.Coverage[y * m.Width + i * 2] = 255;
    return m;
  }
};

}  // namespace

TEST(Canvas, TextGoesThroughTheInstalledRasterizer) {
  TBitmap32 b(6, 4);
  b.Clear(0xFFFFFFFF);
  // Relies on no earlier test having left a rasterizer installed.
  EXPECT_EQ(b.Canvas().TextWidth("ab"), 0);  // none installed: nothing measured or drawn
  SetTextRasterizer(std::make_shared<BlockText>());
  TCanvas& c = b.Canvas();
  c.Font.Color = clBlack;
  c.Brush.Color = clBlue;
  // The text box is filled with the brush colour, so the empty right column of a character shows
  // blue. Afterwards the pen stands at 1 + 4 = 5, one text width further on.
  c.TextOut(1, 1, "ab");
  EXPECT_EQ(Art(b), Lines({"......", ".#o#o.", ".#o#o.", ".#o#o."}));
  EXPECT_EQ(c.PenPos, (TPoint{5, 1}));
  b.Clear(0xFFFFFFFF);
  c.Brush.Style = bsClear;  // transparent background
  // Drawn from x = 1, 'a' has its bar in column 1 and 'b' in column 3. The rectangle ends before
  // column 2 and cuts off the second one.
  c.TextRect({0, 0, 2, 4}, 1, 0, "ab");
  EXPECT_EQ(Art(b), Lines({".#....", ".#....", ".#....", "......"}));
  // Formatted text: centred on both axes, one line.
  b.Clear(0xFFFFFFFF);
  // Horizontally (6 - 2) div 2 = 2, hence the bar in column 2.
  c.DrawText({0, 0, 6, 4}, "a", tfCenter | tfVCenter | tfSingleLine);
  EXPECT_EQ(Art(b), Lines({"..#...", "..#...", "..#...", "......"}));  // (4 - 3) div 2 = 0
  b.Clear(0xFFFFFFFF);
  // The result is the height of both lines, 2 * 3 = 6, although the rectangle has 4 rows. Lines
  // are aligned one by one: "a" starts at 6 - 2 = 4 and "bb" at 6 - 4 = 2, with just the first row
  // of "bb" still visible.
  EXPECT_EQ(c.DrawText({0, 0, 6, 4}, "a\nbb", tfRight), 6);
  EXPECT_EQ(Art(b), Lines({"....#.", "....#.", "....#.", "..#.#."}));
  // Puts back the state without a rasterizer for the tests that follow in the same program.
  SetTextRasterizer(nullptr);
}

TEST(Canvas, AbsurdCoordinatesStayCheap) {
  // Figures and lines far beyond the surface must neither hang nor exhaust memory.
  TBitmap32 b(8, 8);
  b.Clear(0xFFFFFFFF);
  TCanvas& c = b.Canvas();
  c.Brush.Color = clBlue;
  // Each coordinate fits an int, but the width of 4000000000 does not, so sizes have to be worked
  // out in a wider type and cut to the surface before any loop over pixels.
  c.FillRect({-2000000000, -2000000000, 2000000000, 2000000000});
  EXPECT_EQ(b.Pixel(7, 7), 0x000000FFu);
  c.MoveTo(-2000000000, 3);
  c.LineTo(2000000000, 3);
  EXPECT_EQ(b.Pixel(4, 3), 0x00000000u);
  c.Ellipse(-1500000000, -1500000000, 1500000000, 1500000000);
  c.Polygon({{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}});
  c.RoundRect(-1000000000, -1000000000, 1000000000, 1000000000, 50, 50);
  c.Pie(-2000000000, -2000000000, 2000000000, 2000000000, 2000000000, 0, 0, -2000000000);
  // The same pie at half the size: its width of 2000000000 still fits an int, while that of the
  // call before does not.
  c.Pie(-1000000000, -1000000000, 1000000000, 1000000000, 1000000000, 0, 0, -1000000000);
  c.Brush.Style = bsDiagCross;
  c.Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
  c.Brush.Style = bsSolid;
  c.Arc(-2000000000, -2000000000, 2000000000, 2000000000, 2000000000, 0, 0, -2000000000);
  TBitmap32 src(2, 2);
  // Starts at -2000000000 and ends at 100000000, so the surface lies inside the stretched picture
  // and the source position has to be computed rather than counted up from the left edge.
  c.StretchBlt(-2000000000, -2000000000, 2100000000, 2100000000, src.Canvas(), 0, 0, 2, 2);
  c.TransparentCopy({-2000000000, -2000000000, 2000000000, 2000000000}, src.Canvas(), {0, 0, 2, 2}, clRed);
  c.Pen.Width = 3;
  c.MoveTo(-2000000000, -2000000000);
  c.LineTo(2000000000, 2000000000);
  c.Pen.Width = 1;
  // The dots must find their place in the pattern without walking the two thousand million pixels
  // that precede the surface.
  c.Pen.Style = psDot;
  c.MoveTo(0, 2000000000);
  c.LineTo(0, -2000000000);
  // The calls since the row 3 check have no expected picture. Getting here in reasonable time is
  // the result.
  SUCCEED();
}

// A wide pen examines only pixels of its segment's box on the surface, however wide the pen
// and wherever the ends lie, and draws there what it draws on a larger surface around it.
TEST(Canvas, WidePenWorkStaysOnTheSurface) {
  // The ends in the table lie between -900 and 900. Shifted by 1200 they fall between 300 and
  // 2100, inside the large surface of 24 + 2400 = 2424 pixels a side, so there the ends are not
  // off the surface.
  constexpr int kSide = 24, kMargin = 1200;  // the large surface reaches past the widest pen
  struct Case {
    int width, x0, y0, x1, y1;
  } cases[] = {
      {3, -5, 4, 30, 12},      {8, 2, -20, 20, 40},    {40, -100, -100, -60, 12}, {1024, -900, 5, 900, 7},
      {1024, 12, 12, 12, 12},  {300, 500, 500, 600, 900}, {17, 23, 0, 0, 23},     {6, 3, 3, 20, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " from " << c.x0 << "," << c.y0 << " to " << c.x1
                                    << "," << c.y1);
    TBitmap32 small(kSide, kSide), large(kSide + 2 * kMargin, kSide + 2 * kMargin);
    small.Clear(0xFFFFFFFF);
    large.Clear(0xFFFFFFFF);
    for (TBitmap32* b : {&small, &large}) b->Canvas().Pen.Width = c.width;
    // Takes the same ends as the line drawn below and reads the width from the pen, so the width
    // has to be set first.
    const int64_t scanned = small.Canvas().WideSegmentScan(c.x0, c.y0, c.x1, c.y1);
    EXPECT_LE(scanned, int64_t{kSide} * kSide);
    // The box grows by a full pen width on each side. For width 6 from (3, 3) to (20, 3) it is 17
    // + 12 + 1 = 30 by 13, or 390 pixels, a tighter limit than the 576 of the surface. For the
    // very wide pens the surface is the tighter one.
    const int64_t boxW = std::abs(c.x1 - c.x0) + 2 * c.width + 1, boxH = std::abs(c.y1 - c.y0) + 2 * c.width + 1;
    EXPECT_LE(scanned, boxW * boxH);
    small.Canvas().MoveTo(c.x0, c.y0);
    small.Canvas().LineTo(c.x1, c.y1);
    large.Canvas().MoveTo(c.x0 + kMargin, c.y0 + kMargin);
    large.Canvas().LineTo(c.x1 + kMargin, c.y1 + kMargin);
    int differ = 0;
    // Differences are counted so that a broken pen reports one number instead of up to 576
    // failures.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) differ += small.Pixel(x, y) != large.Pixel(x + kMargin, y + kMargin);
    EXPECT_EQ(differ, 0);
  }
  // Wholly off the surface: nothing to examine.
  TBitmap32 b(kSide, kSide);
  b.Canvas().Pen.Width = 1024;
  // Even a full pen width of 1024 from the nearer end at -4000 stops far short of column 0.
  EXPECT_EQ(b.Canvas().WideSegmentScan(-5000, -5000, -4000, -4500), 0);
}

// The first and last of the four points are on the curve, the middle two only pull it. In the arch
// the middle lies at y = (4 - 3 - 3 + 4) / 8 = 0.25, which lands in row 0. Its end point (8, 4) is
// left out, so the bottom row holds just the start.
TEST(Canvas, PolyBezier) {
  RunCases({
      {"straight control points give the line, end point left out", 5, 1,
       [](TCanvas& c) { c.PolyBezier({{0, 0}, {1, 0}, {3, 0}, {4, 0}}); }, Lines({"####."})},
      {"an arch through its end points", 9, 5, [](TCanvas& c) { c.PolyBezier({{0, 4}, {0, -1}, {8, -1}, {8, 4}}); },
       Lines({"...###...", ".##...##.", ".#.....#.", "#.......#", "#........"})},
  });
}

TEST(Canvas, DrawingNotifiesTheSurface) {
  TBitmap32 b(4, 4);
  int changes = 0;
  b.OnChange = [&] { ++changes; };
  b.Canvas().FillRect({0, 0, 2, 2});
  b.Canvas().MoveTo(0, 0);
  b.Canvas().LineTo(3, 3);
  // FillRect and LineTo count once each however many pixels they write, and MoveTo does not count
  // because it paints nothing.
  EXPECT_EQ(changes, 2);
  // From here on the notices are held back. The ellipse is drawn, yet the count stays at 2.
  b.HoldChanges();
  b.Canvas().Ellipse(0, 0, 4, 4);
  EXPECT_EQ(changes, 2);
}
