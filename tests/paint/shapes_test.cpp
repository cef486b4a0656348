#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/colors.h"

namespace {

constexpr TColor32 kPaper = 0xFFFFFFFF;

TBitmap32 Paper(int w = 40, int h = 40) {
  TBitmap32 b(w, h);
  b.Clear(kPaper);
  b.linewidth = 0;
  return b;
}

// Calls one of the five shapes with the colours as each takes them (system colours for the
// ellipse, rectangle and rounded rectangle, TColor32 for the polygon and star).
enum Shape { kEllipse, kPolygon, kStar, kRect, kRoundRect };
const char* kNames[] = {"ellipse", "polygon", "star", "rectangle", "rounded rectangle"};

void Draw(TBitmap32& b, Shape s, int x1, int y1, int x2, int y2, int width, TColor32 fill, TColor32 outline,
          int alpha) {
  b.linewidth = uint16_t(width);
  switch (s) {
    case kEllipse:
      b.DrawCircleShape(x1, y1, x2, y2, width, Color32ToWinColor(fill), Color32ToWinColor(outline), alpha);
      break;
    case kPolygon:
      b.DrawPolygonShape(x1, y1, x2, y2, fill, outline, 6, alpha, 0);
      break;
    case kStar:
      b.DrawStarShape(x1, y1, x2, y2, fill, outline, 5, 50, alpha);
      break;
    case kRect:
      b.DrawRectangleShape(x1, y1, x2, y2, width, Color32ToWinColor(fill), Color32ToWinColor(outline), alpha);
      break;
    case kRoundRect:
      b.DrawRoundRectShape(x1, y1, x2, y2, width, Color32ToWinColor(fill), Color32ToWinColor(outline), alpha);
      break;
  }
}

double Coverage(const TBitmap32& b, TColor32 paper = kPaper) {
  // How far each pixel moved from paper to black, summed: the area covered by a black shape.
  double total = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) total += (255 - GreenOf(b.Pixel(x, y))) / 255.0 * (paper == kPaper);
  return total;
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

double PolygonArea(const std::vector<std::pair<double, double>>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    a += u.first * v.second - v.first * u.second;
  }
  return std::abs(a) / 2;
}

}  // namespace

TEST(Shapes, CornersInAnyOrderDrawTheSameShape) {
  for (Shape s : {kEllipse, kPolygon, kStar, kRect, kRoundRect})
    for (int alpha : {255, 128}) {
      TBitmap32 a = Paper(), b = Paper(), c = Paper();
      Draw(a, s, 5, 7, 30, 33, 2, 0xFF000000, 0xFFFF0000, alpha);
      Draw(b, s, 30, 33, 5, 7, 2, 0xFF000000, 0xFFFF0000, alpha);
      Draw(c, s, 30, 7, 5, 33, 2, 0xFF000000, 0xFFFF0000, alpha);
      EXPECT_TRUE(SamePixels(a, b)) << kNames[s] << " alpha " << alpha;
      EXPECT_TRUE(SamePixels(a, c)) << kNames[s] << " alpha " << alpha;
      EXPECT_NE(a.Pixel(17, 20), kPaper) << kNames[s] << " alpha " << alpha;
    }
}

TEST(Shapes, TheOpaqueRectangleCoversTheInclusiveBoxWithOrWithoutAPen) {
  for (int width : {0, 1}) {
    TBitmap32 b = Paper(14, 14);
    Draw(b, kRect, 0, 0, 9, 9, width, 0xFF0000FF, 0xFF0000FF, 255);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x)
        EXPECT_EQ((b.Pixel(x, y) & 0xFFFFFF) == 0x0000FF, x <= 9 && y <= 9) << width << ": " << x << "," << y;
    // Device drawing leaves alpha 0 in the figure.
    EXPECT_EQ(AlphaOf(b.Pixel(5, 5)), 0);
  }
  // The rounded rectangle makes its inside opaque again.
  TBitmap32 r = Paper();
  Draw(r, kRoundRect, 5, 5, 30, 30, 0, 0xFF0000FF, 0xFF0000FF, 255);
  EXPECT_EQ(r.Pixel(17, 17), 0xFF0000FFu);
}

