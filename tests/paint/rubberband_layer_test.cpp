/*
 * Checks a rubber band layer by presetting its public fields, acting on it and reading the fields
 * back. Each test builds its own layer collection and has Band add one visible layer of a given
 * kind to it. Some tests then call the layer's painting, zoom or hit-test methods directly; the
 * others send mouse events through the collection, so the layer under test is the one that has to
 * receive them. Points, zoom and angle are set between Band and the first event, because the press
 * already uses them to choose what is dragged.
 */
#include "paint/rubberband_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "paint/canvas.h"

namespace {

TRubberbandLayer& Band(TLayerCollection& c, int kind, TFloatRect r) {
  auto& l = c.Add<TRubberbandLayer>();
  l.SetVisible(true);
  l.Kind = kind;
  l.SetLocation(r);
  return l;
}

TEST(RubberbandLayer, AnEllipseIsStoredAs360Points) {
  TLayerCollection c;
  auto& l = Band(c, 3, {0, 0, 100, 50});
  TBitmap32 b(120, 70);
  TBitmap32Target t(b);
  TCanvas canvas(t);
  l.PaintGDI(canvas);
  ASSERT_EQ(l.PointCount, 360);
  // Index 0 stands at 90 degrees, and with y growing downwards that is the bottom of the box: x =
  // 0 * 50 + 50, y = 1 * 25 + 25.
  EXPECT_EQ(l.SavedPoints[0], (TPoint{50, 50}));
  for (int i = 0; i < 360; ++i) {
    const double a = (90 + i) * std::numbers::pi / 180;
    EXPECT_NEAR(l.PrecisePoints[size_t(i)].X, std::cos(a) * 50 + 50, 1e-9) << i;
    EXPECT_NEAR(l.PrecisePoints[size_t(i)].Y, std::sin(a) * 25 + 25, 1e-9) << i;
    // Saved points are truncated, not rounded: at i = 4 the precise x is about 46.51 and 46 is
    // stored.
    EXPECT_EQ(l.SavedPoints[size_t(i)].X, int(std::trunc(std::cos(a) * 50 + 50))) << i;
  }
}

// The flags say what doubles. Kind 16 scales its location but not its points, and kind 6 scales
// neither, yet the new zoom must still be recorded as the previous one.
TEST(RubberbandLayer, ZoomFrom1To2ScalesByKind) {
  struct Case {
    int kind;
    bool location, points;
  } cases[] = {{2, true, true}, {3, true, true},   {4, true, true},
               {8, true, true}, {16, true, false}, {6, false, false}};
  for (const Case& k : cases) {
    TLayerCollection c;
    auto& l = Band(c, k.kind, {10, 20, 30, 50});
    l.PrevZoom = 1;
    // Gives every coordinate a different value, so swapped or skipped points show up; point 1 is
    // {4, 7} and becomes {8, 14} where points scale.
    for (size_t i = 0; i < 4; ++i) l.Points[i] = {int(i) * 3 + 1, int(i) * 5 + 2};
    l.Zoom = 2;
    l.ApplyZoom();
    EXPECT_EQ(l.PrevZoom, 2) << k.kind;
    EXPECT_EQ(l.Location(), (k.location ? TFloatRect{20, 40, 60, 100} : TFloatRect{10, 20, 30, 50})) << k.kind;
    for (size_t i = 0; i < 4; ++i) {
      const int f = k.points ? 2 : 1;
      EXPECT_EQ(l.Points[i], (TPoint{(int(i) * 3 + 1) * f, (int(i) * 5 + 2) * f})) << k.kind;
    }
  }
}

// The box is 40 wide and 25 high. The shorter side grows to the longer one with the top left
// corner fixed, so the bottom goes from 35 to 50.
TEST(RubberbandLayer, AltOnReleaseMakesTheSelectionSquare) {
  TLayerCollection c;
  auto& l = Band(c, 8, {10, 10, 50, 35});
  // Press and release share one position, so a change of the box can come only from the Alt state
  // passed with the release.
  c.MouseDown(mbLeft, ssLeft, 30, 20);
  c.MouseUp(mbLeft, ssAlt, 30, 20);
  EXPECT_EQ(l.Location(), (TFloatRect{10, 10, 50, 50}));
}

TEST(RubberbandLayer, KindZeroDrawsNothingEvenWhileEditing) {
  TLayerCollection c;
  auto& l = Band(c, 0, {10, 10, 50, 35});
  TBitmap32 b(60, 60);
  b.Clear(0xFF123456);
  TBitmap32Target t(b);
  TCanvas canvas(t);
  l.PaintGDI(canvas);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(b.Pixel(x, y), 0xFF123456u);
}

// Segments count from 1, and segment 3 is the closing one from the last point back to the first.
TEST(RubberbandLayer, TheNearestSegmentByPerpendicularDistanceWins) {
  TLayerCollection c;
  auto& l = Band(c, 6, {0, 0, 100, 100});
  l.PointCount = 3;
  l.Points[0] = {10, 10};
  l.Points[1] = {90, 10};
  l.Points[2] = {10, 90};
  struct Case {
    int x, y, segment;
  } cases[] = {{50, 12, 1}, {50, 48, 2}, {12, 50, 3}, {14, 14, 1}, {13, 17, 3}};
  for (const Case& k : cases) {
    // SegmentAt reports a hit through its result and leaves the segment's number in HitSegment,
    // which is read below.
    ASSERT_TRUE(l.SegmentAt(k.x, k.y)) << k.x << "," << k.y;
    // Recomputed here: the distances to the three lines.
    const double d1 = std::abs(k.y - 10.0), d2 = std::abs(k.x + k.y - 100.0) / std::sqrt(2.0),
                 d3 = std::abs(k.x - 10.0);
    int want = 1;
    double best = d1;
    if (d2 < best && k.x > 5 && k.x < 95 && k.y > 5 && k.y < 95) best = d2, want = 2;
    if (d3 < best && k.x > 5 && k.x < 15) best = d3, want = 3;
    // Checks the table against the recomputed distances first, so a wrong table entry isn't
    // mistaken for a wrong hit.
    EXPECT_EQ(want, k.segment);
    EXPECT_EQ(l.HitSegment, k.segment) << k.x << "," << k.y;
  }
  EXPECT_FALSE(l.SegmentAt(200, 200));
}

TEST(RubberbandLayer, ShiftReleaseDeletesAPolygonPoint) {
  TLayerCollection c;
  auto& l = Band(c, 6, {0, 0, 100, 100});
  l.PointCount = 3;
  l.Points[0] = {10, 10};
  l.Points[1] = {90, 10};
  l.Points[2] = {10, 90};
  c.MouseDown(mbLeft, ssLeft, 90, 10);
  EXPECT_EQ(l.DragState, hcPoint);
  c.MouseUp(mbLeft, ssShift, 90, 10);
  EXPECT_EQ(l.PointCount, 2);
  // The later point moves down into the freed slot, keeping the outline's order.
  EXPECT_EQ(l.Points[1], (TPoint{10, 90}));
  // An index past the two remaining points must not delete anything on a Shift release.
  l.HitPoint = 5;
  c.MouseUp(mbLeft, ssShift, 90, 10);
  EXPECT_EQ(l.PointCount, 2);
}

// Points are in image pixels, while the mouse and the location are in zoomed pixels, so at zoom 2
// mouse distances are halved before they reach the points.
TEST(RubberbandLayer, PointDragsAndMovesKeepImagePixels) {
  TLayerCollection c;
  auto& l = Band(c, 6, {20, 20, 180, 180});
  l.Zoom = 2;
  l.PointCount = 3;
  l.Points[0] = {10, 10};
  l.Points[1] = {90, 10};
  l.Points[2] = {10, 90};
  c.MouseDown(mbLeft, ssLeft, 180, 20);  // point 1 at zoom 2
  c.MouseMove(ssLeft, 160, 40);
  c.MouseUp(mbLeft, 0, 160, 40);
  EXPECT_EQ(l.Points[1], (TPoint{80, 20}));
  // The location follows the points' extent times the zoom: the largest x is now 80, which gives a
  // right edge of 160.
  EXPECT_EQ(l.Location(), (TFloatRect{20, 20, 160, 180}));
  c.MouseDown(mbLeft, ssLeft, 60, 60);  // the body
  c.MouseMove(ssLeft, 70, 64);
  c.MouseUp(mbLeft, 0, 70, 64);
  // The body moved by (10, 4) on screen, which is (5, 2) in the image, so {10, 10} becomes {15,
  // 12}.
  EXPECT_EQ(l.Points[0], (TPoint{15, 12}));
}

// Expected position after a turn about (cx, cy). The whole sum is rounded once at the end, halves
// going to the even number in the default rounding mode.
TPoint Rotate(double x, double y, double cx, double cy, double deg) {
  const double a = deg * std::numbers::pi / 180;
  return {int(std::nearbyint(std::cos(a) * (x - cx) - std::sin(a) * (y - cy) + cx)),
          int(std::nearbyint(cy + std::sin(a) * (x - cx) + std::cos(a) * (y - cy)))};
}

TEST(RubberbandLayer, ARotatedRectangleFollowsAnEdgeDrag) {
  TLayerCollection c;
  auto& l = Band(c, 16, {20, 20, 60, 40});
  l.MinWidth = l.MinHeight = 1;
  l.RotAngle = 30;
  l.PointCount = 4;
  // The rotation control leaves the unrotated corners in the precise points.
  const double start[4][2] = {{20, 20}, {60, 20}, {60, 40}, {20, 40}};
  for (size_t i = 0; i < 4; ++i) l.PrecisePoints[i] = {start[i][0], start[i][1]};
  // One pixel inside the right edge at 60 and halfway down, away from the corners.
  c.MouseDown(mbLeft, ssLeft, 59, 30);  // right edge
  ASSERT_EQ(l.DragState, hcRight);
  c.MouseMove(ssLeft, 69, 30);
  c.MouseUp(mbLeft, 0, 69, 30);
  // Unrotated corners: the right ones moved by 10.
  const double corners[4][2] = {{20, 20}, {70, 20}, {70, 40}, {20, 40}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(l.PrecisePoints[i].X, corners[i][0]) << i;
    EXPECT_DOUBLE_EQ(l.PrecisePoints[i].Y, corners[i][1]) << i;
  }
  // The turn's centre is taken from the pointer's x of 69, not from the new edge at 70, so cx is
  // 44.5. Corner 1 at (70, 20) then lands on (72, 34).
  const double cx = (20 + 69) / 2.0, cy = 30;
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(l.Points[i], Rotate(l.PrecisePoints[i].X, l.PrecisePoints[i].Y, cx, cy, 30)) << i;
}

// Only the point count of 360 marks this shape as an ellipse; the precise points are not filled
// beforehand, so the drag has to build them from the box.
TEST(RubberbandLayer, TheFirstEdgeDragOfARotatedEllipseKeepsTheEllipse) {
  TLayerCollection c;
  auto& l = Band(c, 16, {20, 20, 120, 70});
  l.MinWidth = l.MinHeight = 1;
  l.PointCount = 360;
  l.RotAngle = 0;
  c.MouseDown(mbLeft, ssLeft, 119, 45);  // right edge
  c.MouseMove(ssLeft, 129, 45);
  c.MouseUp(mbLeft, 0, 129, 45);
  // RotCenterX is expected to hold the box's left edge, 20, not its middle, 75.
  EXPECT_DOUBLE_EQ(l.RotCenterX, 20);
  EXPECT_DOUBLE_EQ(l.RotWidth, 110);
  EXPECT_DOUBLE_EQ(l.RotHeight, 50);
  // Unrotated, the rebuilt points are the ellipse of the new box.
  EXPECT_EQ(l.Points[0], (TPoint{75, 70}));
  // Index 90 is at 180 degrees, the leftmost point: 75 - 55 = 20, at half height.
  EXPECT_EQ(l.Points[90], (TPoint{20, 45}));
  EXPECT_EQ(l.Location(), (TFloatRect{20, 20, 130, 70}));
}

}  // namespace
