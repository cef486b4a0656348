/*
 * Drives editable layers the way a user would and checks the resulting geometry and pixels. Mouse
 * events enter through the collection: a press picks a handle code, moves change the location or a
 * point, and a release with Shift or Alt can fix the proportions, delete a point or insert one.
 * Other tests call HandleAt and SegmentAt directly, which return a result and also leave the hit
 * index in HitPoint or HitSegment. Painting tests compare a surface with an untouched ground, with
 * a finely sampled curve or with a polygon filled by python3.
 */
#include "paint/bitmap_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "paint/canvas.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

namespace {

constexpr TColor32 kGround = 0xFF102030;

// A new layer starts hidden, so it is made visible here. The collection holds the layer; the
// returned reference must not outlive it.
TBitmapLayer& ShapeLayer(TLayerCollection& c, int kind, TFloatRect r) {
  auto& l = c.Add<TBitmapLayer>();
  l.SetVisible(true);
  l.Kind = kind;
  l.SetLocation(r);
  return l;
}

TBitmap32 Ground(int w = 80, int h = 60) {
  TBitmap32 b(w, h);
  b.Clear(kGround);
  return b;
}

// Both surfaces must have the same size, since the loops run over the size of a alone.
int ChangedPixels(const TBitmap32& a, const TBitmap32& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

TEST(BitmapLayer, StartsWithTheDefaultsOfAFreshObject) {
  TLayerCollection c;
  auto& l = c.Add<TBitmapLayer>();
  EXPECT_FALSE(l.Visible());
  EXPECT_EQ(l.LayerOptions(), LOB_MOUSE_EVENTS | LOB_GDI_OVERLAY);
  EXPECT_EQ(l.MinWidth, 4);
  EXPECT_EQ(l.HandleSize, 3);
  EXPECT_TRUE(l.Editing);
  EXPECT_EQ(l.Intensity, 255);
  EXPECT_EQ(l.AspectRatio, -1);
  EXPECT_EQ(l.Sides, 10);
  EXPECT_EQ(l.RadiusPercent, 50);
  EXPECT_EQ(l.PointCount, 4);
  EXPECT_EQ(l.Zoom, 1.0f);
  // PrecisePoints mirrors Points slot by slot, so the two arrays have to keep equal lengths.
  EXPECT_EQ(l.PrecisePoints.size(), l.Points.size());
  EXPECT_EQ(l.Points.size(), 1002u);
  // Diagonal stripes with a period of four: row 0 starts black, black, white, white, and each
  // further row is shifted by one pixel.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(l.FramePattern->Pixel(x, y), (x + y) % 4 >= 2 ? 0xFFFFFFFFu : 0xFF000000u);
  // Zero is raised to 1, the lowest intensity the setter accepts.
  l.SetIntensity(0);
  EXPECT_EQ(l.Intensity, 1);
}

// Codes: 1 is the body, 2 to 5 the left, top, right and bottom edges, 6 to 9 the corners top-left,
// top-right, bottom-left and bottom-right, 0 a miss. The box spans 10..50 by 10..40 and an edge
// can be caught slightly outside it: x = 53 still hits the right edge, 54 does not. With Editing
// off, the edge zones give 0 even at points inside the box, such as (10, 10), and only the body
// remains.
TEST(BitmapLayer, HandleCodesFollowThePosition) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 5, {10, 10, 50, 40});
  struct Case {
    int x, y, code, codeNotEditing;
  } cases[] = {
      {49, 39, 9, 0}, {10, 39, 8, 0}, {49, 10, 7, 0}, {10, 10, 6, 0}, {53, 25, 4, 0}, {30, 43, 5, 0},
      {6, 25, 2, 0},  {30, 6, 3, 0},  {30, 25, 1, 1}, {15, 15, 1, 1}, {54, 25, 0, 0}, {30, 5, 0, 0},
  };
  for (const Case& k : cases) {
    l.Editing = true;
    EXPECT_EQ(l.HandleAt(k.x, k.y), k.code) << k.x << "," << k.y;
    l.Editing = false;
    EXPECT_EQ(l.HandleAt(k.x, k.y), k.codeNotEditing) << k.x << "," << k.y;
  }
}

