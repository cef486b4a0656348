#include <gtest/gtest.h>

#include <vector>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/form_bitmap.h"
#include "paint/transfer.h"

namespace {

// A grey row image: each value is the grey level of one pixel, alpha 255.
TBitmap32 GreyRow(const std::vector<int>& values) {
  TBitmap32 b(static_cast<int>(values.size()), 1);
  for (size_t i = 0; i < values.size(); ++i) b.SetPixel(static_cast<int>(i), 0, 0xFF000000u | 0x010101u * values[i]);
  return b;
}

std::vector<int> BlueRow(const TBitmap32& b, int y = 0) {
  std::vector<int> out;
  for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y) & 0xFF);
  return out;
}

}  // namespace

TEST(StretchFilters, SmallKnownImages) {
  struct Case {
    TStretchFilter filter;
    std::vector<int> src;
    int dstWidth;
    std::vector<int> expected;
  };
  // Values worked out by hand from each filter's definition (source positions
  // (x + 0.5) * srcW / dstW - 0.5, edge pixels repeated).
  const std::vector<Case> cases = {
      {sfNearest, {0, 255}, 4, {0, 0, 255, 255}},
      {sfNearest, {0, 100, 200, 250}, 2, {100, 250}},
      {sfLinear, {0, 255}, 4, {0, 64, 191, 255}},
      {sfLinear, {0, 100, 200, 250}, 2, {50, 225}},
      // Enlarging, the tent filter is plain linear interpolation.
      {sfLinear2, {0, 255}, 4, {0, 64, 191, 255}},
      // Shrinking by 2 it averages with weights 1/8, 3/8, 3/8, 1/8: 62.5 and 212.5.
      {sfLinear2, {0, 100, 200, 250}, 2, {63, 213}},
      // Cubic B-spline weights at offset 1/4: 0.0026, 0.3151, 0.6120, 0.0703, giving
      // 17.93, 81.02, 173.98, 237.07.
      {sfSpline, {0, 255}, 4, {18, 81, 174, 237}},
      // Shrinking by 2 the spline widens to four source pixels each side: 49.47, 205.53.
      {sfSpline, {0, 0, 255, 255}, 2, {49, 206}},
  };
  for (const Case& c : cases) {
    TBitmap32 src = GreyRow(c.src);
    TBitmap32 dst(c.dstWidth, 1);
    StretchTransfer(dst, dst.BoundsRect(), src, src.BoundsRect(), c.filter, dmOpaque, 255, nullptr);
    EXPECT_EQ(BlueRow(dst), c.expected) << "filter " << int(c.filter) << " to width " << c.dstWidth;
    EXPECT_EQ(dst.Pixel(0, 0) >> 24, 255u);
  }
}

TEST(StretchFilters, SameSizeIsAnExactCopy) {
  for (TStretchFilter f : {sfNearest, sfLinear, sfLinear2, sfSpline}) {
    TBitmap32 src = GreyRow({1, 50, 99, 200});
    TBitmap32 dst(4, 1);
    StretchTransfer(dst, dst.BoundsRect(), src, src.BoundsRect(), f, dmOpaque, 255, nullptr);
    EXPECT_EQ(BlueRow(dst), BlueRow(src)) << int(f);
  }
}

TEST(StretchTransfer, ClipsToDestinationAndRejectsEmptySource) {
  TBitmap32 src = GreyRow({10, 20});
  TBitmap32 dst(3, 1);
  dst.Clear(0xFF000000);
  // Destination rectangle hanging off the left: mapping kept, only inside pixels written.
  StretchTransfer(dst, {-2, 0, 2, 1}, src, src.BoundsRect(), sfNearest, dmOpaque, 255, nullptr);
  EXPECT_EQ(BlueRow(dst), (std::vector<int>{20, 20, 0}));
  EXPECT_THROW(StretchTransfer(dst, dst.BoundsRect(), src, {5, 0, 9, 1}, sfNearest, dmOpaque, 255, nullptr),
               std::exception);
}

