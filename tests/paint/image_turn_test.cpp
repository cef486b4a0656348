// The flips and whole-degree turns of the Image menu: which way each flip and turn goes, that
// alpha travels with its pixel, and that the corners a turn uncovers are transparent black.

#include "paint/image_turn.h"

#include <gtest/gtest.h>

namespace {

// Every pixel different: red the column, green the row, alpha falling along the row.
TBitmap32 Sample(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, MakeColor32(uint8_t(x * 7), uint8_t(y * 11), 50, uint8_t(255 - x - y)));
  return b;
}

bool Same(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

TEST(ImageTurn, FlipsReverseRowsOrTheirOrder) {
  const TBitmap32 in = Sample(5, 3);
  struct Case {
    int direction;
    int (*sx)(int x, int w);
    int (*sy)(int y, int h);
  };
  const Case cases[] = {
      {fdReverseRows, [](int x, int w) { return w - 1 - x; }, [](int y, int) { return y; }},
      {fdReverseRowOrder, [](int x, int) { return x; }, [](int y, int h) { return h - 1 - y; }},
  };
  for (const Case& c : cases) {
    TBitmap32 out(in);
    FlipPicture(out, c.direction);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        ASSERT_EQ(out.Pixel(x, y), in.Pixel(c.sx(x, 5), c.sy(y, 3))) << c.direction << " at " << x << "," << y;
    // Twice gives the picture back.
    FlipPicture(out, c.direction);
    EXPECT_TRUE(Same(out, in));
  }
}

TEST(ImageTurn, QuarterTurnsAreAnticlockwiseAndExact) {
  const TBitmap32 in = Sample(32, 16);
  const TBitmap32 q = TurnPicture(in, 90, false);
  ASSERT_EQ(q.Width(), 16);
  ASSERT_EQ(q.Height(), 32);
  // The top-right pixel comes to the top-left, the top-left to the bottom-left; alpha with it.
  EXPECT_EQ(q.Pixel(0, 0), in.Pixel(31, 0));
  EXPECT_EQ(q.Pixel(0, 31), in.Pixel(0, 0));
  EXPECT_EQ(q.Pixel(15, 31), in.Pixel(0, 15));
  // Four quarter turns, with or without antialiasing, give the picture back; so do -90 and 90.
  for (bool aa : {false, true}) {
    TBitmap32 p(in);
    for (int i = 0; i < 4; ++i) p = TurnPicture(p, 90, aa);
    EXPECT_TRUE(Same(p, in)) << aa;
  }
  EXPECT_TRUE(Same(TurnPicture(TurnPicture(in, 90, false), -90, false), in));
  EXPECT_TRUE(Same(TurnPicture(in, 360, true), in));
  EXPECT_TRUE(Same(TurnPicture(in, 450, false), q));
}

TEST(ImageTurn, OddAnglesUncoverTransparentBlackCorners) {
  TBitmap32 in(20, 20);
  in.Clear(0xFFFF0000u);
  for (bool aa : {false, true}) {
    const TBitmap32 t = TurnPicture(in, 45, aa);
    // 20 x 20 turned by 45 needs a box of 20 * sqrt(2) rounded up.
    ASSERT_EQ(t.Width(), 29);
    ASSERT_EQ(t.Height(), 29);
    EXPECT_EQ(t.Pixel(0, 0), 0x00000000u);
    EXPECT_EQ(t.Pixel(28, 28), 0x00000000u);
    // The middle keeps the picture, opaque.
    EXPECT_EQ(t.Pixel(14, 14), 0xFFFF0000u);
    if (aa) {
      // Along the edge the alpha is mixed with the transparent ground, not left opaque.
      bool partial = false;
      for (int x = 0; x < 29; ++x) {
        const uint8_t a = AlphaOf(t.Pixel(x, 14 - 10));
        partial = partial || (a > 0 && a < 255);
      }
      EXPECT_TRUE(partial);
    }
  }
}

TEST(ImageTurn, InvertKeepsAlphaAndTwiceRestores) {
  const TBitmap32 in = Sample(6, 4);
  TBitmap32 out(in);
  InvertPictureColors(out);
  EXPECT_EQ(out.Pixel(2, 1), MakeColor32(255 - 14, 255 - 11, 205, uint8_t(255 - 3)));
  InvertPictureColors(out);
  EXPECT_TRUE(Same(out, in));
}

}  // namespace