TEST(BitmapLayer, NotEditingAPressNearAnEdgeStartsNoDragAndInsideMoves) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 5, {10, 10, 50, 40});
  l.Editing = false;
  // One pixel inside the left edge, which belongs to the edge zone and so is not body.
  c.MouseDown(mbLeft, ssLeft, 11, 25);
  EXPECT_FALSE(l.DragActive);
  c.MouseUp(mbLeft, 0, 11, 25);
  c.MouseDown(mbLeft, ssLeft, 30, 25);
  // The pointer travels 5 right and 3 down from the press, and both corners shift by the same
  // amount.
  c.MouseMove(ssLeft, 35, 28);
  c.MouseUp(mbLeft, 0, 35, 28);
  EXPECT_EQ(l.Location(), (TFloatRect{15, 13, 55, 43}));
}

TEST(BitmapLayer, ResizeStopsAtTheSmallestSize) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 5, {10, 10, 50, 40});
  c.MouseDown(mbLeft, ssLeft, 10, 25);  // left edge
  EXPECT_EQ(l.DragState, 2);
  // The pointer goes far past the right edge at 50, but the left edge stops at 50 - 4 = 46 because
  // of MinWidth.
  c.MouseMove(ssLeft, 80, 25);
  c.MouseUp(mbLeft, 0, 80, 25);
  EXPECT_EQ(l.Location(), (TFloatRect{46, 10, 50, 40}));
  // The box is now only 4 wide, so this point is also near the bottom-left corner. The right one
  // has to win: left stays at 46 while right and bottom stop at 46 + 4 = 50 and 10 + 4 = 14.
  c.MouseDown(mbLeft, ssLeft, 49, 39);  // bottom-right corner
  c.MouseMove(ssLeft, 0, 0);
  c.MouseUp(mbLeft, 0, 0, 0);
  EXPECT_EQ(l.Location(), (TFloatRect{46, 10, 50, 14}));
}

TEST(BitmapLayer, MovesByWholeZoomedPixels) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 5, {20, 20, 60, 60});
  l.Zoom = 4;
  c.MouseDown(mbLeft, ssLeft, 30, 30);
  // Offsets are cut to whole image pixels and scaled back: 7 / 4 gives 1, a shift of 4 view
  // pixels, and 3 / 4 gives 0.
  c.MouseMove(ssLeft, 37, 33);  // 7 and 3 view pixels: one and no whole image pixel
  EXPECT_EQ(l.Location(), (TFloatRect{24, 20, 64, 60}));
}

TEST(BitmapLayer, ShiftOnReleaseKeepsThePicturesAspectRatio) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 0, {0, 0, 40, 40});
  l.Bitmap->SetSize(20, 10);
  c.MouseDown(mbLeft, ssLeft, 20, 20);
  c.MouseUp(mbLeft, ssShift, 20, 20);
  // The ratio is height over width, 10 / 20, and the width is what is kept: 40 * 0.5 makes the new
  // height 20.
  EXPECT_FLOAT_EQ(l.AspectRatio, 0.5f);
  EXPECT_EQ(l.Location(), (TFloatRect{0, 0, 40, 20}));
}

TEST(BitmapLayer, OverlappingBezierPointsReportTheLastOfThem) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 11, {0, 0, 60, 60});
  l.Points[0] = {10, 10};
  l.Points[1] = {30, 30};
  l.Points[2] = {31, 31};
  l.Points[3] = {50, 10};
  // Points 1 and 2 are one pixel apart and both within reach of the pointer. The later one is
  // reported, so it can be dragged off the other.
  EXPECT_EQ(l.HandleAt(30, 30), hcPoint);
  EXPECT_EQ(l.HitPoint, 2);
  // Without editing the points cannot be caught, and the location box alone decides between body
  // and miss.
  l.Editing = false;
  EXPECT_EQ(l.HandleAt(30, 30), hcBody);
  EXPECT_EQ(l.HandleAt(70, 30), hcNone);
}

