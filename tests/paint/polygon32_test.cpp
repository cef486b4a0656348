/*
 * Checks the polygon rasteriser against references that share none of its code: exact areas from
 * clipping, distances from a path, and a slow walk along sample lines. Shapes are lists of double
 * points, converted to fixed point when the polygon is built. The coverage mask then holds one
 * byte per pixel, row by row, with 255 for full cover. The clipping and distance checks allow
 * small differences, while the comparison with the slow walk demands equal bytes and equal drawn
 * pixels.
 */
#include "paint/polygon32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/blend.h"

namespace {

// Kept in double, so the reference geometry does not share the rounding that the tested polygon
// gets on its way through float and Fixed.
struct P {
  double x, y;
};

// Area of a simple polygon (any orientation).
double Area(const std::vector<P>& poly) {
  // Shoelace sum: the modulo joins the last corner to the first, and the sign shows only the
  // orientation, so it is dropped at the end. The rectangle from (2, 2) to (7.5, 6) sums -11 + 30
  // + 33 - 8 = 44 and gives 22, which is 5.5 * 4.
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
  // One clipping step: corners inside the half-plane are kept, and each edge that changes sides
  // adds its crossing point. The corner goes in before the crossing, which keeps the output in
  // contour order. An empty input skips the loop, so the modulo by its size is not reached.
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
  // The divisor cannot be zero, because a cut is asked for only when the two ends lie on different
  // sides of the line and so differ in that coordinate.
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
  // A concave shape may come out as parts joined by edges along a clip line. These run there and
  // back, so they cancel in the signed sum and the area stays right.
  return poly.size() < 3 ? 0 : Area(poly);
}

// Builds a polygon of one contour. Antialiased stays as the constructor set it, so a test that
// depends on a particular setting must assign it afterwards.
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
  // The total catches a steady bias that the per-pixel limit lets through, such as every edge
  // pixel being slightly too heavy. For an exact area of 100 pixels the allowance is 0.4 + 0.5 =
  // 0.9.
  EXPECT_NEAR(total, exactTotal, exactTotal * 0.004 + 0.5) << what;
}

// Five corners on a circle, the first at the smallest y. Step 2 visits them in the order 0, 2, 4,
// 1, 3, so the contour crosses itself; step 1 would give a plain pentagon.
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
  // A triangle never crosses itself, so both fill rules must give the same area.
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
    // Angle b lies half a step, 36 degrees, past a, so outer and inner corners alternate along the
    // outline. With r = 22 the inner radius is about 8.4.
    const double a = -M_PI / 2 + 2 * M_PI * k / 5, b = a + M_PI / 5;
    outline.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    outline.push_back({cx + ri * std::cos(b), cy + ri * std::sin(b)});
    pentagon.push_back({cx + ri * std::cos(b), cy + ri * std::sin(b)});
  }
  const auto winding = MakePolygon(crossing, TPolyFillMode::pfWinding).CoverageMask(50, 50);
  CompareWithExact(
      winding, 50, 50, [&](int x, int y) { return PixelArea(outline, x, y); }, 0.05, "winding");
  const auto alternate = MakePolygon(crossing, TPolyFillMode::pfAlternate).CoverageMask(50, 50);
  // Subtracting the areas pixel by pixel is valid because the pentagon lies wholly inside the
  // outline.
  CompareWithExact(
      alternate, 50, 50, [&](int x, int y) { return PixelArea(outline, x, y) - PixelArea(pentagon, x, y); }, 0.05,
      "alternate");
  // Row 25, column 24 holds the star's centre (24.3, 25.1). The pentagon's sides are about 6.8
  // away, so this pixel is entirely inside it and its value must be exact under both rules.
  EXPECT_EQ(winding[25 * 50 + 24], 255);
  EXPECT_EQ(alternate[25 * 50 + 24], 0);
}