TEST(Shapes, HollowShapes) {
  struct Case {
    Shape shape;
    int alpha;
    bool filled;
  } cases[] = {
      {kEllipse, 128, true},  {kRoundRect, 128, true}, {kEllipse, 255, false}, {kRoundRect, 255, false},
      {kPolygon, 255, false}, {kPolygon, 128, false},  {kStar, 255, false},    {kStar, 128, false},
      {kRect, 255, false},    {kRect, 128, false},
  };
  for (const Case& c : cases) {
    TBitmap32 b = Paper();
    b.Hollow = true;
    Draw(b, c.shape, 4, 4, 36, 36, 2, 0xFF000000, 0xFFFF0000, c.alpha);
    EXPECT_EQ(b.Pixel(20, 20) != kPaper, c.filled) << kNames[c.shape] << " alpha " << c.alpha;
  }
}

TEST(Shapes, VertexLayoutsCoverTheirExactPolygons) {
  // Four sides at angle 0: a diamond on the middles of the box's sides; at 45 a square.
  struct Case {
    int angle;
    std::vector<std::pair<double, double>> corners;
  } cases[] = {{0, {{30, 20}, {20, 30}, {10, 20}, {20, 10}}}, {45, {{27, 27}, {13, 27}, {13, 13}, {27, 13}}}};
  for (const Case& c : cases) {
    TBitmap32 b = Paper();
    b.DrawPolygonShape(10, 10, 30, 30, 0xFF000000, 0xFF000000, 4, 255, c.angle);
    EXPECT_NEAR(Coverage(b), PolygonArea(c.corners), 1.0) << c.angle;
    EXPECT_EQ(b.Pixel(20, 20), 0xFF000000u);
  }
  // A star at 100 % has its inner corners on the ellipse: a regular 2n-gon. At 50 % they lie
  // halfway to the centre (radius trunc(w / 4)).
  for (int percent : {100, 50}) {
    const int n = 4;
    TBitmap32 b = Paper();
    b.DrawStarShape(0, 0, 40, 40, 0xFF000000, 0xFF000000, n, percent, 255);
    std::vector<std::pair<double, double>> pts;
    const int inner = int(40 / (200.0 / percent));
    for (int k = 0; k < 2 * n; ++k) {
      const double a = M_PI * k / n, r = k % 2 ? inner : 20;
      pts.push_back({std::lround(std::cos(a) * r) + 20.0, std::lround(std::sin(a) * r) + 20.0});
    }
    EXPECT_NEAR(Coverage(b), PolygonArea(pts), 1.0) << percent;
  }
  // A radius of 0 or less is taken as 1 (the smallest star) instead of dividing by zero.
  TBitmap32 zero = Paper(), one = Paper();
  zero.DrawStarShape(0, 0, 40, 40, 0xFF000000, 0xFF000000, 5, 0, 255);
  one.DrawStarShape(0, 0, 40, 40, 0xFF000000, 0xFF000000, 5, 1, 255);
  EXPECT_TRUE(SamePixels(zero, one));
  TBitmap32 negative = Paper();
  negative.DrawStarShape(0, 0, 40, 40, 0xFF000000, 0xFF000000, 5, -7, 255);
  EXPECT_TRUE(SamePixels(negative, one));
}

TEST(Shapes, DropShadowsFollowTheDirectionAndNothingAboveEight) {
  for (Shape s : {kEllipse, kPolygon, kStar, kRect, kRoundRect}) {
    TBitmap32 plain = Paper();
    Draw(plain, s, 10, 10, 25, 25, 0, 0xFF0000FF, 0xFF0000FF, 128);
    TBitmap32 nine = Paper();
    nine.ShadowDirection = 9;
    Draw(nine, s, 10, 10, 25, 25, 0, 0xFF0000FF, 0xFF0000FF, 128);
    EXPECT_TRUE(SamePixels(plain, nine)) << kNames[s];
    TBitmap32 five = Paper();
    five.ShadowDirection = 5;
    five.ShadowOffset = 2;
    five.ShadowColor = 0xFF000000;
    five.ShadowAlpha = 255;
    Draw(five, s, 10, 10, 25, 25, 0, 0xFF0000FF, 0xFF0000FF, 128);
    // The shadow shows only right of and below the shape's own left and top edges.
    int changed = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (five.Pixel(x, y) != plain.Pixel(x, y)) {
          ++changed;
          EXPECT_TRUE(x >= 12 && y >= 12 && x <= 28 && y <= 28) << kNames[s] << " " << x << "," << y;
        }
    EXPECT_GT(changed, 10) << kNames[s];
  }
}