TEST(BitmapLayer, BezierPixelsLieOnTheCubic) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 11, {0, 0, 80, 60});
  // Frame and handles must stay out of the picture, because every pixel that differs from the
  // ground is measured against the curve.
  l.Editing = false;
  l.LineColor = 0xFFFF0000;
  const TPoint p[4] = {{5, 50}, {20, 0}, {60, 0}, {75, 50}};
  for (size_t i = 0; i < 4; ++i) l.Points[i] = p[i];
  TBitmap32 b = Ground();
  l.Paint(b);
  // The cubic, sampled finely here.
  std::vector<std::pair<double, double>> curve;
  // Neighbouring samples lie less than 0.05 pixel apart, so the nearest one stands in for the true
  // distance to the curve.
  for (int i = 0; i <= 4000; ++i) {
    const double t = i / 4000.0, u = 1 - t;
    curve.emplace_back(u * u * u * p[0].X + 3 * u * u * t * p[1].X + 3 * u * t * t * p[2].X + t * t * t * p[3].X,
                       u * u * u * p[0].Y + 3 * u * u * t * p[1].Y + 3 * u * t * t * p[2].Y + t * t * t * p[3].Y);
  }
  int drawn = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      if (b.Pixel(x, y) == kGround) continue;
      ++drawn;
      double best = 1e9;
      for (auto [cx, cy] : curve) best = std::min(best, std::hypot(cx - x, cy - y));
      EXPECT_LE(best, 1.5) << x << "," << y;
    }
  // The curve runs from x = 5 to x = 75, which is 71 columns, so an unbroken line colours at least
  // that many pixels. Without this check an empty picture would pass.
  EXPECT_GT(drawn, 70);
}

TEST(BitmapLayer, BezierFailuresRaiseTheirMessages) {
  TBitmap32 b = Ground();
  const TPoint pts[7] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  // The argument is the index of the last point, not a count. Each segment adds three points to
  // the first one, so 3 and 6 are accepted while 0, 1, 2, 4 and 5 are refused.
  for (int last : {0, 1, 2, 4, 5}) {
    try {
      DrawObjectBezier(b.Canvas(), pts, last);
      ADD_FAILURE() << last;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Bezier points missing.");
    }
  }
  EXPECT_NO_THROW(DrawObjectBezier(b.Canvas(), pts, 6));
  // The number of points is right here; it is the far coordinate 1 << 28 that makes the drawing
  // itself fail, with a different message.
  const TPoint wild[4] = {{0, 0}, {1 << 28, 0}, {0, 0}, {1, 1}};
  try {
    DrawObjectBezier(b.Canvas(), wild, 3);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Bezier Failed.");
  }
}

TEST(BitmapLayer, WhatPaintsAndWhatDoesNot) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 200, {10, 10, 50, 40});
  TBitmap32 b = Ground(), ground = Ground();
  l.ObjectTag = 1;
  l.Paint(b);
  EXPECT_EQ(ChangedPixels(b, ground), 0) << "another image's object";
  l.ObjectTag = 0;
  l.Editing = false;
  l.Paint(b);
  EXPECT_EQ(ChangedPixels(b, ground), 0) << "reserved kind, not editing";
  l.Editing = true;
  l.Paint(b);
  // Only the frame (40 x 30 outline) and eight 6 x 6 handles.
  int changed = ChangedPixels(b, ground);
  EXPECT_GT(changed, 0);
  // The outline takes two rows of 40 and two columns of 28 without the corners, the handles 8 *
  // 36, in total 424. It is an upper limit because handles cover parts of the outline.
  EXPECT_LE(changed, 2 * 40 + 2 * 28 + 8 * 36);
  EXPECT_EQ(b.Pixel(30, 25), kGround);
  // Handles reach 3 pixels around their corner, so the one at (10, 10) starts at (7, 7). The mask
  // leaves alpha out of the comparison.
  EXPECT_EQ(b.Pixel(7, 7) & 0xFFFFFF, 0u) << "handle outline at the top-left corner";
  EXPECT_EQ(b.Pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu) << "white handle face";
  TBitmap32 target = Ground();
  l.Kind = 5;
  l.FlattenInto(target, 0xFF000000, 128, 3, 5);
  EXPECT_EQ(ChangedPixels(target, ground), 0) << "only curves and regions are committed";
}

