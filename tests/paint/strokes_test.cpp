// Brush strokes, curves and arrows: dab positions seen through a spy mode, the clone
// rectangle, the arrowheads' geometry and the arrow settings.
#include "paint/strokes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

struct Sheet {
  TBitmap32 image;
  TBrushEngine engine{image};
  TDrawContext& ctx = engine.Context();
  TBitmap32Fields& settings = image;
  explicit Sheet(int w = 64, int h = 32) : image(w, h) {
    image.Clear(0x00FFFFFF);
    ctx.Tip->SetSize(1, 1);
    ctx.Tip->Clear(0xFFFFFFFF);
    ctx.Dab->SetSize(1, 1);
    ctx.Work->SetSize(1, 1);
  }
  Points Lit(TColor32 c) const {
    Points out;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if (image.Pixel(x, y) == c) out.push_back({x, y});
    return out;
  }
};

// Records the dabs of the clone mode instead of drawing them; `failAt` makes that dab throw.
struct Spy {
  Points dabs;
  int failAt = -1;
  explicit Spy(Sheet& s) {
    s.ctx.Mode = bmClone;
    RegisterDabMode(bmClone, [this](TBrushEngine&, TBitmap32*, int x, int y, TColor32) {
      if (int(dabs.size()) == failAt) throw std::runtime_error("dab failed");
      dabs.push_back({x, y});
      return false;
    });
  }
  ~Spy() { RegisterDabMode(bmClone, nullptr); }
};

// The head of an arrow of width 1 whose tip is `tip` and whose line runs at angle theta.
struct Head {
  TPoint w1, w2;
};
Head ExpectedHead(const TBitmap32& b, TPoint tip, double theta, int width) {
  const double hw = width * double(b.ArrowThickness), hl = hw * b.ArrowLength;
  const double r = std::sqrt(hw * hw / 4 + hl * hl), phi = std::atan(hw / hl / 2);
  return {{tip.X + int(std::lround(r * std::cos(theta + phi))), tip.Y + int(std::lround(r * std::sin(theta + phi)))},
          {tip.X + int(std::lround(r * std::cos(theta - phi))), tip.Y + int(std::lround(r * std::sin(theta - phi)))}};
}

}  // namespace

TEST(Strokes, StrokeLineDabsEveryPointAndRecordsTheDiagonalDirection) {
  struct Case {
    int x1, y1, x2, y2;
    Points dabs;
    int quadrant;  // 0: no diagonal step, the earlier value stays
  } cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, 2}, {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}, 1},
      {0, 2, 2, 0, {{0, 2}, {1, 1}, {2, 0}}, 4},         {2, 0, 0, 2, {{2, 0}, {1, 1}, {0, 2}}, 3},
      {1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, 0}, {5, 5, 5, 5, {{5, 5}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    Sheet s;
    Spy spy(s);
    s.image.StrokeQuadrant = 9;
    TDabRect none;
    s.engine.BrushStrokeLine(nullptr, c.x1, c.y1, c.x2, c.y2, none, 0);
    EXPECT_EQ(spy.dabs, c.dabs);
    EXPECT_EQ(s.image.StrokeQuadrant, c.quadrant ? c.quadrant : 9);
  }
  // With the spy gone the mode is unbuilt again: its dabs draw nothing and do not fail.
  Sheet s;
  s.ctx.Mode = bmClone;
  TDabRect none;
  EXPECT_NO_THROW(s.engine.BrushStrokeLine(nullptr, 0, 0, 3, 1, none, 0xFF000000));
  EXPECT_EQ(s.image.Pixel(0, 0), 0x00FFFFFFu);
}