TEST(Shapes, TextureFillPaintsTheOutlineColourBeforeTheOverlay) {
  // A black texture leaves every pixel as it was in mode 255, so what shows is the colour the
  // shape filled with: the outline colour (the rounded rectangle's ring takes the fill colour).
  for (Shape s : {kPolygon, kStar, kEllipse}) {
    TBitmap32 b = Paper();
    b.TextureFill = true;
    b.Texture = std::make_unique<TBitmap32>(4, 4);
    b.Texture->Clear(0xFF000000);
    Draw(b, s, 4, 4, 36, 36, 1, 0xFF00FF00, 0xFFFF0000, 128);
    EXPECT_EQ(b.Pixel(20, 20) & 0xFFFFFF, 0xFF7F7Fu & 0xFFFFFF) << kNames[s];
  }
  // A white texture paints the fill colour over it.
  TBitmap32 w = Paper();
  w.TextureFill = true;
  w.Texture = std::make_unique<TBitmap32>(4, 4);
  w.Texture->Clear(0xFFFFFFFF);
  Draw(w, kRect, 4, 4, 36, 36, 2, 0xFF00FF00, 0xFFFF0000, 255);
  EXPECT_EQ(w.Pixel(20, 20) & 0xFFFFFF, 0x00FF00u);
  // Boxes of 2 pixels or less get no overlay, except the rectangle.
  for (Shape s : {kEllipse, kPolygon, kStar, kRect}) {
    TBitmap32 b = Paper();
    b.TextureFill = true;
    b.Texture = std::make_unique<TBitmap32>(4, 4);
    b.Texture->Clear(0xFFFFFFFF);
    Draw(b, s, 10, 10, 11, 30, 0, 0xFF00FF00, 0xFFFF0000, 255);  // 2 pixels wide
    bool green = false;
    for (int y = 10; y <= 30; ++y)
      for (int x = 10; x <= 13; ++x) green = green || b.Pixel(x, y) == 0xFF00FF00u;
    EXPECT_EQ(green, s == kRect) << kNames[s];
  }
}

TEST(Shapes, AGradientAtAlphaZeroIsALightMap) {
  for (Shape s : {kEllipse, kPolygon, kStar, kRect, kRoundRect}) {
    TBitmap32 b = Paper();
    b.Clear(0xFF808080);
    b.GradientFill = true;
    b.Texture = std::make_unique<TBitmap32>();
    b.Texture->GradientStyle = 1;  // left to right: outline colour (black) to fill (white)
    b.Texture->GradientAngle = 0;
    b.Texture->GradientCenterX = 50;
    Draw(b, s, 2, 2, 38, 38, 0, 0xFFFFFFFF, 0xFF000000, 0);
    // Darker on the left, lighter on the right; no flat fill of the shape.
    EXPECT_LT(RedOf(b.Pixel(12, 20)), 0x80) << kNames[s];
    EXPECT_GT(RedOf(b.Pixel(28, 20)), 0x80) << kNames[s];
  }
}

TEST(Shapes, PointPathsDrawOnlyThePointsGiven) {
  TBitmap32 b = Paper(20, 20);
  const std::vector<TPoint> pts = {{2, 2}, {17, 2}, {17, 17}};
  b.DrawPointPath(pts, 1002, 1, clBlack, false);
  EXPECT_EQ(b.Pixel(10, 2) & 0xFFFFFF, 0u);
  EXPECT_EQ(b.Pixel(17, 10) & 0xFFFFFF, 0u);
  EXPECT_EQ(b.Pixel(10, 10), kPaper);
  TBitmap32 f = Paper(20, 20);
  f.Clear(0xFF00FF00);
  f.DrawPointPath(pts, 3, 1, clBlack, true);
  EXPECT_EQ(f.Pixel(14, 6) & 0xFFFFFF, 0xFFFFFFu);  // inside, white
  TBitmap32 none = Paper(20, 20);
  none.DrawPointPath(pts, 0, 1, clBlack, false);
  none.DrawPointPath({}, 5, 1, clBlack, true);
  EXPECT_EQ(none.Pixel(10, 2), kPaper);
}