TEST(BitmapLayer, PointsUpToTheLastSlotAreKept) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 12, {0, 0, 1100, 20});
  l.PointCount = kMaxObjectPoints;
  for (int i = 0; i < kMaxObjectPoints; ++i) l.Points[size_t(i)] = {i, i % 2 ? 10 : 0};
  c.MouseDown(mbLeft, ssLeft, 1000, 0);  // the last point
  EXPECT_EQ(l.DragState, hcPoint);
  EXPECT_EQ(l.HitPoint, 1000);
  c.MouseMove(ssLeft, 1000, 5);
  c.MouseUp(mbLeft, 0, 1000, 5);
  EXPECT_EQ(l.Points[1000], (TPoint{1000, 5}));
  EXPECT_EQ(l.PrecisePoints[1000], (TDoublePoint{1000, 5}));
  // The test filled only Points, so a correct value for this unmoved neighbour shows that the drag
  // brought PrecisePoints in line with Points.
  EXPECT_EQ(l.PrecisePoints[999], (TDoublePoint{999, 10}));
  // A full object inserts nothing more.
  l.Kind = 5;
  // In this mode a release with Alt on a segment would insert a point; the array is full, so the
  // count must stay.
  l.EditMode = 6;
  l.Points[0] = {0, 0};
  l.Points[1] = {100, 0};
  c.MouseDown(mbLeft, ssLeft, 50, 1);
  c.MouseUp(mbLeft, ssAlt, 50, 1);
  EXPECT_EQ(l.PointCount, kMaxObjectPoints);
}

TEST(BitmapLayer, ShiftReleaseDeletesOnlyOneOfThePoints) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 5, {0, 0, 40, 40});
  l.EditMode = 6;
  l.PointCount = 3;
  l.Points[0] = {1, 1};
  l.Points[1] = {2, 2};
  l.Points[2] = {3, 3};
  // The release deletes the point named by HitPoint, and those after it move down one slot, which
  // brings (3, 3) to index 1.
  l.HitPoint = 1;
  c.MouseDown(mbLeft, ssLeft, 20, 20);
  c.MouseUp(mbLeft, ssShift, 20, 20);
  EXPECT_EQ(l.PointCount, 2);
  EXPECT_EQ(l.Points[1], (TPoint{3, 3}));
  // The index left over from an earlier hit is compared with the present count, 2. With no points
  // at all, even index 0 is out of range.
  l.HitPoint = 7;  // no longer one of them
  c.MouseUp(mbLeft, ssShift, 20, 20);
  EXPECT_EQ(l.PointCount, 2);
  l.PointCount = 0;
  l.HitPoint = 0;
  c.MouseUp(mbLeft, ssShift, 20, 20);
  EXPECT_EQ(l.PointCount, 0);
}

TEST(BitmapLayer, AltInsertsAPointOnTheSegmentHit) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 5, {0, 0, 60, 60});
  l.EditMode = 7;
  l.PointCount = 3;
  l.Points[0] = {10, 50};
  l.Points[1] = {50, 50};
  l.Points[2] = {50, 10};
  // The pointer is 2 pixels below the segment from point 0 to point 1, close enough to hit it. The
  // new point takes the pointer's position, not the nearest one on the line, and goes in at index
  // HitSegment; later points move up.
  c.MouseUp(mbLeft, ssAlt, 30, 52);
  ASSERT_EQ(l.PointCount, 4);
  EXPECT_EQ(l.HitSegment, 1);
  EXPECT_EQ(l.Points[1], (TPoint{30, 52}));
  EXPECT_EQ(l.Points[2], (TPoint{50, 50}));
}

TEST(BitmapLayer, SegmentBoxesAreOrderedAsTheirCorners) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 12, {0, 0, 100, 100});
  l.PointCount = 3;
  l.Points[0] = {10, 60};
  l.Points[1] = {60, 60};  // runs right: box 5..65 x 55..65
  l.Points[2] = {60, 10};  // runs up: box 55..65 x 15..55
  // The closing segment from point 0 to point 2: box 5..65 x 15..55.
  EXPECT_TRUE(l.SegmentAt(30, 60));
  EXPECT_EQ(l.HitSegment, 1);
  EXPECT_TRUE(l.SegmentAt(30, 30));
  EXPECT_EQ(l.HitSegment, 3);
  // This position lies in the boxes of segment 2 and of the closing segment, which is tested last.
  EXPECT_TRUE(l.SegmentAt(60, 30));
  EXPECT_EQ(l.HitSegment, 3) << "the last hit wins";
  EXPECT_FALSE(l.SegmentAt(30, 70));
  // A segment running left gets a narrower box: from (60, 60) back to (10, 60).
  l.Points[0] = {60, 60};
  l.Points[1] = {10, 60};
  // With two points the closing segment also runs from point 0 to point 1, so it adds no wider
  // box. The box starts at 60 - 5 and ends at 10 + 5, which leaves x from 15 to 55: 12 misses, 30
  // hits.
  l.PointCount = 2;
  EXPECT_FALSE(l.SegmentAt(12, 60));
  EXPECT_TRUE(l.SegmentAt(30, 57));
}