TEST(Polygon32, PlainFillTakesPixelCentresAndCoverageBlendsLinearly) {
  TBitmap32 b(10, 10);
  b.Clear(0xFF000000);
  TPolygon32 poly = MakePolygon({{2, 2}, {7.5, 2}, {7.5, 6}, {2, 6}}, TPolyFillMode::pfWinding);
  // The right side at 7.5 passes through the centres of column 7. A span includes its left end but
  // not its right, so columns 2 to 6 are filled and column 7 is not.
  poly.Antialiased = false;
  poly.Draw(b, 0xFFFFFFFF);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(b.Pixel(x, y), (x >= 2 && x <= 6 && y >= 2 && y <= 5) ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
  // Antialiased, the half-covered column 7 gets half the colour.
  b.Clear(0xFF000000);
  // Column 7 is covered from 7 to 7.5, a weight of about 128, and white over black turns that
  // weight straight into the red value. The backdrop is cleared before each drawing, since drawing
  // blends with what is already there.
  poly.Antialiased = true;
  poly.Draw(b, 0xFFFFFFFF);
  EXPECT_EQ(b.Pixel(6, 3), 0xFFFFFFFFu);
  EXPECT_NEAR(RedOf(b.Pixel(7, 3)), 128, 1);
  EXPECT_EQ(b.Pixel(8, 3), 0xFF000000u);
  // A translucent colour at full coverage blends by its own alpha.
  b.Clear(0xFF000000);
  // Alpha 0x80 is about half, so full cover gives about 128, and the half-covered column gets half
  // of that again, about 64.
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
        // Segments are taken without joining the last point to the first, so the closed rectangle
        // has to repeat its starting point.
        for (size_t i = 0; i + 1 < c.path.size(); ++i) {
          const P a = c.path[i], b = c.path[i + 1];
          const double vx = b.x - a.x, vy = b.y - a.y, px = x + 0.5 - a.x, py = y + 0.5 - a.y;
          // Clamping measures pixels beyond an end from the end point itself. For the path from
          // (10, 20) to (50, 20), pixel (4, 19) has t = -220 / 1600, clamped to 0, and lies
          // hypot(5.5, 0.5), about 5.52, away. Two equal neighbouring points would divide by zero.
          const double t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0, 1.0);
          d = std::min(d, std::hypot(px - t * vx, py - t * vy));
        }
        const uint8_t m = mask[size_t(y) * 64 + x];
        // Half a pixel's diagonal is about 0.71, so a pixel whose centre is 0.75 clear of the
        // band's edge is not crossed by it. Pixels nearer to the edge are left unchecked.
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
    // Growing by 2 on each side turns 20 into 24. Bevelled corners would lose 2 pixels each, 8 in
    // all, which the tolerance of 2 would not let pass.
    const TPolygon32 grown = MakePolygon(square, TPolyFillMode::pfWinding).Grow(Fixed(2), 0.99f);
    const auto mask = grown.CoverageMask(40, 40);
    long total = 0;
    for (uint8_t m : mask) total += m;
    EXPECT_NEAR(total / 255.0, 24.0 * 24.0, 2.0) << reversed;  // mitred corners
    // A negative distance moves the sides inward, leaving 20 - 4 = 16, again whichever way round
    // the corners are listed.
    const auto shrunk = MakePolygon(square, TPolyFillMode::pfWinding).Grow(Fixed(-2), 0.99f).CoverageMask(40, 40);
    total = 0;
    for (uint8_t m : shrunk) total += m;
    EXPECT_NEAR(total / 255.0, 16.0 * 16.0, 2.0) << reversed;
  }
}

