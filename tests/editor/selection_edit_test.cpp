// Lifting, placing, replicating and stepping the selection on a document without a window,
// and the floating picture the clipboard commands write and paste.

#include "editor/tools/selection_edit.h"

#include <gtest/gtest.h>

#include "editor/tools/band_tool.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"
#include "paint/selection_shape.h"
#include "platform/numeric.h"
#include "tests/tools/plain_tool_view.h"

namespace {

// Drives the selection functions on an in-memory document and reads back the canvas, the floating
// layer and the undo list. In the usual path Block paints pixels, Band lays a selection over them,
// LiftSelection turns that into state.FloatLayer, and PlaceFloatLayer writes the layer back to the
// canvas. The document, the tool state and the view are shared through Sheet, so a test's calls
// build on each other. Colours are alpha, red, green, blue from the top byte down, and a hole
// shows as the green paper with its alpha byte masked off.
constexpr TColor32 kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kPaper = 0xFF00FF00u;

// Starts as a white image with its setup steps cleared from the undo list. In the tests below an
// undo size of 1 therefore means that nothing has been recorded yet, and 2 means one step.
struct Sheet {
  explicit Sheet(int w = 20, int h = 16, int colors = 32) {
    doc.AddImage(w, h, colors);
    doc.LoadImageIntoCanvas(0);
    doc.Canvas.Clear(kWhite);
    doc.StoreCurrentImage();
    doc.ClearUndo();
  }
  // Has to stay the first member, because state and view are constructed from it.
  Document doc;
  TToolState state{doc.Canvas};
  TPlainToolView view{doc};
  // A band as the selection tools leave it: display scale, a region's points in image pixels.
  TRubberbandLayer& Band(int kind, TRect r, std::vector<TPoint> points = {}) {
    // The rectangle is scaled here once, so a test has to zoom before it calls Band. At
    // magnification 4, {2, 2, 6, 6} becomes the location {8, 8, 24, 24}, while the points stay in
    // image pixels.
    const int m = view.ViewMagnification();
    TRubberbandLayer& band = view.NewBand();
    band.Kind = kind;
    for (size_t i = 0; i < points.size(); ++i) {
      band.Points[i] = points[i];
      band.PrecisePoints[i] = {double(points[i].X), double(points[i].Y)};
    }
    // Without points the count is set to 4 for the rectangle and ellipse, but the vertices
    // themselves are not filled in.
    band.PointCount = points.empty() ? 4 : int(points.size());
    band.SetLocation({float(r.Left * m), float(r.Top * m), float(r.Right * m), float(r.Bottom * m)});
    return band;
  }
  // Right and bottom are exclusive: {14, 2, 20, 8} fills columns 14 to 19 and rows 2 to 7.
  void Block(TRect r, TColor32 c) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) doc.Canvas.SetPixel(x, y, c);
  }
  // Needs a floating layer, so it may be called only after a lift or paste has succeeded.
  TBitmap32& Float() { return *state.FloatLayer->Bitmap; }
};

// The edge is rounded in display pixels first and again after the division. Rounding once would
// give 10.5 / 4 = 2.625 -> 3 for the left edge instead of 2.
TEST(SelectionEdit, ImageRectangleRoundsTwiceHalvesToEven) {
  TRubberbandLayer band(nullptr);
  band.SetLocation({10.5f, 2.0f, 21.0f, 14.0f});
  // 10.5 -> 10 (even) -> 10/4 = 2.5 -> 2; 21/4 = 5.25 -> 5; 2/4 = 0.5 -> 0; 14/4 = 3.5 -> 4.
  EXPECT_EQ(SelectionImageRect(band, 4), (TRect{2, 0, 5, 4}));
}