TEST(Strokes, CloneRectangleFollowsTheBrushAndMatchesTheLastDabAfterAFailure) {
  struct Case {
    int x2, y2, failAt;
    TDabRect after;
  } cases[] = {
      {4, 0, -1, {14, 10, 24, 20}},  // the whole stroke
      {4, 0, 2, {11, 10, 21, 20}},   // third dab fails: back to the second
      {0, 3, 1, {10, 10, 20, 20}},   // second dab fails: back to the first
      {4, 0, 0, {10, 10, 20, 20}},   // the first dab fails: nothing moved
      {-3, -3, -1, {7, 7, 17, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2 << " fail at " << c.failAt);
    Sheet s;
    Spy spy(s);
    spy.failAt = c.failAt;
    int changes = 0;
    s.image.OnChange = [&] { ++changes; };
    TDabRect clone{10, 10, 20, 20};
    if (c.failAt >= 0) {
      EXPECT_THROW(s.engine.BrushStrokeLine(nullptr, 0, 0, c.x2, c.y2, clone, 0), std::runtime_error);
    } else {
      s.engine.BrushStrokeLine(nullptr, 0, 0, c.x2, c.y2, clone, 0);
    }
    EXPECT_EQ(clone.Left, c.after.Left);
    EXPECT_EQ(clone.Top, c.after.Top);
    EXPECT_EQ(clone.Right, c.after.Right);
    EXPECT_EQ(clone.Bottom, c.after.Bottom);
    EXPECT_GE(changes, 1);
  }
}

TEST(Strokes, CurveStampsFollowTheBezierFormula) {
  struct Case {
    int w, h;
    TPoint p[4];
  } cases[] = {{40, 30, {{2, 2}, {10, 28}, {30, 0}, {37, 25}}},
               {25, 25, {{20, 3}, {0, 0}, {24, 24}, {3, 20}}},
               {16, 9, {{5, 5}, {5, 5}, {5, 5}, {5, 5}}}};
  const TColor32 ink = 0xFF204060;
  for (const Case& c : cases) {
    Sheet s(c.w, c.h), want(c.w, c.h);
    StampBrushCurve(s.engine, c.p, ink);
    // The samples: odd steps of n = the longer side, truncated.
    const int n = std::max(c.w, c.h);
    std::vector<TPoint> samples = {c.p[0]};
    for (int i = 1; i <= n; i += 2) {
      const long double t = (long double)i / n, u = 1 - t;
      const long double x =
          u * u * u * c.p[0].X + 3 * t * u * u * c.p[1].X + 3 * t * t * u * c.p[2].X + t * t * t * c.p[3].X;
      const long double y =
          u * u * u * c.p[0].Y + 3 * t * u * u * c.p[1].Y + 3 * t * t * u * c.p[2].Y + t * t * t * c.p[3].Y;
      samples.push_back({int(x), int(y)});
    }
    for (size_t i = 1; i < samples.size(); ++i)
      want.engine.StampBrushLine(samples[i - 1].X, samples[i - 1].Y, samples[i].X, samples[i].Y, ink);
    for (const TPoint& p : samples) EXPECT_EQ(s.image.Pixel(p.X, p.Y), ink) << p.X << "," << p.Y;
    EXPECT_EQ(s.Lit(ink), want.Lit(ink));
  }
}

TEST(Strokes, ArrowSettersKeepPositiveHeadFactorsOnly) {
  TBitmap32 b;
  b.SetArrowLength(3.5f);
  b.SetArrowThickness(1.5f);
  b.SetArrowLength(0);
  b.SetArrowThickness(-1);
  EXPECT_EQ(b.ArrowLength, 3.5f);
  EXPECT_EQ(b.ArrowThickness, 1.5f);
  b.SetArrowDirection(2);
  EXPECT_EQ(b.ArrowDirection, 2);
  b.Setlinewidth(7);
  EXPECT_EQ(b.linewidth, 7);
}

TEST(Arrows, LineClassesAndTheLineStyleOverride) {
  struct Case {
    TPoint a, b;
    int style, octant;
  } cases[] = {{{0, 0}, {5, 0}, 0, 0}, {{0, 0}, {5, 5}, 0, 1}, {{5, 5}, {0, 0}, 0, 1}, {{0, 5}, {5, 0}, 0, 2},
               {{5, 0}, {0, 5}, 0, 2}, {{5, 0}, {0, 0}, 0, 3}, {{0, 0}, {0, 5}, 0, 4}, {{0, 5}, {0, 0}, 0, 5},
               {{3, 3}, {3, 3}, 0, 5}, {{0, 0}, {5, 5}, 1, 0}, {{0, 0}, {5, 5}, 2, 3}, {{0, 0}, {5, 5}, 3, 4},
               {{0, 0}, {5, 5}, 4, 5}, {{0, 0}, {5, 0}, 5, 1}, {{0, 0}, {5, 0}, 6, 2}, {{0, 0}, {5, 0}, 7, 0}};
  for (const Case& c : cases) {
    Sheet s;
    s.image.ButtonStyle = c.style;
    s.image.JustArrowhead = true;
    DrawArrowLine(s.engine, nullptr, c.a, 1, 0xFF000000, c.b);
    EXPECT_EQ(s.image.LineOctant, c.octant)
        << c.a.X << "," << c.a.Y << " -> " << c.b.X << "," << c.b.Y << " style " << c.style;
  }
}

TEST(Arrows, HeadsSitAtTheNamedEndWhicheverWayTheLineWasDragged) {
  struct Case {
    TPoint start, end;
    int direction;
    TPoint tip;
    double theta;
  } cases[] = {
      // Dragged right to left: class 3, drawn one pixel higher.
      {{50, 10}, {10, 10}, 0, {10, 9}, 0.0},
      {{50, 10}, {10, 10}, 1, {50, 9}, -std::numbers::pi},
      // Dragged left to right: class 0 keeps its row.
      {{10, 10}, {50, 10}, 0, {10, 10}, 0.0},
      {{10, 10}, {50, 10}, 1, {50, 10}, -std::numbers::pi},
      // Vertical lines: the top end first; dragged upwards the column moves one to the left.
      {{20, 2}, {20, 28}, 0, {20, 2}, std::numbers::pi / 2},
      {{20, 28}, {20, 2}, 1, {19, 28}, std::numbers::pi / 2 - std::numbers::pi},
      {{4, 4}, {40, 22}, 1, {40, 22}, std::atan(18.0 / 36.0) - std::numbers::pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.X << "," << c.start.Y << " -> " << c.end.X << "," << c.end.Y
                                    << " direction " << c.direction);
    Sheet s;
    Spy spy(s);
    s.image.ArrowDirection = uint8_t(c.direction);
    DrawArrowLine(s.engine, nullptr, c.start, 1, 0xFF000000, c.end);
    const Head h = ExpectedHead(s.image, c.tip, c.theta, 1);
    EXPECT_EQ(s.image.ArrowBase, c.tip);
    EXPECT_EQ(s.image.ArrowWings[0], h.w1);
    EXPECT_EQ(s.image.ArrowWings[1], h.w2);
    // The shaft runs between the head's base and the other end.
    const TPoint base{(h.w1.X + h.w2.X) / 2, (h.w1.Y + h.w2.Y) / 2};
    ASSERT_FALSE(spy.dabs.empty());
    const auto atBase = std::make_pair(base.X, base.Y);
    EXPECT_TRUE(spy.dabs.front() == atBase || spy.dabs.back() == atBase);
    // The head points outwards: its base lies nearer the line's other end than its tip.
    const TPoint far = c.direction == 0 ? TPoint{std::max(c.start.X, c.end.X), c.tip.Y}
                                        : TPoint{std::min(c.start.X, c.end.X), c.tip.Y};
    if (c.start.Y == c.end.Y) {
      EXPECT_LT(std::abs(base.X - far.X), std::abs(c.tip.X - far.X));
    } else if (c.start.X == c.end.X) {
      EXPECT_LT(std::abs(base.Y - (c.direction == 0 ? 28 : 2)), std::abs(c.tip.Y - (c.direction == 0 ? 28 : 2)));
    }
  }
}

TEST(Arrows, HeadIsFilledInTheColourAndClassThreeSitsOneRowHigher) {
  const TColor32 ink = 0xFF0000FF;
  for (bool leftward : {false, true}) {
    Sheet s;
    s.ctx.Alpha = 255;
    s.image.JustArrowhead = true;
    DrawArrowLine(s.engine, nullptr, leftward ? TPoint{50, 16} : TPoint{10, 16}, 3, ink,
                  leftward ? TPoint{10, 16} : TPoint{50, 16});
    // Mirror rows about the head's axis: row 16 for class 0, row 15 for class 3.
    const int axis = leftward ? 15 : 16;
    EXPECT_EQ(s.image.ArrowBase.Y, axis);
    int inked = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        if (AlphaOf(s.image.Pixel(x, y)) > 128) {
          ++inked;
          EXPECT_LE(std::abs(y - axis), 4) << x << "," << y;
          EXPECT_GE(x, 9);
          EXPECT_LE(x, 10 + 12 + 1);
        }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(s.image.Pixel(15, axis) & 0x00FFFFFFu, ink & 0x00FFFFFFu);
  }
}

TEST(Arrows, TwoHeadedShaftRunsBaseToBaseAndJustTheHeadLaysNoDab) {
  Sheet s;
  Spy spy(s);
  s.image.ArrowDirection = 2;
  DrawArrowLine(s.engine, nullptr, {10, 10}, 1, 0xFF000000, {50, 10});
  const Head first = ExpectedHead(s.image, {10, 10}, 0, 1);
  const Head second = ExpectedHead(s.image, {50, 10}, -std::numbers::pi, 1);
  const std::pair<int, int> base1{(first.w1.X + first.w2.X) / 2, (first.w1.Y + first.w2.Y) / 2};
  const std::pair<int, int> base2{(second.w1.X + second.w2.X) / 2, (second.w1.Y + second.w2.Y) / 2};
  EXPECT_EQ(s.image.MarkX, base1.first);
  EXPECT_EQ(s.image.MarkY, base1.second);
  ASSERT_FALSE(spy.dabs.empty());
  EXPECT_EQ(spy.dabs.back(), base2);
  EXPECT_NE(std::find(spy.dabs.begin(), spy.dabs.end(), base1), spy.dabs.end());

  // With just the head, and a drop shadow, no dab is laid but the head and its shadow are.
  Sheet h;
  Spy quiet(h);
  h.image.Clear(0xFFFFFFFF);
  h.image.JustArrowhead = true;
  h.image.ShadowDirection = 4;
  h.image.ShadowOffset = 6;
  h.image.ShadowColor = 0xFF00FF00;
  h.image.ShadowAlpha = 255;
  h.ctx.Alpha = 255;
  DrawArrowLine(h.engine, nullptr, {10, 10}, 2, 0xFFFF0000, {50, 10});
  EXPECT_TRUE(quiet.dabs.empty());
  EXPECT_EQ(h.image.Pixel(13, 10), 0xFFFF0000u);  // head
  EXPECT_EQ(h.image.Pixel(13, 16), 0xFF00FF00u);  // its shadow, six rows down
  EXPECT_EQ(h.image.Pixel(40, 10), 0xFFFFFFFFu);  // no shaft
}

TEST(Arrows, ShadowShaftUsesHalfAlphaAndAnotherBitmapWhenGiven) {
  Sheet s;
  Spy spy(s);
  TBitmap32 other(64, 32);
  other.Clear(0xFFFFFFFF);
  s.image.ShadowDirection = 5;
  s.image.ShadowOffset = 3;
  s.ctx.Alpha = 200;
  int alphaDuringShadow = -1;
  RegisterDabMode(bmClone, [&](TBrushEngine& e, TBitmap32*, int x, int y, TColor32) {
    if (&e.Image() == &other && alphaDuringShadow < 0) alphaDuringShadow = e.Context().Alpha;
    spy.dabs.push_back({x, y});
    return false;
  });
  DrawArrowLine(s.engine, &other, {10, 10}, 1, 0xFF000000, {50, 10});
  EXPECT_EQ(alphaDuringShadow, 50);
  EXPECT_EQ(s.ctx.Alpha, 200);
  // The head went onto the other bitmap, none of it onto the engine's image.
  EXPECT_NE(other.Pixel(s.image.ArrowBase.X + 1, s.image.ArrowBase.Y), 0xFFFFFFFFu);
  EXPECT_EQ(s.image.Pixel(s.image.ArrowBase.X + 1, s.image.ArrowBase.Y), 0x00FFFFFFu);
}