namespace {

// The coverage walked pixel by pixel: every sub-row's inside spans added to a row of partial
// areas and run starts/ends, then summed across the whole row. The rasteriser must give the
// same weights while working out only the pixels where something starts or ends.
std::vector<uint8_t> PixelByPixelMask(const TPolygon32& poly, int width, int height) {
  // Edges are stored with y0 below y1 in value, so one range test serves both directions; dir
  // keeps the original direction for the winding count.
  struct Edge {
    double x0, y0, y1, dxdy;
    int dir;
  };
  std::vector<Edge> edges;
  for (const auto& c : poly.Contours())
    for (size_t i = 0; c.size() >= 2 && i < c.size(); ++i) {
      double ax = c[i].X / 65536.0, ay = c[i].Y / 65536.0;
      double bx = c[(i + 1) % c.size()].X / 65536.0, by = c[(i + 1) % c.size()].Y / 65536.0;
      // A horizontal edge crosses no sample line, and its slope would divide by zero.
      if (ay == by) continue;
      int dir = 1;
      if (ay > by) std::swap(ax, bx), std::swap(ay, by), dir = -1;
      edges.push_back({ax, ay, by, (bx - ax) / (by - ay), dir});
    }
  std::vector<uint8_t> mask(size_t(width) * height, 0);
  const int subRows = poly.Antialiased ? kPolygonSubRows : 1;
  const float weight = 1.0f / float(subRows);
  for (int y = 0; y < height; ++y) {
    // The two spare entries take the writes of a span that ends exactly at the right side, where
    // ib equals width. The sums stay in float because the bytes are compared for equality, and
    // another precision or order of adding could round differently.
    std::vector<float> partial(size_t(width) + 2, 0.0f), runs(size_t(width) + 2, 0.0f);
    for (int s = 0; s < subRows; ++s) {
      const double sy = poly.Antialiased ? y + (s + 0.5) / subRows : y + 0.5;
      std::vector<std::pair<double, int>> crossings;
      // The range includes the top end but not the bottom one, so a corner shared by two stacked
      // edges counts once.
      for (const Edge& e : edges)
        if (e.y0 <= sy && sy < e.y1) crossings.push_back({e.x0 + (sy - e.y0) * e.dxdy, e.dir});
      std::sort(crossings.begin(), crossings.end(), [](auto& a, auto& b) { return a.first < b.first; });
      int w = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        w += crossings[i].second;
        if (poly.FillMode == TPolyFillMode::pfWinding ? w == 0 : (w & 1) == 0) continue;
        // Spans are clamped rather than crossings dropped, since a crossing left of the surface
        // still counts towards the winding of the pixels to its right.
        const double xa = std::max(0.0, crossings[i].first), xb = std::min(double(width), crossings[i + 1].first);
        if (xb <= xa) continue;
        if (!poly.Antialiased) {
          // A pixel is taken when its centre lies from xa up to but not including xb. For 2 and
          // 7.5 this gives ia = 2 and ib = 7, so columns 2 to 6.
          const int ia = int(std::ceil(xa - 0.5)), ib = int(std::ceil(xb - 0.5));
          if (ib > ia) runs[size_t(ia)] += 1.0f, runs[size_t(ib)] -= 1.0f;
          continue;
        }
        // A span from 1.25 to 4.5 adds 0.75 to partial[1] and 0.5 to partial[4], and its run
        // starts at 2 and stops at 4, which fills pixels 2 and 3. Each amount is scaled by the
        // weight of one sub-row.
        const int ia = int(xa), ib = int(xb);
        if (ia == ib) {
          partial[size_t(ia)] += float(xb - xa) * weight;
          continue;
        }
        partial[size_t(ia)] += float(ia + 1 - xa) * weight;
        runs[size_t(ia) + 1] += weight;
        runs[size_t(ib)] -= weight;
        partial[size_t(ib)] += float(xb - ib) * weight;
      }
    }
    float run = 0;
    for (int x = 0; x < width; ++x) {
      // The running sum turns starts and ends into full cover for the pixels between them.
      run += runs[size_t(x)];
      mask[size_t(y) * width + x] = uint8_t(std::lround(std::clamp(run + partial[size_t(x)], 0.0f, 1.0f) * 255.0f));
    }
  }
  return mask;
}

}  // namespace