TEST(SelectionEdit, ExtractOfARectangleHalfOutsideKeepsItsSizeAndHolesOnlyTheCanvas) {
  Sheet s;
  s.Block({14, 2, 20, 8}, kRed);
  // The image is 20 wide, so columns 0 to 5 of the 12-wide picture come from the canvas and 6 to
  // 11 lie beyond it. Picture pixel (8, 3) stands for image pixel (22, 5).
  s.Band(bkRectangle, {14, 2, 26, 8});
  ASSERT_TRUE(LiftSelection(s.view, s.state, s.doc, kPaper, true));
  ASSERT_TRUE(s.state.FloatLayer);
  EXPECT_EQ(s.view.Band(), nullptr) << "the band goes";
  EXPECT_EQ(s.Float().Width(), 12);
  EXPECT_EQ(s.Float().Height(), 6);
  EXPECT_EQ(s.Float().Pixel(0, 0), kRed);
  EXPECT_EQ(s.Float().Pixel(8, 3), 0u) << "beyond the image: the fresh picture";
  EXPECT_EQ(s.doc.Canvas.Pixel(14, 2), kPaper & 0x00FFFFFFu) << "the hole: paper RGB at alpha 0";
  EXPECT_EQ(s.doc.Canvas.Pixel(13, 2), kWhite);
  EXPECT_EQ(s.doc.Undo.Size(), 2u) << "one undo step";
}

TEST(SelectionEdit, ExtractOfAnEllipseClearsTheCornersAndHolesOnlyTheEllipse) {
  Sheet s;
  s.Block({0, 0, 20, 16}, kRed);
  // Picture coordinates count from the corner of the box, so picture pixel (5, 5) and canvas pixel
  // (7, 7) are the same spot near the centre.
  s.Band(bkEllipse, {2, 2, 12, 12});
  ASSERT_TRUE(LiftSelection(s.view, s.state, s.doc, kPaper, true));
  EXPECT_EQ(s.Float().Pixel(0, 0), kRed & 0x00FFFFFFu) << "outside the ellipse: clear, colour kept";
  EXPECT_EQ(s.Float().Pixel(5, 5), kRed);
  EXPECT_EQ(s.doc.Canvas.Pixel(2, 2), kRed) << "the corner of the box is not part of the hole";
  EXPECT_EQ(s.doc.Canvas.Pixel(7, 7), kPaper & 0x00FFFFFFu);
}