TEST(DrawModes, OpaqueBlendCustom) {
  struct Case {
    TDrawMode mode;
    uint32_t master;
    bool withEvent;
    TColor32 src;
    TColor32 expected;
  };
  const TColor32 dstColor = 0xFF000000;
  const std::vector<Case> cases = {
      {dmOpaque, 255, false, 0x40FFFFFF, 0x40FFFFFF},  // all four bytes copied
      {dmBlend, 255, false, 0x80FFFFFF, 0xFF808080},
      {dmBlend, 128, false, 0xFFFFFFFF, 0xFF808080},
      {dmBlend, 0, false, 0xFFFFFFFF, 0xFF000000},     // master alpha 0: nothing
      {dmBlend, 255, false, 0x00FFFFFF, 0xFF000000},   // transparent source
      {dmCustom, 255, true, 0xFF0000FF, 0xFF0000FF ^ 0xFF000000},
      {dmCustom, 255, false, 0x12345678, 0x12345678},  // no event: opaque copy
  };
  for (const Case& c : cases) {
    TBitmap32 src(2, 2), dst(2, 2);
    src.Clear(c.src);
    dst.Clear(dstColor);
    src.DrawMode = c.mode;
    src.MasterAlpha = c.master;
    if (c.withEvent) src.OnPixelCombine = [](TColor32 f, TColor32& b, uint32_t) { b ^= f; };
    src.DrawToAt(dst, 1, 1);
    EXPECT_EQ(dst.Pixel(1, 1), c.expected) << "mode " << int(c.mode) << " master " << c.master;
    EXPECT_EQ(dst.Pixel(0, 0), dstColor);
    // The stretch transfer combines the same way.
    dst.Clear(dstColor);
    src.StretchWholeTo(dst, {0, 0, 1, 1});
    EXPECT_EQ(dst.Pixel(0, 0), c.expected) << "stretched, mode " << int(c.mode);
  }
}

TEST(BlockTransfer, OpaqueCopyHonoursDestinationClip) {
  TBitmap32 src(4, 4), dst(4, 4);
  src.Clear(0xFFFFFFFF);
  dst.Clear(0xFF000000);
  TRegion clip = TRegion::FromRect({0, 0, 2, 4});
  dst.Canvas().SetClipRegion(&clip);
  src.DrawWholeTo(dst);
  EXPECT_EQ(dst.Pixel(1, 3), 0xFFFFFFFFu);
  EXPECT_EQ(dst.Pixel(2, 0), 0xFF000000u);
  // Stretching writes the pixel array directly: the clip does not limit it.
  src.StretchWholeTo(dst, dst.BoundsRect());
  EXPECT_EQ(dst.Pixel(3, 3), 0xFFFFFFFFu);
}

TEST(Shadows, NineDirections) {
  // A 2 x 2 opaque red image with one transparent pixel, onto an 8 x 8 white surface at (3, 3).
  const struct {
    int direction;
    int dx, dy;
  } cases[] = {{0, 0, 0}, {1, -2, 0}, {2, 2, 0}, {3, 0, -2}, {4, 0, 2}, {5, 2, 2}, {6, -2, 2}, {7, 2, -2}, {8, -2, -2}};
  for (const auto& c : cases) {
    TBitmap32 src(2, 2);
    src.Clear(0xFFFF0000);
    src.SetPixel(1, 1, 0x00000000);
    src.ShadowDirection = c.direction;
    src.ShadowOffset = 2;
    src.ShadowAlpha = 255;
    src.ShadowColor = 0xFF0000FF;
    TBitmap32 dst(8, 8);
    dst.Clear(0xFFFFFFFF);
    src.StretchDrawTo(dst, {3, 3, 5, 5}, src.BoundsRect());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        TColor32 expected = 0xFFFFFFFF;
        int sx = x - 3 - c.dx, sy = y - 3 - c.dy;  // position in the shadow's source
        bool inShadow = c.direction != 0 && sx >= 0 && sx < 2 && sy >= 0 && sy < 2;
        if (inShadow) expected = (sx == 1 && sy == 1) ? 0x00000000 : 0xFF0000FF;
        int ix = x - 3, iy = y - 3;
        if (ix >= 0 && ix < 2 && iy >= 0 && iy < 2) expected = src.Pixel(ix, iy);
        EXPECT_EQ(dst.Pixel(x, y), expected) << "direction " << c.direction << " at " << x << "," << y;
      }
  }
}

TEST(Shadows, DirectionNineLiesUnderTheImageAndAlphaZeroCastsNone) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, 0x00FFFFFF);
  src.SetPixel(1, 0, 0x80FFFFFF);
  src.ShadowDirection = 9;
  src.DrawMode = dmBlend;
  src.ShadowColor = 0xFF000000;
  src.ShadowAlpha = 255;
  TBitmap32 dst(2, 1);
  dst.Clear(0xFF0000FF);
  src.StretchDrawTo(dst, {0, 0, 2, 1}, src.BoundsRect());
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF0000FFu);  // alpha 0: no shadow, image transparent
  EXPECT_EQ(dst.Pixel(1, 0), 0xFF808080u);  // black shadow under, half white on top
}

