// The shear and the perspective of whole pictures, against the geometry computed here.

#include "paint/picture_warp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "paint/affine.h"
#include "paint/picture_ops.h"

namespace {

constexpr TColor32 kGround = 0x00F0F0F0;

// Every pixel its own colour.
TBitmap32 Numbered(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t(y * 256 + x + 1));
  return b;
}

bool Same(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// Halves to the even neighbour, as the warp rounds.
int Even(double x) { return int(std::nearbyint(x)); }

}  // namespace

TEST(ShearPicture, WholeShearsMoveEachRowOrColumnByItsIndex) {
  const TBitmap32 p = Numbered(5, 4);
  EXPECT_TRUE(Same(ShearPicture(p, 0, false, kGround), p)) << "no shear leaves the picture as it was";
  EXPECT_TRUE(Same(ShearPicture(p, 0, true, kGround), p));
  struct Case {
    int amount;
    bool vertical;
    int width, height;
    int dx, dy;  // where (x, y) goes: x + dx·y (+ shift), y + dy·x (+ shift)
  } cases[] = {
      {100, false, 8, 4, 1, 0},
      {-100, false, 8, 4, -1, 0},
      {100, true, 5, 8, 0, 1},
      {-100, true, 5, 8, 0, -1},
  };
  for (const Case& c : cases) {
    const TBitmap32 s = ShearPicture(p, c.amount, c.vertical, kGround);
    ASSERT_EQ(s.Width(), c.width) << c.amount << c.vertical;
    ASSERT_EQ(s.Height(), c.height) << c.amount << c.vertical;
    const int shiftX = c.dx < 0 ? 3 : 0, shiftY = c.dy < 0 ? 4 : 0;
    int covered = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(s.Pixel(x + c.dx * y + shiftX, y + c.dy * x + shiftY), p.Pixel(x, y)) << x << "," << y;
        ++covered;
      }
    // Everything else is the ground.
    int ground = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) ground += s.Pixel(x, y) == kGround;
    EXPECT_EQ(ground + covered, s.Width() * s.Height()) << c.amount << c.vertical;
  }
  // Half a shear: the box that holds the sheared pixel centres.
  EXPECT_EQ(ShearPicture(Numbered(10, 7), 50, false, kGround).Width(), 13);
  EXPECT_EQ(ShearPicture(Numbered(10, 7), -33, true, kGround).Height(), 10);
  EXPECT_TRUE(ShearPicture(TBitmap32(), 50, false, kGround).Empty());
}

TEST(PerspectivePicture, BottomToTopWarpsTheUnturnedPicture) {
  const int W = 12, H = 10;
  const TBitmap32 p = Numbered(W, H);
  struct Case {
    int nearMargin, farMargin, focal;
    bool retain;
  } cases[] = {{1, 1, 100, false}, {50, 20, 40, false}, {100, 30, 70, true}, {10, 1, 1, true}};
  for (const Case& c : cases) {
    PerspectiveSettings s{pdBottomToTop, c.nearMargin, c.farMargin, c.focal, c.retain};
    const TBitmap32 out = PerspectivePicture(p, s, kGround);
    // The warp computed here.
    TBitmap32 want(p);
    if (!c.retain) want.Clear(kGround);
    const int a = H - 1;
    const int nearRows = Even(c.nearMargin / 100.0 * (a / 2)), far = Even(a * c.farMargin / 100.0);
    ASSERT_GE(a - nearRows, far);
    const int inset = Even(c.focal / 100.0 * (W / 2));
    for (int h = far; h <= H - 1 - nearRows; ++h) {
      const int row = Even((h - far) * (double(a) / (a - nearRows - far)));
      const int x0 = Even(inset - h * double(inset) / a), x1 = Even(h * double(inset) / a + W - inset) - 1;
      double sum = 0;
      for (int x = x0; x <= x1; ++x) {
        sum += double(W - 1) / (x1 - x0 + 1);
        want.SetPixel(x, h, p.Pixel(Even(sum), row));
      }
    }
    EXPECT_TRUE(Same(out, want)) << c.nearMargin << " " << c.farMargin << " " << c.focal;
  }
}

TEST(PerspectivePicture, DirectionsTurnTheWarpAndNoRoomLeavesThePicture) {
  const TBitmap32 p = Numbered(9, 7);
  PerspectiveSettings s{pdBottomToTop, 20, 30, 80, false};
  const TBitmap32 upright = PerspectivePicture(p, s, kGround);
  for (int d : {pdLeftToRight, pdTopToBottom, pdRightToLeft}) {
    s.Direction = d;
    const int angle = PerspectiveAngle(d);
    // The same warp on the picture turned, turned back.
    PerspectiveSettings plain = s;
    plain.Direction = pdBottomToTop;
    const TBitmap32 want = RotateWholeDegrees(
        PerspectivePicture(RotateWholeDegrees(p, angle, false, 0), plain, kGround), -angle, false, 0);
    const TBitmap32 got = PerspectivePicture(p, s, kGround);
    EXPECT_TRUE(Same(got, want)) << d;
    EXPECT_EQ(got.Width(), 9);
    EXPECT_EQ(got.Height(), 7);
    EXPECT_FALSE(Same(got, upright)) << d;
  }
  // Far margin 100 with any near rows leaves no room: the cleared or the retained picture,
  // turned back.
  for (bool retain : {false, true}) {
    const TBitmap32 out = PerspectivePicture(p, {pdLeftToRight, 30, 100, 50, retain}, kGround);
    TBitmap32 want(p);
    if (!retain) want.Clear(kGround);
    EXPECT_TRUE(Same(out, want)) << retain;
  }
}

TEST(PerspectivePicture, ABandOfOneRowTakesTheFirstRow) {
  // H = 3: a = 2, the near margin 100 gives one row, the far margin 50 one row: one row left.
  const TBitmap32 p = Numbered(6, 3);
  const TBitmap32 out = PerspectivePicture(p, {pdBottomToTop, 100, 50, 1, false}, kGround);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(out.Pixel(x, 0), kGround);
    EXPECT_EQ(out.Pixel(x, 2), kGround);
    EXPECT_EQ(out.Pixel(x, 1) >> 8 & 0xFF, 0u) << "row 1 comes from source row 0";
  }
  // Pictures of one pixel row or column warp without dividing by nothing.
  for (auto [w, h] : {std::pair{1, 1}, {1, 6}, {6, 1}})
    EXPECT_EQ(PerspectivePicture(Numbered(w, h), {pdBottomToTop, 100, 1, 100, false}, kGround).Width(), w);
}
