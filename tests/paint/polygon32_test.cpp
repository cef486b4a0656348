#include "paint/polygon32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "paint/bitmap32.h"

namespace {

struct P {
  double x, y;
};

// Area of a simple polygon (any orientation).
double Area(const std::vector<P>& poly) {
  double a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const P& p = poly[i];
    const P& q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return std::abs(a) / 2;
}

// The part of a simple polygon inside the unit square of pixel (px, py), by clipping against
// its four sides in turn; the area of the result is exact.
double PixelArea(std::vector<P> poly, int px, int py) {
  auto clip = [](const std::vector<P>& in, auto inside, auto cut) {
    std::vector<P> out;
    for (size_t i = 0; i < in.size(); ++i) {
      const P& a = in[i];
      const P& b = in[(i + 1) % in.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cut(a, b));
    }
    return out;
  };
  auto cutX = [](double x) {
    return [x](const P& a, const P& b) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto cutY = [](double y) {
    return [y](const P& a, const P& b) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  poly = clip(
      poly, [&](const P& p) { return p.x >= px; }, cutX(px));
  poly = clip(
      poly, [&](const P& p) { return p.x <= px + 1; }, cutX(px + 1));
  poly = clip(
      poly, [&](const P& p) { return p.y >= py; }, cutY(py));
  poly = clip(
      poly, [&](const P& p) { return p.y <= py + 1; }, cutY(py + 1));
  return poly.size() < 3 ? 0 : Area(poly);
}

TPolygon32 MakePolygon(const std::vector<P>& pts, TPolyFillMode mode) {
  TPolygon32 poly;
  poly.FillMode = mode;
  for (const P& p : pts) poly.Add(Fixed(float(p.x)), Fixed(float(p.y)));
  return poly;
}

// Largest difference between the mask and the exact coverage (`expected`), in 0..1, and the
// difference of the totals relative to the exact total.
void CompareWithExact(const std::vector<uint8_t>& mask, int w, int h, const std::function<double(int, int)>& expected,
                      double pixelTolerance, const std::string& what) {
  double total = 0, exactTotal = 0, worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double got = mask[size_t(y) * w + x] / 255.0, want = expected(x, y);
      total += got;
      exactTotal += want;
      worst = std::max(worst, std::abs(got - want));
    }
  EXPECT_LE(worst, pixelTolerance) << what;
  EXPECT_NEAR(total, exactTotal, exactTotal * 0.004 + 0.5) << what;
}

std::vector<P> Star(double cx, double cy, double r, int step) {
  std::vector<P> pts;
  for (int k = 0; k < 5; ++k) {
    const double a = -M_PI / 2 + 2 * M_PI * (k * step % 5) / 5;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

}  // namespace

TEST(Polygon32, TrianglesCoverTheirExactArea) {
  const std::vector<std::vector<P>> triangles = {
      {{2, 2}, {30, 5}, {12, 28}},  {{1.25, 30.5}, {31.75, 29.5}, {16.5, 0.25}},
      {{0, 0}, {32, 0}, {0, 32}},   {{5.3, 7.9}, {5.31, 25.2}, {27.7, 16.1}},
      {{-6, 4}, {40, 9}, {10, 40}},  // clipped by the surface
  };
  for (TPolyFillMode mode : {TPolyFillMode::pfAlternate, TPolyFillMode::pfWinding})
    for (const auto& t : triangles) {
      const auto mask = MakePolygon(t, mode).CoverageMask(32, 32);
      CompareWithExact(
          mask, 32, 32, [&](int x, int y) { return PixelArea(t, x, y); }, 0.045,
          "triangle from " + std::to_string(t[0].x));
    }
}

TEST(Polygon32, ASelfCrossingStarFollowsTheFillRule) {
  // The pentagram drawn as one crossing contour: under the winding rule the middle pentagon
  // (crossed twice) is inside, under the alternate rule it is a hole. The exact shapes are
  // the star's outline (10 corners) and that outline minus the pentagon.
  const double cx = 24.3, cy = 25.1, r = 22;
  const std::vector<P> crossing = Star(cx, cy, r, 2);
  // Inner corners lie on the circle of radius r * cos(72) / cos(36).
  const double ri = r * std::cos(2 * M_PI / 5) / std::cos(M_PI / 5);
  std::vector<P> outline, pentagon;
  for (int k = 0; k < 5; ++k) {
    const double a = -M_PI / 2 + 2 * M_PI * k / 5, b = a + M_PI / 5;
    outline.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    outline.push_back({cx + ri * std::cos(b), cy + ri * std::sin(b)});
    pentagon.push_back({cx + ri * std::cos(b), cy + ri * std::sin(b)});
  }
  const auto winding = MakePolygon(crossing, TPolyFillMode::pfWinding).CoverageMask(50, 50);
  CompareWithExact(
      winding, 50, 50, [&](int x, int y) { return PixelArea(outline, x, y); }, 0.05, "winding");
  const auto alternate = MakePolygon(crossing, TPolyFillMode::pfAlternate).CoverageMask(50, 50);
  CompareWithExact(
      alternate, 50, 50, [&](int x, int y) { return PixelArea(outline, x, y) - PixelArea(pentagon, x, y); }, 0.05,
      "alternate");
  EXPECT_EQ(winding[25 * 50 + 24], 255);
  EXPECT_EQ(alternate[25 * 50 + 24], 0);
}

TEST(Polygon32, PlainFillTakesPixelCentresAndCoverageBlendsLinearly) {
  TBitmap32 b(10, 10);
  b.Clear(0xFF000000);
  TPolygon32 poly = MakePolygon({{2, 2}, {7.5, 2}, {7.5, 6}, {2, 6}}, TPolyFillMode::pfWinding);
  poly.Antialiased = false;
  poly.Draw(b, 0xFFFFFFFF);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(b.Pixel(x, y), (x >= 2 && x <= 6 && y >= 2 && y <= 5) ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
  // Antialiased, the half-covered column 7 gets half the colour.
  b.Clear(0xFF000000);
  poly.Antialiased = true;
  poly.Draw(b, 0xFFFFFFFF);
  EXPECT_EQ(b.Pixel(6, 3), 0xFFFFFFFFu);
  EXPECT_NEAR(RedOf(b.Pixel(7, 3)), 128, 1);
  EXPECT_EQ(b.Pixel(8, 3), 0xFF000000u);
  // A translucent colour at full coverage blends by its own alpha.
  b.Clear(0xFF000000);
  poly.Draw(b, 0x80FFFFFF);
  EXPECT_NEAR(RedOf(b.Pixel(4, 4)), 128, 1);
  EXPECT_NEAR(RedOf(b.Pixel(7, 4)), 64, 1);
}

TEST(Polygon32, OutlineGrownIsABandOfTheGivenHalfWidth) {
  struct Case {
    std::vector<P> path;
    double halfWidth;
    float sharpness;
  } cases[] = {
      {{{10, 20}, {50, 20}}, 3, 0.1f},
      {{{8, 8}, {50, 40}}, 4.5, 0.99f},
      {{{10, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 10}}, 2, 0.1f},
  };
  for (const Case& c : cases) {
    TPolygon32 path;
    path.FillMode = TPolyFillMode::pfWinding;
    for (const P& p : c.path) path.Add(Fixed(float(p.x)), Fixed(float(p.y)));
    const auto mask = path.Outline().Grow(Fixed(float(c.halfWidth)), c.sharpness).CoverageMask(64, 56);
    for (int y = 0; y < 56; ++y)
      for (int x = 0; x < 64; ++x) {
        // Distance of the pixel centre from the path.
        double d = 1e9;
        for (size_t i = 0; i + 1 < c.path.size(); ++i) {
          const P a = c.path[i], b = c.path[i + 1];
          const double vx = b.x - a.x, vy = b.y - a.y, px = x + 0.5 - a.x, py = y + 0.5 - a.y;
          const double t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0, 1.0);
          d = std::min(d, std::hypot(px - t * vx, py - t * vy));
        }
        const uint8_t m = mask[size_t(y) * 64 + x];
        if (d < c.halfWidth - 0.75) {
          EXPECT_GE(m, 250) << x << "," << y << " d=" << d;
        }
        if (d > c.halfWidth + 0.75) {
          EXPECT_LE(m, 5) << x << "," << y << " d=" << d;
        }
      }
  }
}

TEST(Polygon32, GrowMovesAClosedShapeOutwardEitherWayRound) {
  for (bool reversed : {false, true}) {
    std::vector<P> square = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    if (reversed) std::reverse(square.begin(), square.end());
    const TPolygon32 grown = MakePolygon(square, TPolyFillMode::pfWinding).Grow(Fixed(2), 0.99f);
    const auto mask = grown.CoverageMask(40, 40);
    long total = 0;
    for (uint8_t m : mask) total += m;
    EXPECT_NEAR(total / 255.0, 24.0 * 24.0, 2.0) << reversed;  // mitred corners
    const auto shrunk = MakePolygon(square, TPolyFillMode::pfWinding).Grow(Fixed(-2), 0.99f).CoverageMask(40, 40);
    total = 0;
    for (uint8_t m : shrunk) total += m;
    EXPECT_NEAR(total / 255.0, 16.0 * 16.0, 2.0) << reversed;
  }
}