TEST(Polygon32, SpansGiveTheSameWeightsAsAPixelByPixelWalk) {
  struct Case {
    const char* name;
    std::vector<std::vector<P>> contours;
  };
  const int side = 40;
  auto starOf = [](double cx, double cy, double r, int points, int step) {
    std::vector<P> pts;
    for (int k = 0; k < points; ++k) {
      const double a = 2 * M_PI * (k * step % points) / points + 0.1;
      pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
  };
  const std::vector<Case> cases = {
      {"pentagram", {Star(20.3, 19.7, 18, 2)}},
      {"seven-point star crossing itself three times", {starOf(20, 20, 19.5, 7, 3)}},
      {"star past every side", {starOf(20, 20, 30, 5, 2)}},
      {"sliver narrower than a pixel", {{{3.2, 1}, {3.21, 38}, {3.23, 1.5}}}},
      {"sliver lying flat", {{{1, 10.4}, {39, 10.41}, {2, 10.45}}}},
      {"edges on pixel centres", {{{2.5, 2.5}, {30.5, 2.5}, {30.5, 20.5}, {2.5, 20.5}}}},
      {"edges on pixel corners", {{{4, 4}, {36, 4}, {36, 36}, {4, 36}}}},
      {"right side on the surface edge", {{{10, 3}, {40, 3}, {40, 30.25}, {10.5, 30}}}},
      {"wholly inside one pixel", {{{7.1, 7.2}, {7.8, 7.3}, {7.4, 7.9}}}},
      {"square with a hole the same way round", {{{2, 2}, {38, 2}, {38, 38}, {2, 38}}, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}}},
      {"square with a hole the other way round", {{{2, 2}, {38, 2}, {38, 38}, {2, 38}}, {{10, 10}, {10, 30}, {30, 30}, {30, 10}}}},
      {"overlapping triangles", {{{0, 0}, {30, 5}, {5, 30}}, {{40, 40}, {8.7, 35}, {35, 8.3}}, {{12, 1}, {28, 39}, {3, 20}}}},
      {"bow tie", {{{1.5, 1.5}, {38.5, 38.5}, {38.5, 1.5}, {1.5, 38.5}}}},
  };
  TBitmap32 backdrop(side, side);
  // Red follows x and blue follows y, at most 234 each, so a blend with the wrong pixel's backdrop
  // shows up.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) backdrop.Bits()[y * side + x] = 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 6);
  for (const Case& c : cases)
    for (TPolyFillMode mode : {TPolyFillMode::pfAlternate, TPolyFillMode::pfWinding})
      for (bool aa : {true, false}) {
        TPolygon32 poly;
        poly.FillMode = mode;
        poly.Antialiased = aa;
        for (const auto& contour : c.contours) {
          // Each contour starts its own line; otherwise its points would continue the one before.
          poly.NewLine();
          for (const P& p : contour) poly.Add(Fixed(float(p.x)), Fixed(float(p.y)));
        }
        const std::string what = std::string(c.name) + (mode == TPolyFillMode::pfWinding ? ", winding" : ", alternate") +
                                  (aa ? ", antialiased" : ", plain");
        // The walk reads the fill rule and Antialiased from the polygon, so both must be set by
        // now.
        const std::vector<uint8_t> want = PixelByPixelMask(poly, side, side);
        ASSERT_EQ(poly.CoverageMask(side, side), want) << what;
        // Drawn opaque and translucent over a graded backdrop: each pixel blended by its weight.
        for (TColor32 colour : {0xFF3060C0u, 0x80C03060u}) {
          TBitmap32 drawn(backdrop);
          poly.Draw(drawn, colour);
          for (int i = 0; i < side * side; ++i) {
            const TColor32 under = backdrop.Bits()[i];
            // Full weight is expected to match BlendReg rather than BlendRegEx at 255, and weight
            // 0 must leave the backdrop untouched.
            const TColor32 expected = want[size_t(i)] == 255 ? BlendReg(colour, under)
                                      : want[size_t(i)] != 0  ? BlendRegEx(colour, under, want[size_t(i)])
                                                              : under;
            ASSERT_EQ(drawn.Bits()[i], expected) << what << " at " << i % side << "," << i / side;
          }
        }
      }
}