TEST(Shadows, ShadowIsStretchedButTheImageIsNot) {
  // Kept behaviour: the picture is copied unstretched at the destination's top-left.
  TBitmap32 src(2, 2);
  src.Clear(0xFFFF0000);
  src.ShadowDirection = 4;
  src.ShadowOffset = 1;
  src.ShadowAlpha = 255;
  src.ShadowColor = 0xFF00FF00;
  TBitmap32 dst(6, 6);
  dst.Clear(0xFFFFFFFF);
  src.StretchDrawTo(dst, {0, 0, 4, 4}, src.BoundsRect());
  EXPECT_EQ(dst.Pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(dst.Pixel(2, 2), 0xFF00FF00u);  // shadow (4 x 4, moved down 1), not the image
  EXPECT_EQ(dst.Pixel(3, 4), 0xFF00FF00u);
  EXPECT_EQ(dst.Pixel(3, 0), 0xFFFFFFFFu);
}

TEST(StretchDrawTo, DegenerateRectanglesAndFailures) {
  TBitmap32 src(2, 2), dst(2, 2);
  src.Clear(0xFFFFFFFF);
  int notified = 0;
  dst.OnChange = [&] { ++notified; };
  // Degenerate rectangles draw nothing and are not failures.
  EXPECT_NO_THROW(src.StretchDrawTo(dst, {0, 0, 0, 0}, src.BoundsRect()));
  EXPECT_NO_THROW(src.StretchDrawTo(dst, dst.BoundsRect(), {5, 5, 6, 6}));
  EXPECT_EQ(notified, 2);
  // A failure while the destination takes the picture propagates to the caller.
  src.ShadowDirection = 1;
  dst.OnChange = [&] {
    ++notified;
    throw std::runtime_error("view gone");
  };
  EXPECT_THROW(src.StretchDrawTo(dst, dst.BoundsRect(), src.BoundsRect()), std::runtime_error);
}

TEST(CopyRectTo, ClipsTheSourceAndReportsFailure) {
  TBitmap32 src(5, 5), dst(8, 5);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) src.SetPixel(x, y, 0xFF000000u | x);
  dst.Clear(0xFFFFFFFF);
  EXPECT_TRUE(src.CopyRectTo(dst, {0, 0, 8, 5}, false, {-3, 0, 5, 5}));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.Pixel(x, 2), x < 3 ? 0xFFFFFFFFu : (0xFF000000u | (x - 3))) << x;
  TBitmap32 empty;
  EXPECT_FALSE(src.CopyRectTo(empty, {0, 0, 1, 1}, false, {0, 0, 1, 1}));
  EXPECT_FALSE(empty.CopyRectTo(dst, {0, 0, 1, 1}, false, {0, 0, 1, 1}));
  // A stretch whose source lies outside fails and says so.
  EXPECT_FALSE(src.CopyRectTo(dst, {0, 0, 2, 2}, true, {7, 7, 9, 9}));
  EXPECT_TRUE(src.CopyRectTo(dst, {0, 0, 8, 5}, true, {0, 0, 5, 5}));
}

TEST(SurfaceTransfer, DrawAtNilAndDeviceCanvas) {
  TBitmap32 dst(4, 4);
  dst.Clear(0xFF000000);
  dst.DrawAt(0, 0, nullptr);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF000000u);
  TBitmap32 src(2, 2);
  src.Clear(0x80FF0000);
  src.BlitToDC(dst.Canvas(), 1, 1);
  EXPECT_EQ(dst.Pixel(1, 1), 0x80FF0000u);
  // CopyToDC with a source width of 0: an unstretched block of the destination size.
  dst.Clear(0);
  src.CopyToDC(dst.Canvas(), nullptr, 0, 0, 3, 3, 1, 1, 0, 0);
  EXPECT_EQ(dst.Pixel(0, 0), 0x80FF0000u);
  EXPECT_EQ(dst.Pixel(1, 0), 0u);  // outside the source: untouched
  // A grab from a device canvas (24-bit) comes with alpha 0.
  TBitmap32 grab(2, 2);
  TBitmap window(4, 4, pf24bit);
  window.Canvas().Brush.Color = clRed;
  window.Canvas().FillRect({0, 0, 4, 4});
  grab.StretchFromDC({0, 0, 2, 2}, {0, 0, 4, 4}, window.Canvas());
  EXPECT_EQ(grab.Pixel(1, 1), 0x00FF0000u);
}
