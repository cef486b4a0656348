// Letters to outline strokes, checked against python3-fonttools' reading of the same face
// (DejaVu Sans): one stroke per contour, every stroke closed.
#include "paint/glyph_outlines.h"

#include <gtest/gtest.h>

namespace {

TTTFToVectorConverter DejaVuConverter() {
  TTTFToVectorConverter c;
  TFont f = c.Font();
  f.Name = "DejaVu Sans";
  c.SetFont(f);
  return c;
}

// Every stroke's segments join end to start and the last one ends where the first began.
void ExpectClosedStrokes(const TStrokeCollection& s) {
  for (int n = 0; n < s.StrokeCount(); ++n) {
    const int first = s.FirstPointOfStroke(n), count = s.StrokePointCount(n);
    ASSERT_GT(count, 0) << "stroke " << n;
    TStrokeSegment a, b, head;
    s.GetPoint(first, head);
    for (int i = first; i + 1 < first + count; ++i) {
      s.GetPoint(i, a);
      s.GetPoint(i + 1, b);
      EXPECT_EQ(a.Stroke, n);
      EXPECT_EQ((TPoint{a.X2, a.Y2}), (TPoint{b.X1, b.Y1})) << "stroke " << n << " segment " << i;
    }
    s.GetPoint(first + count - 1, a);
    EXPECT_EQ((TPoint{a.X2, a.Y2}), (TPoint{head.X1, head.Y1})) << "stroke " << n;
  }
}

TEST(GlyphOutlines, StrokeCountsMatchFontToolsContours) {
  // fontTools: TTFont("DejaVuSans.ttf")["glyf"][cmap[c]].numberOfContours
  const struct {
    char ch;
    int contours;
  } cases[] = {{'O', 2}, {'B', 3}, {'8', 3}, {'i', 2}, {'%', 5}, {'a', 2}};
  TTTFToVectorConverter c = DejaVuConverter();
  for (const auto& k : cases) {
    std::unique_ptr<TStrokeCollection> s = c.ConvertGlyph(uint8_t(k.ch));
    ASSERT_NE(s, nullptr) << k.ch;
    EXPECT_EQ(s->StrokeCount(), k.contours) << k.ch;
    ExpectClosedStrokes(*s);
  }
}

TEST(GlyphOutlines, OutlineIsAtTheWorkingSizeWithYUp) {
  TTTFToVectorConverter c = DejaVuConverter();
  std::unique_ptr<TStrokeCollection> s = c.ConvertGlyph('O');
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(c.Font().Size, 1024);
  // DejaVu's "O" reaches 1493 units above the baseline and 29 below, in an em of 2048 units;
  // the em is PixelHeight() = 1365 pixels.
  const TRect b = s->GetBounds();
  const double scale = 1365.0 / 2048;
  EXPECT_NEAR(b.Bottom, 1520 * scale, 3);
  EXPECT_NEAR(b.Top, -29 * scale, 3);
  EXPECT_GT(b.Right - b.Left, 500);
}

TEST(GlyphOutlines, EdgeCases) {
  TTTFToVectorConverter c = DejaVuConverter();
  EXPECT_EQ(c.ConvertGlyph(' '), nullptr);     // no outline
  EXPECT_NE(c.ConvertGlyph(0x0378), nullptr);  // as a byte, 0x78 is "x"
  c.UNICODE = true;
  EXPECT_EQ(c.ConvertGlyph(0x0378), nullptr);  // U+0378 is not in the font
  c.UNICODE = false;
  // Without UNICODE a character is a Windows-1252 byte: 0x80 is the euro sign.
  std::unique_ptr<TStrokeCollection> euroByte = c.ConvertGlyph(0x80);
  c.UNICODE = true;
  std::unique_ptr<TStrokeCollection> euro = c.ConvertGlyph(0x20AC);
  ASSERT_NE(euroByte, nullptr);
  ASSERT_NE(euro, nullptr);
  EXPECT_EQ(euroByte->Count(), euro->Count());

  // Precision: the setter keeps 1..100; with 1 each curve piece is one straight segment.
  TTTFToVectorConverter p = DejaVuConverter();
  EXPECT_EQ(p.Precision(), 8);
  for (int bad : {0, 101, -5}) {
    p.SetPrecision(bad);
    EXPECT_EQ(p.Precision(), 8) << bad;
  }
  p.SetPrecision(1);
  EXPECT_EQ(p.Precision(), 1);
  const int straight = p.ConvertGlyph('O')->Count();
  p.SetPrecision(8);
  const int curved = p.ConvertGlyph('O')->Count();
  EXPECT_GE(curved, 7 * straight);
  p.SetPrecision(100);
  EXPECT_EQ(p.Precision(), 100);
  EXPECT_GT(p.ConvertGlyph('O')->Count(), curved);
  // A font that was any size is 1024 afterwards.
  TFont f = p.Font();
  f.Size = 9;
  p.SetFont(f);
  p.ConvertGlyph('O');
  EXPECT_EQ(p.Font().Size, 1024);
}

TEST(GlyphOutlines, CollectionQueries) {
  TStrokeCollection s;
  EXPECT_EQ(s.StrokeCount(), 0);
  EXPECT_EQ(s.GetBounds(), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(s.FirstPointOfStroke(0), -1);
  EXPECT_EQ(s.StrokePointCount(0), -1);
  s.Add({0, 0, 0, 10, 0});
  s.Add({0, 10, 0, 0, 0});
  s.Add({2, -5, 7, 3, -9});
  EXPECT_EQ(s.StrokeCount(), 3);
  EXPECT_EQ(s.FirstPointOfStroke(0), 0);
  EXPECT_EQ(s.FirstPointOfStroke(1), 3);  // no segment carries stroke 1
  EXPECT_EQ(s.FirstPointOfStroke(2), 2);
  EXPECT_EQ(s.FirstPointOfStroke(3), -1);
  EXPECT_EQ(s.FirstPointOfStroke(-1), -1);
  EXPECT_EQ(s.StrokePointCount(0), 3);
  EXPECT_EQ(s.StrokePointCount(2), 1);
  TStrokeSegment seg{9, 9, 9, 9, 9};
  EXPECT_FALSE(s.GetPoint(3, seg));
  EXPECT_EQ(seg.Stroke, 9);
  EXPECT_TRUE(s.GetPoint(2, seg));
  EXPECT_EQ(seg.X1, -5);
  EXPECT_EQ(s.GetBounds(), (TRect{-5, -9, 10, 7}));
  s.Clear();
  EXPECT_EQ(s.Count(), 0);
}

}  // namespace
