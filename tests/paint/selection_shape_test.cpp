// The selection's shape text, the masks it makes over a pasted picture and the turn and scale
// of a region outline.

#include "paint/selection_shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/numeric.h"

namespace {

// The fields are the marker, the kind, the width and the height. Kind 6 adds a point count and
// then x,y pairs, and every field, the last included, ends with a comma.
TEST(SelectionShapeText, WritesMarkerCodeSizesAndARegionsRelativePoints) {
  EXPECT_EQ(SelectionShapeText(3, 20, 10, {}), "KELMask30,3,20,10,");
  EXPECT_EQ(SelectionShapeText(8, 5, 4, {{1, 2}}), "KELMask30,8,5,4,") << "only a region lists its points";
  // The 3 after the sizes is the number of points. Coordinates may be negative and are written
  // with their sign.
  EXPECT_EQ(SelectionShapeText(6, 9, 9, {{0, 0}, {8, 0}, {4, -1}}), "KELMask30,6,9,9,3,0,0,8,0,4,-1,");
}

TEST(SelectionShapeText, ReadsBackAnEllipseAndARegion) {
  const TShapeTextRead ellipse = ReadSelectionShapeText(SelectionShapeText(3, 20, 10, {}), 20, 10);
  EXPECT_EQ(ellipse.Kind, 3);
  EXPECT_EQ(ellipse.Width, 20);
  EXPECT_EQ(ellipse.Height, 10);
  ASSERT_TRUE(ellipse.Region);
  // The ellipse's text has no points, so the region is rebuilt from the sizes alone, in a box
  // starting at 0, 0.
  EXPECT_EQ(*ellipse.Region, TRegion::Ellipse({0, 0, 20, 10}));
  EXPECT_FALSE(ellipse.Region->Contains(0, 0)) << "the corners lie outside";

  // The outline is smaller than the 12 by 9 written as the size, so this also shows that the
  // region comes from the points and not from the size.
  const std::vector<TPoint> outline{{0, 0}, {10, 0}, {10, 8}, {0, 8}};
  const TShapeTextRead region = ReadSelectionShapeText(SelectionShapeText(6, 12, 9, outline), 12, 9);
  EXPECT_EQ(region.Kind, 6);
  EXPECT_EQ(region.Points, outline);
  ASSERT_TRUE(region.Region);
  EXPECT_EQ(*region.Region, TRegion::Polygon(outline, TFillMode::fmWinding));
}

// Texts from other programs: what they give, never more than the picture or the point list.
TEST(SelectionShapeText, ForeignAndDamagedTextsKeepWhatParsed) {
  // The last three fields are the expected result. A field that fails to parse does not discard
  // the ones before it: the kind can be 3 with no region, and 2 of 4 announced points are kept
  // although the region needs them all.
  struct Case {
    const char* name;
    std::string text;
    int kind;
    bool region;
    size_t points;
  };
  std::string many = "KELMask30,6,40,40,5000,";
  // The remainders keep each coordinate within 0..39, inside the 40 by 40 picture, so cutting to
  // the picture is not what limits this case.
  for (int i = 0; i < 5000; ++i) many += std::to_string(i % 40) + "," + std::to_string((i * 7) % 40) + ",";
  const Case cases[] = {
      {"plain text", "hello", 0, false, 0},
      {"two-digit code reads its first digit, the width then fails", "KELMask30,16,20,10,", 1, false, 0},
      {"rectangle code", "KELMask30,8,20,10,", 8, false, 0},
      {"ellipse cut short before the height", "KELMask30,3,20,", 3, false, 0},
      {"region cut short in its points", "KELMask30,6,20,10,4,0,0,10,0,10,", 6, false, 2},
      {"region count 5000 with few points", "KELMask30,6,20,10,5000,0,0,10,0,10,10,", 6, false, 3},
      {"region count 5000 with all points reads the first 1001", many, 6, true, 1001},
      {"negative count", "KELMask30,6,20,10,-3,0,0,", 6, false, 0},
      {"a number beyond the limit", "KELMask30,3,99999999999,10,", 3, false, 0},
      {"garbage field", "KELMask30,3,2x,10,", 3, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TShapeTextRead r = ReadSelectionShapeText(c.text, 40, 40);
    EXPECT_EQ(r.Kind, c.kind);
    EXPECT_EQ(r.Region.has_value(), c.region);
    EXPECT_EQ(r.Points.size(), c.points);
    // Cases without a region have no bounds to check; where there is one, it must stay within the
    // picture whatever the text says.
    if (r.Region) {
      const TRect b = r.Region->Bounds();
      EXPECT_GE(b.Left, 0);
      EXPECT_GE(b.Top, 0);
      EXPECT_LE(b.Right, 40);
      EXPECT_LE(b.Bottom, 40);
    }
  }
}

// The text says 32 by 32 but the picture is 16 by 16. The shape is cut, not refused: what remains
// is the top left quarter of a circle of radius 16 about (16, 16), which still touches all four
// sides of the picture.
TEST(SelectionShapeText, SizesUnlikeThePicturesAreCutToThePicture) {
  const TShapeTextRead r = ReadSelectionShapeText("KELMask30,3,32,32,", 16, 16);
  ASSERT_TRUE(r.Region);
  EXPECT_FALSE(r.Region->IsEmpty());
  EXPECT_EQ(r.Region->Bounds(), (TRect{0, 0, 16, 16}));
  EXPECT_FALSE(r.Region->Contains(0, 0)) << "the big ellipse's corner stays outside";
  // The corners lie far outside the 4 by 4 picture, so the area can be at most 16 after the cut.
  const TShapeTextRead far = ReadSelectionShapeText("KELMask30,6,4,4,3,-32000,-32000,32000,0,0,32000,", 4, 4);
  ASSERT_TRUE(far.Region);
  EXPECT_LE(far.Region->Area(), 16);
}

// The mask decides alpha alone; the colour bits must survive even where alpha becomes 0.
TEST(SelectionShapeMask, ClearsOutsideAndKeepsOrSetsAlphaInside) {
  TBitmap32 picture(4, 1);
  for (int x = 0; x < 4; ++x) picture.SetPixel(x, 0, 0x40112233u);
  // The right edge is exclusive, so the mask covers pixels 1 and 2 and leaves 0 and 3 outside.
  const TRegion mask = TRegion::FromRect({1, 0, 3, 1});
  // Copied before the first call, so that both modes start from alpha 0x40.
  TBitmap32 kept(picture);
  MaskPictureAlpha(kept, &mask, true);
  EXPECT_EQ(kept.Pixel(0, 0), 0x00112233u);
  EXPECT_EQ(kept.Pixel(1, 0), 0x40112233u);
  EXPECT_EQ(kept.Pixel(3, 0), 0x00112233u);
  MaskPictureAlpha(picture, &mask, false);
  EXPECT_EQ(picture.Pixel(2, 0), 0xFF112233u);
  EXPECT_EQ(picture.Pixel(3, 0), 0x00112233u);
  // Runs on the picture already masked above. Pixel 3 had alpha 0 there and gets its full colour
  // back, which works because only its alpha was cleared.
  MaskPictureAlpha(picture, nullptr, false);
  EXPECT_EQ(picture.Pixel(3, 0), 0xFF112233u) << "no mask: the whole picture";
}

TEST(SelectionShapeMask, ASelfCrossingOutlineFillsByTheWindingRule) {
  // A pentagram: its centre is inside by winding (twice round), outside by even-odd.
  const std::vector<TPoint> star{{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  const std::optional<TRegion> r = SelectionShapeRegion(6, {0, 0, 21, 20}, star);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Contains(10, 10));
  // The same outline under the other fill rule leaves the centre out, which proves that the check
  // above depends on the winding rule.
  EXPECT_FALSE(TRegion::Polygon(star, TFillMode::fmAlternate).Contains(10, 10));
  EXPECT_FALSE(r->Contains(1, 1));
  EXPECT_FALSE(SelectionShapeRegion(8, {0, 0, 5, 5}, star)) << "a rectangle has no mask";
}

// The turn recomputed here from the rule: each product rounded alone, then the scale about the
// unrounded centre.
TEST(RotateSelectionPoints, FollowsTheRuleForAnglesAndScales) {
  // The outline spans 2..17 by 1..14 in image pixels. The rectangle below is that span times m, so
  // m acts as the zoom between the two.
  const std::vector<TPoint> outline{{2, 3}, {17, 4}, {15, 14}, {5, 12}, {9, 1}};
  for (double m : {1.0, 4.0}) {
    for (double angle : {0.0, 1.0, 90.0, 359.0}) {
      for (double scale : {0.1, 1.0, 1.5}) {
        SCOPED_TRACE(testing::Message() << "m " << m << " angle " << angle << " scale " << scale);
        TObjectPoints points{};
        TObjectPrecisePoints precise{};
        // The precise points are the input and the integer points the output, so each call turns
        // the original outline rather than an earlier result.
        for (size_t i = 0; i < outline.size(); ++i) precise[i] = {double(outline[i].X), double(outline[i].Y)};
        const TFloatRect start{float(2 * m), float(1 * m), float(17 * m), float(14 * m)};
        TFloatRect rect = start;
        RotateSelectionPoints(points, precise, int(outline.size()), rect, m, scale, angle);
        const double t = angle * M_PI / 180;
        // The centre is worked out in zoomed pixels and divided back, so it is (9.5, 7.5) for both
        // values of m.
        const double fx = (std::abs(start.Right - start.Left) / 2 + start.Left) / m;
        const double fy = (std::abs(start.Bottom - start.Top) / 2 + start.Top) / m;
        // The turn uses this rounded centre, (10, 8), while the scale further down uses the
        // unrounded one. Using one centre for both would shift points.
        const double cx = double(Round(fx)), cy = double(Round(fy));
        double l = start.Left, tp = start.Top, r = start.Right, b = start.Bottom;
        for (size_t i = 0; i < outline.size(); ++i) {
          const double xd = outline[i].X, yd = outline[i].Y;
          // Example: (2, 3) turned by 90 degrees gives x = 0 - (-5) + 10 = 15 and y = -8 + 0 + 8 =
          // 0.
          double X = double(Round(std::cos(t) * (xd - cx)) - Round(std::sin(t) * (yd - cy))) + cx;
          double Y = double(Round(std::sin(t) * (xd - cx)) + Round(std::cos(t) * (yd - cy))) + cy;
          // Continuing that example at scale 1.5: 9.5 + 1.5 * 5.5 = 17.75 gives 18, and 7.5 - 1.5
          // * 7.5 = -3.75 gives -4.
          X = double(Round(fx + scale * (X - fx)));
          Y = double(Round(fy + scale * (Y - fy)));
          EXPECT_EQ(points[i], (TPoint{int(X), int(Y)})) << "point " << i;
          // The extents begin at the starting rectangle, so at scale 0.1 it stays as it was
          // although the points gather near the centre. In the example with m = 4 the top goes
          // from 4 to -16 and the right from 68 to 72.
          l = std::min(l, std::trunc(X * m)), tp = std::min(tp, std::trunc(Y * m));
          r = std::max(r, std::trunc(X * m)), b = std::max(b, std::trunc(Y * m));
        }
        EXPECT_EQ(rect.Left, float(l));
        EXPECT_EQ(rect.Top, float(tp));
        EXPECT_EQ(rect.Right, float(r));
        EXPECT_EQ(rect.Bottom, float(b));
        EXPECT_LE(rect.Left, start.Left) << "the rectangle only grows";
        EXPECT_GE(rect.Right, start.Right);
        if (angle == 0 && scale == 1.0)
          for (size_t i = 0; i < outline.size(); ++i) EXPECT_EQ(points[i], outline[i]) << "no turn, no change";
      }
    }
  }
  // The untransformed points stay: a second call from them with angle 0 gives them back.
  TObjectPoints points{};
  TObjectPrecisePoints precise{};
  precise[0] = {4, 4};
  TFloatRect rect{0, 0, 8, 8};
  // The rectangle's centre is (4, 4), exactly the point given, so neither the turn nor the scale
  // of 1 can move it.
  RotateSelectionPoints(points, precise, 1, rect, 1, 1, 90);
  EXPECT_EQ(points[0], (TPoint{4, 4})) << "the centre stays under a turn";
  // The input must come back unchanged; if results were written into it, rounding errors would add
  // up over repeated turns.
  EXPECT_EQ(precise[0], (TDoublePoint{4, 4}));
}

}  // namespace