// Interior pixels of a region object agree with python3-pil's polygon fill.
TEST(BitmapLayer, RegionFillAgreesWithPilOnInteriorPixels) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TLayerCollection c;
  auto& l = ShapeLayer(c, 12, {0, 0, 60, 50});
  l.Editing = false;
  const TPoint pts[] = {{5, 5}, {55, 10}, {40, 45}, {25, 20}, {8, 40}};
  l.PointCount = 5;
  for (size_t i = 0; i < 5; ++i) l.Points[i] = pts[i];
  l.LineColor = 0xFF0000FF;
  l.FillColor = 0xFF00FF00;
  // At 128 the green is mixed half and half with the black ground, which gives 0x80 in that
  // channel.
  for (int intensity : {255, 128}) {
    l.SetIntensity(intensity);
    TBitmap32 b(60, 50);
    b.Clear(0xFF000000);
    l.FlattenInto(b, 0, 0, 0, 0);
    TempDir dir;
    std::ostringstream script;
    script << "from PIL import Image, ImageDraw\nim = Image.new('L', (60, 50), 0)\n"
              "ImageDraw.Draw(im).polygon([(5,5),(55,10),(40,45),(25,20),(8,40)], fill=255)\n"
              "print(''.join('1' if im.getpixel((x, y)) else '0' for y in range(50) for x in range(60)))\n";
    WriteText(dir.File("fill.py"), script.str());
    std::string out;
    ASSERT_EQ(RunCommand("/usr/bin/python3 '" + dir.File("fill.py") + "'", &out), 0);
    // One character per pixel, row after row, 60 * 50 in all; the index yy * 60 + xx below relies
    // on it.
    ASSERT_GE(out.size(), 3000u);
    int compared = 0;
    for (int y = 1; y < 49; ++y)
      for (int x = 1; x < 59; ++x) {
        // Interior: the pixel and its 8 neighbours are inside by PIL, two pixels from the outline.
        bool interior = true;
        // A pixel counts only if the whole 5 x 5 square around it is filled. That keeps out the
        // blue outline and the edge pixels on which two polygon fillers may differ.
        for (int j = -2; j <= 2 && interior; ++j)
          for (int i = -2; i <= 2; ++i) {
            const int xx = std::clamp(x + i, 0, 59), yy = std::clamp(y + j, 0, 49);
            if (out[size_t(yy * 60 + xx)] != '1') interior = false;
          }
        if (!interior) continue;
        ++compared;
        const TColor32 want = intensity == 255 ? 0xFF00FF00u : 0xFF008000u;
        const TColor32 got = b.Pixel(x, y);
        EXPECT_NEAR(int((got >> 8) & 0xFF), int((want >> 8) & 0xFF), 2) << x << "," << y;
        EXPECT_EQ(got & 0xFF00FF, 0u) << x << "," << y;
        EXPECT_EQ(got >> 24, 0xFFu) << "committed pixels stay opaque";
      }
    // Makes sure the interior test has not rejected nearly everything and left the loop with
    // nothing to compare.
    EXPECT_GT(compared, 200);
    // Far outside stays untouched.
    EXPECT_EQ(b.Pixel(58, 45), 0xFF000000u);
  }
}

TEST(BitmapLayer, AShadowOverTheImageEdgeIsCutThere) {
  TLayerCollection c;
  auto& l = ShapeLayer(c, 12, {30, 0, 40, 20});
  l.Editing = false;
  l.PointCount = 4;
  // The region already touches column 39 and row 19, the last ones of the 40 x 20 surface, so a
  // shadow shifted right and down runs over both edges.
  const TPoint pts[] = {{30, 0}, {39, 0}, {39, 19}, {30, 19}};
  for (size_t i = 0; i < 4; ++i) l.Points[i] = pts[i];
  l.FillColor = l.LineColor = 0xFFFFFFFF;
  l.SetIntensity(200);
  TBitmap32 b(40, 20);
  b.Clear(0xFF000000);
  l.FlattenInto(b, 0xFFFF0000, 255, 6, 5);  // right and down, past both edges
  EXPECT_EQ(b.Pixel(20, 10), 0xFF000000u);
  // Shadow shows left of the object? No: it falls right and down, so only the object is seen;
  // nothing may be written outside (a sanitizer build catches that) and the object is there.
  EXPECT_NE(b.Pixel(33, 5), 0xFF000000u);
}

}  // namespace