TEST(SelectionEdit, ASelfCrossingRegionFollowsTheWindingRuleInPictureAndHole) {
  Sheet s(24, 24);
  s.Block({0, 0, 24, 24}, kRed);
  // The lines of this five-pointed star cross, and its middle is wound twice. An even-odd rule
  // would leave the middle out of both the picture and the hole; the winding rule keeps it in.
  const std::vector<TPoint> star{{12, 2}, {18, 21}, {2, 9}, {22, 9}, {6, 21}};
  s.Band(bkRegion, {2, 2, 22, 21}, star);
  ASSERT_TRUE(LiftSelection(s.view, s.state, s.doc, kPaper, true));
  EXPECT_EQ(s.state.FloatLayer->SelectionPoints, star) << "the vertices stay in image pixels";
  EXPECT_EQ(s.Float().Pixel(12 - 2, 12 - 2), kRed) << "the doubly wound centre is inside";
  EXPECT_EQ(s.doc.Canvas.Pixel(12, 12), kPaper & 0x00FFFFFFu);
  EXPECT_EQ(s.Float().Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(s.doc.Canvas.Pixel(3, 3), kRed);
}

// Placing over blue: on a 32-bit image the pre-pass first puts the red in at alpha
// trunc(255 x opacity / 255), so the blend after it mixes red with red and the pixel keeps that
// alpha; without the channel tabs the blend alone mixes red into the blue.
TEST(SelectionEdit, PlaceAtOpacity128And0) {
  // The value of colors goes to the new image and also decides whether the pre-pass is asked for:
  // only the 32 cases pass true to PlaceFloatLayer.
  struct Case {
    int colors, opacity;
    TColor32 rgb;
    int alpha;  // -1: the blend decides
  };
  const Case cases[] = {
      {32, 255, 0xFF0000u, 255},
      {32, 128, 0xFF0000u, 128},
      {32, 0, 0xFF0000u, 0},  // the pre-pass writes red at alpha 0; the blend at 0 adds nothing
      {1 << 24, 0, 0x0000FFu, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colors << " colours at " << c.opacity);
    Sheet s(20, 16, c.colors);
    s.Block({0, 0, 4, 4}, kRed);
    s.Block({10, 10, 14, 14}, kBlue);
    s.Band(bkRectangle, {0, 0, 4, 4});
    ASSERT_TRUE(LiftSelection(s.view, s.state, s.doc, kPaper, true));
    s.state.FloatLayer->SetLocation({10, 10, 14, 14});
    // The lift comes before this point, so the flag is reset and the undo size is taken here to
    // see the effect of the placing alone.
    s.doc.Modified = false;
    const size_t steps = s.doc.Undo.Size();
    ASSERT_TRUE(PlaceFloatLayer(s.view, s.state, s.doc, c.opacity, c.colors == 32, false));
    EXPECT_EQ(s.state.FloatLayer, nullptr);
    EXPECT_TRUE(s.doc.Modified);
    EXPECT_EQ(s.doc.Undo.Size(), steps + 1) << "one undo step, also when nothing changed";
    const TColor32 got = s.doc.Canvas.Pixel(11, 11);
    EXPECT_EQ(got & 0x00FFFFFFu, c.rgb);
    if (c.alpha >= 0) {
      EXPECT_EQ(int(got >> 24), c.alpha);
    }
  }
  // The pre-pass alone at 128.
  TBitmap32 picture(1, 1), canvas(1, 1);
  picture.Clear(kRed);
  canvas.Clear(kBlue);
  // At opacity 0 the pre-pass still replaces the blue with red and sets alpha 0, giving 0x00FF0000
  // rather than leaving the canvas alone.
  PlacePicture(picture, canvas, {0, 0, 1, 1}, 0, true);
  EXPECT_EQ(canvas.Pixel(0, 0), 0x00FF0000u);
  TBitmap32 mixed(1, 1);
  mixed.Clear(kBlue);
  PlacePicture(picture, mixed, {0, 0, 1, 1}, 128, false);
  EXPECT_NE(mixed.Pixel(0, 0) & 0xFFu, 0u) << "without the pre-pass the blue shows through";
  EXPECT_EQ(picture.Pixel(0, 0), kRed) << "the floating picture is left as it was";
  // Below 32 bits a pixel that inverts the screen is placed as it is, never blended opaque.
  TBitmap32 inverting(1, 1), clear(1, 1);
  inverting.Clear(0x01FFFFFF);
  clear.Clear(0);
  PlacePicture(inverting, clear, {0, 0, 1, 1}, 255, false);
  EXPECT_EQ(clear.Pixel(0, 0), 0x01FFFFFFu);
}

TEST(SelectionEdit, PlaceStretchesAResizedLayerIntoItsTruncatedRectangle) {
  Sheet s;
  s.Block({0, 0, 2, 2}, kRed);
  s.Band(bkRectangle, {0, 0, 2, 2});
  LiftSelection(s.view, s.state, s.doc, kPaper, true);
  // Truncation gives {4, 4, 8, 8}, so the 2 x 2 picture is stretched to 4 x 4. Rounding would give
  // {5, 5, 9, 9}, which would leave (4, 4) white and turn (8, 8) red.
  s.state.FloatLayer->SetLocation({4.9f, 4.9f, 8.9f, 8.9f});
  PlaceFloatLayer(s.view, s.state, s.doc, 255, true, false);
  EXPECT_EQ(s.doc.Canvas.Pixel(4, 4), kRed);
  EXPECT_EQ(s.doc.Canvas.Pixel(7, 7), kRed);
  EXPECT_EQ(s.doc.Canvas.Pixel(8, 8), kWhite);
}

TEST(SelectionEdit, ReplicateTwiceLeavesTwoCopiesAndTheLayerFloating) {
  Sheet s;
  s.Block({0, 0, 3, 3}, kBlue);
  s.Band(bkRectangle, {0, 0, 3, 3});
  ASSERT_TRUE(LiftSelection(s.view, s.state, s.doc, kPaper, false));
  EXPECT_EQ(s.doc.Canvas.Pixel(1, 1), kBlue) << "no hole";
  EXPECT_EQ(s.doc.Undo.Size(), 1u) << "no undo step for the copy";
  s.state.FloatLayer->SetLocation({5, 5, 8, 8});
  // The last argument keeps the layer floating after the placing, which lets the same picture be
  // placed again. Two placings take the undo size from 1 to 3.
  PlaceFloatLayer(s.view, s.state, s.doc, 255, true, true);
  s.state.FloatLayer->SetLocation({10, 2, 13, 5});
  PlaceFloatLayer(s.view, s.state, s.doc, 255, true, true);
  ASSERT_NE(s.state.FloatLayer, nullptr);
  EXPECT_EQ(s.doc.Canvas.Pixel(6, 6), kBlue);
  EXPECT_EQ(s.doc.Canvas.Pixel(11, 3), kBlue);
  EXPECT_EQ(s.doc.Undo.Size(), 3u);
}

TEST(SelectionEdit, DeleteAfterExtractKeepsTheHoleAndDropsThePixels) {
  Sheet s;
  s.Block({0, 0, 4, 4}, kRed);
  s.Band(bkRectangle, {0, 0, 4, 4});
  LiftSelection(s.view, s.state, s.doc, kPaper, true);
  // Taken after the lift, whose own step made the hole; the comparison below then covers the
  // delete alone.
  const size_t steps = s.doc.Undo.Size();
  DeleteSelectionAndFloat(s.view, s.state, s.doc);
  EXPECT_EQ(s.state.FloatLayer, nullptr);
  EXPECT_EQ(s.view.ObjectLayers().Count(), 0);
  EXPECT_EQ(s.doc.Canvas.Pixel(1, 1), kPaper & 0x00FFFFFFu);
  EXPECT_EQ(s.doc.Undo.Size(), steps) << "Delete records no undo step";
  EXPECT_TRUE(s.doc.Modified);
}

TEST(SelectionEdit, SelectAllAtMagnification8) {
  Sheet s(32, 32);
  // At magnification 8 the 32-pixel image spans 256 display pixels. The location is in display
  // pixels, but the vertices are in image pixels, hence {32, 32} for the same corner.
  s.view.ZoomStep(8);
  TRubberbandLayer& band = SelectWholeImage(s.view, s.doc);
  EXPECT_EQ(band.Kind, bkRectangle);
  const TFloatRect l = band.Location();
  EXPECT_EQ(l.Left, 0);
  EXPECT_EQ(l.Right, 256);
  EXPECT_EQ(l.Bottom, 256);
  ASSERT_EQ(band.PointCount, 4);
  EXPECT_EQ(band.Points[2], (TPoint{32, 32})) << "the vertices at the image corners";
  EXPECT_TRUE(band.Visible());
  EXPECT_EQ(&SelectWholeImage(s.view, s.doc), &band) << "an existing band is reused";
}

TEST(SelectionEdit, NudgeShiftsTheImageAndAlwaysRecordsAStep) {
  struct Case {
    int dx, dy;
    TPoint lostFrom, newcomer;
  };
  const Case cases[] = {
      {-1, 0, {0, 5}, {15, 5}}, {1, 0, {15, 5}, {0, 5}}, {0, -1, {5, 0}, {5, 15}}, {0, 1, {5, 15}, {5, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    Sheet s(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) s.doc.Canvas.SetPixel(x, y, 0xFF000000u | TColor32(x << 8 | y));
    NudgeImage(s.doc, kPaper, c.dx, c.dy);
    EXPECT_EQ(s.doc.Canvas.Pixel(c.newcomer.X, c.newcomer.Y), kPaper & 0x00FFFFFFu);
    EXPECT_EQ(s.doc.Canvas.Pixel(8, 8), 0xFF000000u | TColor32((8 - c.dx) << 8 | (8 - c.dy)));
    EXPECT_EQ(s.doc.Undo.Size(), 2u);
  }
  Sheet centre(16, 16);
  centre.doc.Canvas.SetPixel(3, 3, kRed);
  centre.doc.Modified = false;
  NudgeImage(centre.doc, kPaper, 0, 0);
  EXPECT_EQ(centre.doc.Canvas.Pixel(3, 3), kRed);
  EXPECT_TRUE(centre.doc.Modified);
  EXPECT_EQ(centre.doc.Undo.Size(), 2u) << "the centre still records a step";
}

TEST(SelectionEdit, ScaleAndAngleStepsClampAndWrap) {
  Sheet s;
  s.Band(bkRegion, {2, 2, 10, 10}, {{2, 2}, {10, 2}, {10, 10}});
  struct Case {
    double scale, angle;
    int direction;
    double scaleAfter, angleAfter;
  };
  // Directions 0 and 2 change the scale by 0.05 up and down, with 0.1 as the floor. Directions 1
  // and 3 turn by one degree: 359 goes up to 360, 360 goes on to 1, and 0 goes down to 360.
  const Case cases[] = {
      {0.15, 0, 2, 0.1, 0}, {0.1, 0, 2, 0.1, 0}, {1.0, 0, 0, 1.05, 0},
      {1, 360, 1, 1, 1},    {1, 0, 3, 1, 360},   {1, 359, 1, 1, 360},
  };
  for (const Case& c : cases) {
    double scale = c.scale, angle = c.angle;
    StepRegionTransform(s.view, scale, angle, c.direction);
    // Steps of 0.05 are not exact in binary, so the scale is compared with a tolerance; the angles
    // are whole numbers and compare exactly.
    EXPECT_NEAR(scale, c.scaleAfter, 1e-9);
    EXPECT_EQ(angle, c.angleAfter);
    EXPECT_EQ(s.view.Band()->RotAngle, c.angleAfter);
  }
}

TEST(SelectionEdit, ResizeOfARectangleMovesTopAndRightByTheMagnification) {
  Sheet s;
  s.view.ZoomStep(4);
  // The band starts at top 8 and right 24 in display pixels. Steps 0 and 1 move these edges by 4,
  // to 4 and 28, and steps 3 and 2 bring them back.
  s.Band(bkRectangle, {2, 2, 6, 6});
  ResizeSelectionStep(s.view, 0);
  EXPECT_EQ(s.view.Band()->Location().Top, 4.0f) << "up grows it at the top by one image pixel";
  ResizeSelectionStep(s.view, 1);
  EXPECT_EQ(s.view.Band()->Location().Right, 28.0f);
  ResizeSelectionStep(s.view, 3);
  ResizeSelectionStep(s.view, 2);
  EXPECT_EQ(s.view.Band()->Location().Right, 24.0f);
  EXPECT_EQ(s.view.Band()->Location().Top, 8.0f);
}

TEST(SelectionEdit, MovingARegionKeepsRectangleAndVerticesTogether) {
  Sheet s;
  s.view.ZoomStep(4);
  s.Band(bkRegion, {2, 2, 10, 10}, {{2, 2}, {10, 2}, {10, 10}});
  // One step adds 1 to the vertices but 4 to the rectangle, from 8 to 12. The status text is in
  // image pixels again: X is 12 / 4 = 3.
  ASSERT_TRUE(MoveSelectionStep(s.view, 1, 0));
  EXPECT_EQ(s.view.Band()->Points[0], (TPoint{3, 2}));
  EXPECT_EQ(s.view.Band()->PrecisePoints[0].X, 3.0);
  EXPECT_EQ(s.view.Band()->Location().Left, 12.0f) << "the rectangle moves one image pixel at display scale";
  EXPECT_EQ(MoveStatusText(s.view, s.state), "X:3 Y:2 W:8 H:8");
  Sheet empty;
  EXPECT_FALSE(MoveSelectionStep(empty.view, 0, 1)) << "nothing to move: the pointer moves instead";
}

TEST(SelectionEdit, AddPointStopsAt1001AndDeletePointNeedsAValidHit) {
  Sheet s;
  TRubberbandLayer& band = s.Band(bkRegion, {0, 0, 4, 4}, {{0, 0}, {4, 0}, {4, 4}});
  ASSERT_TRUE(AddSelectionPoint(s.view));
  EXPECT_EQ(band.PointCount, 4);
  EXPECT_EQ(band.Points[3], (TPoint{5, 5}));
  // Sets the count to the limit directly, without filling in the vertices, to test the refusal at
  // a full list.
  band.PointCount = kMaxObjectPoints;
  EXPECT_FALSE(AddSelectionPoint(s.view));
  EXPECT_EQ(band.PointCount, kMaxObjectPoints);
  band.PointCount = 4;
  // With four vertices the valid indexes are 0 to 3, so 4 is the first one past the end.
  for (int bad : {-1, 4, 5000}) {
    band.HitPoint = bad;
    EXPECT_FALSE(DeleteSelectionPoint(s.view)) << bad;
    EXPECT_EQ(band.PointCount, 4);
  }
  // Removes (4, 0) at index 1; the later vertices move down by one, which puts (4, 4) there.
  band.HitPoint = 1;
  ASSERT_TRUE(DeleteSelectionPoint(s.view));
  EXPECT_EQ(band.PointCount, 3);
  EXPECT_EQ(band.Points[1], (TPoint{4, 4}));
  Sheet rect;
  rect.Band(bkRectangle, {0, 0, 4, 4});
  EXPECT_FALSE(AddSelectionPoint(rect.view)) << "only a region has points to add";
}

TEST(SelectionEdit, ScaleToFitStretchesTheFloatOverTheImage) {
  Sheet s;
  s.Band(bkRectangle, {1, 1, 3, 3});
  LiftSelection(s.view, s.state, s.doc, kPaper, false);
  // The right and bottom edges have to reach the 20 x 16 size that Sheet uses by default.
  ASSERT_TRUE(ScaleFloatToFit(s.state, s.doc));
  const TFloatRect l = s.state.FloatLayer->Location();
  EXPECT_EQ(l.Right, 20.0f);
  EXPECT_EQ(l.Bottom, 16.0f);
}

// ---- The clipboard's floating picture.

TEST(SelectionEdit, CopyBeyondTheCanvasIsClearAndCutThereIsOpaque) {
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "copy");
    Sheet s;
    s.Block({0, 0, 20, 16}, 0x80FF0000u);
    // The picture is 8 x 8 and starts at (16, 12) on a 20 x 16 canvas: picture pixel (1, 1) is
    // canvas (17, 13), while (6, 6) would be (22, 18), beyond the edge. The half-opaque block
    // shows whether alpha is kept: Copy leaves 0x80, Cut makes it 0xFF.
    s.Band(bkRectangle, {16, 12, 24, 20});
    ASSERT_TRUE(LiftForClipboard(s.view, s.state, s.doc, kRed, cut));
    EXPECT_EQ(s.Float().Pixel(1, 1), cut ? kRed : 0x80FF0000u) << "inside the canvas";
    EXPECT_EQ(s.Float().Pixel(6, 6) >> 24, cut ? 0xFFu : 0u) << "beyond the canvas";
    EXPECT_EQ(s.state.FloatLayer->Visible(), !cut);
    EXPECT_EQ(s.doc.Canvas.Pixel(17, 13), cut ? kRed : 0x80FF0000u) << "Cut fills the hole with the paper colour";
    EXPECT_EQ(FloatShapeText(s.state), "KELMask30,8,8,8,");
  }
}

TEST(SelectionEdit, ARegionsShapeTextIsRelativeToThePicture) {
  Sheet s;
  s.Band(bkRegion, {4, 3, 12, 11}, {{4, 3}, {12, 3}, {8, 11}});
  ASSERT_TRUE(LiftForClipboard(s.view, s.state, s.doc, kPaper, false));
  // After the prefix come the shape code 6, width 8, height 8, the point count 3 and the points
  // less the corner (4, 3): (8, 11) becomes (4, 8).
  EXPECT_EQ(FloatShapeText(s.state), "KELMask30,6,8,8,3,0,0,8,0,4,8,");
}

TEST(SelectionEdit, PasteMasksTheEllipseAndKeysTheTransparentColour) {
  Sheet s;
  TBitmap32 picture(20, 10);
  picture.Clear(kBlue);
  // The text with code 3 makes the paste mask an ellipse out of the 20 x 10 picture, but the code
  // is not carried over to the new layer, so its own shape text starts with 0.
  TBitmapLayer& layer = PasteAsFloat(s.view, s.state, picture, SelectionShapeText(3, 20, 10, {}), std::nullopt, false);
  EXPECT_EQ(s.state.FloatLayer, &layer);
  EXPECT_EQ(layer.Bitmap->Pixel(0, 0) >> 24, 0u) << "the corner outside the ellipse";
  EXPECT_EQ(layer.Bitmap->Pixel(10, 5), kBlue);
  EXPECT_EQ(layer.SelectionKind, 0) << "a new floating picture takes no shape code";
  EXPECT_EQ(FloatShapeText(s.state), "KELMask30,0,20,10,");

  picture.Clear(kWhite);
  picture.SetPixel(3, 3, kRed);
  layer.SelectionKind = 3;
  // This text describes no shape, so nothing is masked. The last argument turns on the transparent
  // colour, taken from the corner pixel: white pixels become 0, and the red one at (3, 3) stays.
  PasteAsFloat(s.view, s.state, picture, "some text", std::nullopt, true);
  EXPECT_EQ(layer.SelectionKind, 3) << "a reused one keeps its code";
  EXPECT_EQ(layer.Bitmap->Pixel(0, 0), 0u) << "white from the corner became transparent black";
  EXPECT_EQ(layer.Bitmap->Pixel(5, 5), 0u);
  EXPECT_EQ(layer.Bitmap->Pixel(3, 3), kRed);
}

}  // namespace
