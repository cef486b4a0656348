// The Rectangle, Circle and Line tools as the canvas runs them: which shape routine each
// variant calls at the release, with which box, colours, alpha and canvas fields; the rubber
// band's span, squaring and auto-scroll; the cuts of the transparent colour; the curve kept
// for editing until the tool changes.

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/tools/band_tool.h"
#include "editor/tools/circle_tool.h"
#include "editor/tools/line_tool.h"
#include "editor/tools/rectangle_tool.h"
#include "paint/rubberband_layer.h"
#include "tests/editor/recording_shapes.h"
#include "tests/editor/tool_sheet.h"

namespace {

// The recorded calls show these in two forms: FF112233 as ARGB, and 332211 where a routine takes a
// Windows colour, which has red in its low byte.
constexpr TColor32 P = 0xFF112233, S = 0xFF445566;  // the left and right buttons' colours
constexpr int L = Qt::LeftButton, R = Qt::RightButton;

std::string Hex(const char* format, unsigned v) {
  char s[16];
  std::snprintf(s, sizeof s, format, v);
  return s;
}

// A sheet with the tool box's shape options set apart from their defaults, so every value a
// routine receives shows where it came from.
struct ShapeSheet : ToolSheet {
  ShapeSheet() : ToolSheet(24, 24, 0xFFFFFFFF) {
    state.PrimaryColor = P;
    state.SecondaryColor = S;
    ToolBoxState& t = host.Tools();
    // The numbers come back in the expected strings, some under another word: Fade 12 is the
    // bevel's shade and ShadeValue 60 its amount. PolyCount 5 is the bevel's sides and the Border
    // Polygon's number of corners, while Sides 7 goes to the polygon's sides and the star's
    // points.
    t.Intensity = 200;
    t.RadiusPercent = 40;
    t.Sides = 7;
    t.RoundRect = 30;
    t.ShadeValue = 60;
    t.PolyCount = 5;
    t.Fade = 12;
    t.FadeStyle = 2;
    t.Style3D = 4;
    // Choice 3 takes the direction from the drag, so the plain arrow case, dragged to the right,
    // expects direction=1.
    t.ArrowDirection = 3;
  }
};

struct Case {
  const char* name;
  int tool, variant;
  // Runs after the case has been set up with width 3, so an entry that needs width 1 calls Use
  // again.
  std::function<void(ShapeSheet&)> set;  // may be empty
  // The modifier is put on the release event alone; the press and the move go without it.
  int button, shiftAtRelease;
  std::vector<std::string> calls;
};

TEST(ShapeTools, EveryVariantCallsItsRoutineWithTheReleasesBoxColoursAndAlpha) {
  // The Border Polygon's corners, worked out here from the circle through the box.
  std::vector<std::string> border = {
      "bevel 2,3,9,8 face=FF445566 shape=FF445566 alpha=200 radius=40 clear=0 shade=12 kind=15 amount=60 sides=5 "
      "round=30 lw=0"};
  {
    // The half-axes are cut to whole numbers, 7 / 2 to 3 and 5 / 2 to 2. The first corner, at 90
    // degrees, is (5, 7) and the next, at 162 degrees, is (2, 6), so the first side reads
    // "brushline 5,7,2,6".
    const int rx = (9 - 2) / 2, ry = (8 - 3) / 2;
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < 5; ++i) {
      const double a = (72.0 * i + 90) * M_PI / 180;
      v.push_back({int(std::nearbyint(std::cos(a) * rx)) + rx + 2, int(std::nearbyint(std::sin(a) * ry)) + ry + 3});
    }
    // The modulo joins the last corner to the first. The sides are listed after the bevel because
    // the order of calls counts: the border goes over the fill.
    for (int i = 0; i < 5; ++i) {
      const auto [ax, ay] = v[size_t(i)];
      const auto [bx, by] = v[size_t((i + 1) % 5)];
      border.push_back("brushline " + std::to_string(ax) + "," + std::to_string(ay) + "," + std::to_string(bx) + "," +
                       std::to_string(by) + " color=FF112233 dab=200");
    }
  }
  // The press is at (2, 3) and the release at (9, 8). The bevel, star and brush lines get these
  // corners as they are, the rounded rectangle a right and bottom one further, 10,9. The right
  // button swaps the two colours. With a transparent left colour the star and the fuzzy circle are
  // drawn black at alpha 255 and not at the intensity of 200. The curved line's empty list says
  // that nothing is drawn at the release.
  const Case cases[] = {
      {"rectangle",
       RectangleTool,
       rvRectangle,
       {},
       L,
       0,
       {"bevel 2,3,9,8 face=FF445566 shape=FF112233 alpha=200 radius=40 clear=0 shade=12 kind=1 amount=60 sides=5 "
        "round=30 lw=3"}},
      {"hollow rectangle, right button",
       RectangleTool,
       rvRectangle,
       [](ShapeSheet& s) { s.host.Tools().Hollow = true; },
       R,
       0,
       {"bevel 2,3,9,8 face=FF112233 shape=FF445566 alpha=200 radius=40 clear=1 shade=12 kind=1 amount=60 sides=5 "
        "round=30 lw=3"}},
      {"rounded rectangle",
       RectangleTool,
       rvRoundedRectangle,
       {},
       L,
       0,
       {"roundrect 2,3,10,9 width=3 fill=665544 line=332211 alpha=200 round=30"}},
      {"3D button",
       RectangleTool,
       rv3DShapes,
       {},
       L,
       0,
       {"button3d 2,3,9,8 face=FF445566 button=FF112233 alpha=200 style=4 amount=60"}},
      {"3D button, transparent",
       RectangleTool,
       rv3DShapes,
       [](ShapeSheet& s) { s.host.Tools().LeftTransparent = true; },
       L,
       0,
       {"bevelarea 2,3,9,8"}},
      {"3D bevel",
       RectangleTool,
       rv3DShapes,
       [](ShapeSheet& s) { s.host.Tools().Style3D = 12; },
       L,
       0,
       {"bevel 2,3,9,8 face=FF445566 shape=FF112233 alpha=200 radius=40 clear=0 shade=12 kind=4 amount=60 sides=5 "
        "round=30 lw=3"}},
      {"fuzzy rectangle, right button",
       RectangleTool,
       rvFuzzyRectangle,
       {},
       R,
       0,
       {"fuzzyrect 2,3,9,8 band=FF445566 fill=FF112233 fade=2 alpha=200"}},
      {"solid border rectangle",
       RectangleTool,
       rvBorderRectangle,
       {},
       L,
       0,
       {"bevel 2,3,9,8 face=FF445566 shape=FF445566 alpha=200 radius=40 clear=0 shade=12 kind=1 amount=60 sides=5 "
        "round=30 lw=3",
        "brushline 2,3,9,3 color=FF112233 dab=200", "brushline 9,3,9,8 color=FF112233 dab=200",
        "brushline 9,8,2,8 color=FF112233 dab=200", "brushline 2,3,2,8 color=FF112233 dab=200"}},
      {"hollow border rectangle, width 1, hard edge",
       RectangleTool,
       rvBorderRectangle,
       [](ShapeSheet& s) {
         // Hollow drops the bevel that fills the solid border rectangle, which leaves the four
         // sides.
         s.host.Tools().Hollow = true;
         s.Use(RectangleTool, rvBorderRectangle, 1);
       },
       L,
       0,
       {"brushline 2,3,9,3 color=FF112233 dab=200", "brushline 9,3,9,8 color=FF112233 dab=200",
        "brushline 9,8,2,8 color=FF112233 dab=200", "brushline 2,3,2,8 color=FF112233 dab=200"}},
      // A soft one-pixel border: four smooth sides, never the one diagonal.
      {"border rectangle, width 1, soft edge",
       RectangleTool,
       rvBorderRectangle,
       [](ShapeSheet& s) {
         // With a soft edge at width 1 the sides go to blendedline and not to brushline. The
         // fourth then runs up from 2,8 to 2,3, so the lines follow each other round as one closed
         // path.
         s.host.Tools().BrushEdge = 100;
         s.Use(RectangleTool, rvBorderRectangle, 1);
       },
       L,
       0,
       {"blendedline 2,3,9,3 color=FF112233 last=1", "blendedline 9,3,9,8 color=FF112233 last=1",
        "blendedline 9,8,2,8 color=FF112233 last=1", "blendedline 2,8,2,3 color=FF112233 last=1"}},
      {"circle",
       CircleTool,
       cvCircle,
       {},
       L,
       0,
       {"bevel 2,3,9,8 face=FF445566 shape=FF112233 alpha=200 radius=40 clear=0 shade=12 kind=9 amount=60 sides=5 "
        "round=30 lw=3"}},
      // Shift at the release: drawn twice as large (14 x 10) and scaled down to the box.
      {"smoothed circle",
       CircleTool,
       cvCircle,
       {},
       L,
       Qt::ShiftModifier,
       {"circle 1,1,13,9 width=4 fill=FFFFFF line=FFFFFF alpha=255 hollow=0", "resample 14x10 to 8x6",
        "circle 1,1,12,8 width=4 fill=665544 line=332211 alpha=255 hollow=0", "resample 14x10 to 8x6"}},
      {"multi sided polygon",
       CircleTool,
       cvPolygon,
       {},
       L,
       0,
       {"polygon 2,3,9,8 fill=FF445566 line=FF112233 sides=7 alpha=200 start=0"}},
      {"star", CircleTool, cvStar, {}, L, 0, {"star 2,3,9,8 fill=FF445566 line=FF112233 points=7 radius=40 alpha=200"}},
      {"star, transparent",
       CircleTool,
       cvStar,
       [](ShapeSheet& s) { s.host.Tools().LeftTransparent = true; },
       L,
       0,
       {"star 2,3,9,8 fill=FF000000 line=FF000000 points=7 radius=40 alpha=255"}},
      {"fuzzy circle",
       CircleTool,
       cvFuzzyCircle,
       {},
       L,
       0,
       {"fuzzyellipse 2,3,9,8 fill=FF445566 band=FF112233 fade=2 white=0 alpha=200"}},
      {"fuzzy circle, transparent",
       CircleTool,
       cvFuzzyCircle,
       [](ShapeSheet& s) { s.host.Tools().LeftTransparent = true; },
       L,
       0,
       {"fuzzyellipse 2,3,9,8 fill=FF000000 band=FF000000 fade=2 white=0 alpha=255"}},
      {"solid border polygon", CircleTool, cvBorderPolygon, {}, L, 0, border},
      {"line", LineTool, lvLine, {}, L, 0, {"brushline 2,3,9,8 color=FF112233 dab=200"}},
      {"inverted line",
       LineTool,
       lvLine,
       [](ShapeSheet& s) { s.host.Tools().LeftInverted = true; },
       L,
       0,
       {"brushline 2,3,9,8 color=FF112233 dab=1"}},
      // "Lower Right" at depth 3: a black copy at alpha 50 first, 3 right and 3 down.
      {"line with a shadow",
       LineTool,
       lvLine,
       [](ShapeSheet& s) {
         s.doc.Canvas.ShadowDirection = 5;
         s.doc.Canvas.ShadowOffset = 3;
       },
       L,
       0,
       {"brushline 5,6,12,11 color=FF000000 dab=50", "brushline 2,3,9,8 color=FF112233 dab=200"}},
      {"arrow",
       LineTool,
       lvArrow,
       [](ShapeSheet& s) { s.host.Tools().JustArrowhead = true; },
       L,
       0,
       {"arrow 2,3,9,8 color=FF112233 width=3 direction=1 head=1 style=0"}},
      {"arrow, both heads",
       LineTool,
       lvArrow,
       [](ShapeSheet& s) { s.host.Tools().ArrowDirection = 2; },
       L,
       0,
       {"arrow 2,3,9,8 color=FF112233 width=3 direction=2 head=0 style=0"}},
      {"curved line", LineTool, lvCurvedLine, {}, L, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeSheet s;
    s.Use(c.tool, c.variant, 3);
    if (c.set) c.set(s);
    RecordingShapes shapes(true);
    TToolEvent e;
    e.Button = c.button;
    e.X = 2;
    e.Y = 3;
    s.strokes.Press(e);
    // A move carries no button, as in Qt, and the release names it again.
    e.Button = 0;
    e.X = 9;
    e.Y = 8;
    s.strokes.Move(e);
    e.Button = c.button;
    e.Shift = c.shiftAtRelease;
    s.strokes.Release(e);
    EXPECT_EQ(shapes.calls, c.calls);
  }
}

// The outline filled with the canvas's fill style: a fill picture made once from the two
// colours (style 19, centred by the line width), the outline drawn white on a black mask, a
// mask fill from the anchor, then the style over the outline.
TEST(ShapeTools, StyledOutlinesMakeTheFillPictureOnceAndFillFromTheAnchor) {
  // The variant comes before the tool here, the reverse of the order in Case.
  const struct {
    int variant, tool;
    const char* outline;
  } cases[] = {{rvGradientRectangle, RectangleTool, "rectangle 2,3,9,8 width=3 fill=000000 line=FFFFFF alpha=255"},
               {lvGradientLine, LineTool, "gdiline 2,3,9,8 color=FFFFFF width=3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outline);
    ShapeSheet s;
    s.host.Tools().ColorSimilarity = 20;
    s.Use(c.tool, c.variant, 3);
    RecordingShapes shapes(true);
    s.Stroke({{2, 3}, {9, 8}});
    const std::string fill = "fill=332211 seed=FFFFFF tolerance=0.20";
    // ColorSimilarity 20 arrives as tolerance 0.20, and the line width 3 as the 3x3 size of the
    // fill picture. Both fills start at the press point 2,3, which lies on the outline, and look
    // for the outline's white.
    EXPECT_EQ(shapes.calls, (std::vector<std::string>{"gradient 332211,665544 centre=2,2 style=19 size=3x3", c.outline,
                                                      "floodfill 2,3 " + fill + " mode=7 strength=0.1 weight=0.216",
                                                      "floodfill 2,3 " + fill + " mode=10 strength=0.1 weight=0.216"}));
    // The second stroke uses the same sheet, so the fill picture from the first one is still there
    // and the outline becomes the first call.
    shapes.calls.clear();
    s.Stroke({{2, 3}, {9, 8}});
    ASSERT_FALSE(shapes.calls.empty());
    EXPECT_EQ(shapes.calls[0], c.outline) << "the fill picture is made once";
  }
}

TEST(ShapeTools, TheTransparentColourCutsTheStarAndTheFuzzyCircleToPaper) {
  for (int variant : {cvStar, cvFuzzyCircle}) {
    SCOPED_TRACE(variant);
    ShapeSheet s;
    s.host.Tools().LeftTransparent = true;
    s.host.Tools().PaperColor = 0xFFA0B0C0;
    s.Use(CircleTool, variant, 1);
    // No recorder is set up here, so the result is read from the pixels. The box runs from 2 to
    // 21, which puts (12, 12) next to its middle.
    s.Stroke({{2, 2}, {21, 21}});
    // A cut pixel keeps the paper's RGB and loses its alpha; it is not cleared to zero.
    EXPECT_EQ(s.Px(12, 12), 0x00A0B0C0u) << "the centre is cut";
    EXPECT_EQ(s.Px(0, 0), 0xFFFFFFFFu) << "outside stays";
    EXPECT_EQ(s.doc.Undo.Size(), 2u);
  }
}

// Right and bottom are exclusive. Dragged forwards from 2 to 5, the span ends at 6; dragged back
// from 5 to 2, it starts at 3 and ends at the anchor's 5. A press without a drag gives a single
// pixel.
TEST(RubberBand, TheSpanIncludesThePixelUnderThePointerWhicheverWayItIsDragged) {
  EXPECT_EQ(BandSpan(5, 5, 2, 2), (TRect{3, 3, 5, 5}));
  EXPECT_EQ(BandSpan(2, 2, 5, 5), (TRect{2, 2, 6, 6}));
  EXPECT_EQ(BandSpan(4, 1, 4, 1), (TRect{4, 1, 5, 2}));
}

// The step is in view pixels, 16 times the magnification, so 2.5 gives 40 and 4 gives 64. In a
// view 200 wide, 186 scrolls and 185 does not; at the near edge 2 scrolls and 3 does not. The axes
// are worked out apart, so a corner scrolls both ways.
TEST(RubberBand, AutoScrollStepsSixteenImagePixelsNearTheEdges) {
  const struct {
    int vx, vy;
    double m;
    TPoint step;
  } cases[] = {{100, 50, 1, {0, 0}}, {186, 50, 1, {16, 0}}, {185, 50, 1, {0, 0}},    {2, 50, 1, {-16, 0}},
               {3, 50, 4, {0, 0}},   {50, 0, 4, {0, -64}},  {50, 186, 2.5, {0, 40}}, {200, 200, 1, {16, 16}}};
  for (const auto& c : cases)
    EXPECT_EQ(AutoScrollStep(c.vx, c.vy, 200, 200, c.m), c.step) << c.vx << "," << c.vy << " at " << c.m;
}

// A view that scrolls when asked, to see the band pull it along.
class ScrollingView : public TPlainToolView {
 public:
  using TPlainToolView::TPlainToolView;
  int ViewMagnification() const override { return 2; }
  int ViewScrollX() const override { return x_; }
  int ViewScrollY() const override { return y_; }
  int ViewportWidth() const override { return 40; }
  int ViewportHeight() const override { return 40; }
  // Adds up the requests without a limit, so the position read back is exactly what was asked for.
  void ScrollViewBy(int dx, int dy) override {
    x_ += dx;
    y_ += dy;
  }

 private:
  int x_ = 0, y_ = 0;
};

TEST(RubberBand, ADragShowsTheBandSquaresWithCtrlAndScrollsAtTheEdge) {
  ToolSheet s(64, 64);
  ScrollingView view(s.doc);
  // The sheet's own driver shows its band on the sheet's view, so this test needs one for the
  // scrolling view. It shares the sheet's document and state, and Use on the sheet still chooses
  // its tool.
  TStrokeDriver strokes(s.doc, s.state, view);
  s.Use(RectangleTool, rvRectangle);
  RecordingShapes shapes;
  TToolEvent e;
  e.Button = L;
  e.X = 5;
  e.Y = 5;
  strokes.Press(e);
  ASSERT_NE(view.Band(), nullptr);
  EXPECT_EQ(view.Band()->Kind, bkRectangle);
  EXPECT_TRUE(s.doc.Modified);
  e.Button = 0;
  e.X = 2;
  e.Y = 2;
  strokes.Move(e);
  EXPECT_TRUE(view.Band()->Visible());
  EXPECT_EQ(view.Band()->Location(), (TFloatRect{6, 6, 10, 10})) << "(3, 3)..(5, 5) at zoom 2";
  EXPECT_EQ(view.ViewScrollX(), 0);
  // Near the right edge (view x 38 > 40 - 15) the view scrolls by 32 view pixels.
  e.X = 19;
  e.Y = 9;
  // Says that ViewX and ViewY are filled in. The move before went without it and did not scroll.
  e.FromView = true;
  e.ViewX = 38;
  e.ViewY = 18;
  strokes.Move(e);
  // That is 16 image pixels at zoom 2. View y 18 is clear of both margins, so the vertical
  // position stays.
  EXPECT_EQ(view.ViewScrollX(), 32);
  EXPECT_EQ(view.ViewScrollY(), 0);
  EXPECT_EQ(view.Band()->ScrollX, 32);
  strokes.Release(e);
  EXPECT_EQ(view.Band(), nullptr) << "a shape's band goes at the release";

  // Ctrl squares the drag by the longer side.
  s.host.Tools().DrawSquare = true;
  e = {};
  e.Button = L;
  e.X = 4;
  e.Y = 4;
  e.Shift = Qt::ControlModifier;
  strokes.Press(e);
  e.X = 14;
  e.Y = 8;
  strokes.Move(e);
  // The drag is 10 wide and 4 high, so it is squared to end at (14, 14). The span is then 4 to 15,
  // or 8 to 30 at zoom 2; the view's scroll of 32 is not taken off.
  EXPECT_EQ(view.Band()->Location(), (TFloatRect{8, 8, 30, 30}));
  shapes.calls.clear();
  strokes.Release(e);
  ASSERT_EQ(shapes.calls.size(), 1u);
  // The shape gets the corner 14,14 itself, where the band's span ended at 15. The space at the
  // end keeps a longer number from matching.
  EXPECT_EQ(shapes.calls[0].substr(0, 16), "bevel 4,4,14,14 ");
}

// The selection tools' region band: its points snap down to a lattice of 4 image pixels (2 from
// zoom 4 on) and a point repeating the last one is not added.
TEST(RubberBand, ARegionBandAddsSnappedPointsOnlyWhenTheyMove) {
  for (int zoom : {1, 4}) {
    SCOPED_TRACE(zoom);
    ToolSheet s(64, 64);
    struct ZoomedView : TPlainToolView {
      using TPlainToolView::TPlainToolView;
      int zoom = 1;
      int ViewMagnification() const override { return zoom; }
    } view(s.doc);
    view.zoom = zoom;
    TToolEvent e;
    e.X = 5;
    e.Y = 5;
    TToolContext press{s.doc, s.state, s.host, s.host.Tools(), e, view};
    // BandPress and BandDrag are called here without a stroke driver, so the press point has to be
    // put into the state by hand.
    s.state.BandStartX = s.state.BandStartY = 5;
    BandPress(press, {bkRegion, false, false});
    ASSERT_NE(view.Band(), nullptr);
    EXPECT_EQ(view.Band()->PointCount, 0);
    // At zoom 1 the first three points all snap to (8, 4), which is added once. At zoom 4 the
    // first gives (8, 6) and the next two (10, 6). Negative values go towards zero: -3 becomes 0
    // on the lattice of 4 and -2 on the lattice of 2.
    const std::pair<int, int> moves[] = {{9, 7}, {10, 6}, {11, 7}, {13, 14}, {-3, 2}};
    for (auto [x, y] : moves) {
      e.X = x;
      e.Y = y;
      TToolContext drag{s.doc, s.state, s.host, s.host.Tools(), e, view};
      BandDrag(drag);
    }
    std::vector<TPoint> want = zoom == 1 ? std::vector<TPoint>{{8, 4}, {12, 12}, {0, 0}}
                                         : std::vector<TPoint>{{8, 6}, {10, 6}, {12, 14}, {-2, 2}};
    ASSERT_EQ(view.Band()->PointCount, int(want.size()));
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(view.Band()->Points[i], want[i]) << i;
  }
}

TEST(RubberBand, HomePositionAnchorsShapesAtTheTopLeftButNotLines) {
  for (int tool : {RectangleTool, CircleTool, LineTool}) {
    SCOPED_TRACE(tool);
    ShapeSheet s;
    s.host.Tools().HomePosition = true;
    s.Use(tool, 0, 1);
    RecordingShapes shapes;
    s.Stroke({{6, 7}, {12, 10}});
    ASSERT_FALSE(shapes.calls.empty());
    // The spaces on both sides make the whole box match and not the tail or head of longer
    // numbers.
    const std::string box = tool == LineTool ? " 6,7,12,10 " : " 0,0,12,10 ";
    EXPECT_NE(shapes.calls.back().find(box), std::string::npos) << shapes.calls.back();
  }
}

TEST(RubberBand, DrawFromCenterMovesTheLinesStartToTheMirroredPoint) {
  ShapeSheet s;
  s.Use(LineTool, lvLine, 1);
  RecordingShapes shapes;
  // Mirrored through (10, 10), the move to (14, 12) gives 2 * 10 - 14 = 6 and 2 * 10 - 12 = 8.
  // Mirroring the release point (15, 13) would give 5,7 instead.
  s.Stroke({{10, 10}, {14, 12}, {15, 13}}, L, Qt::ShiftModifier);
  ASSERT_EQ(shapes.calls.size(), 1u);
  // The anchor is the reflection of the previous point through the press point.
  EXPECT_EQ(shapes.calls[0], "brushline 6,8,15,13 color=FF112233 dab=200");
}

TEST(ArrowLine, AutoPointsTheWayTheLineWasDragged) {
  // With choice 3 the x direction decides first: to the right gives 1, to the left 0. When x does
  // not change, down gives 1 and up 0, and a line without length gives 1. Choice 0 stays 0 even
  // for a drag to the right, and choice 2 stays 2.
  const struct {
    int choice, x1, y1, x2, y2, direction;
  } cases[] = {{3, 0, 0, 9, 0, 1}, {3, 9, 0, 0, 0, 0}, {3, 4, 9, 4, 0, 0}, {3, 4, 0, 4, 9, 1},
               {3, 4, 4, 4, 4, 1}, {0, 0, 0, 9, 0, 0}, {2, 9, 0, 0, 0, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(ArrowDirectionOf(c.choice, c.x1, c.y1, c.x2, c.y2), c.direction)
        << c.choice << ": " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
}

TEST(CurvedLine, StaysOnTheBandForThePointerToolUntilTheToolChanges) {
  ShapeSheet s;
  s.Use(LineTool, lvCurvedLine, 2);
  const size_t steps = s.doc.Undo.Size();
  EXPECT_FALSE(s.Stroke({{3, 4}, {18, 20}})) << "no undo step at the release";
  TRubberbandLayer* band = s.view.Band();
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->Kind, bkCurve);
  EXPECT_TRUE(band->Editing);
  EXPECT_EQ(band->PenWidth, 2);
  EXPECT_EQ(band->DrawColor, Color32ToWinColor(P));
  // The first and last handles are the ends of the drag. The second has the start's x and the
  // end's y, the third the reverse, which gives the curve its S shape.
  const TPoint handles[4] = {{3, 4}, {3, 20}, {18, 4}, {18, 20}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(band->Points[i], handles[i]) << i;
  EXPECT_EQ(s.host.Tools().Tool, PointerTool);
  EXPECT_EQ(s.doc.Undo.Size(), steps);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(s.Px(x, y), 0xFFFFFFFFu) << "nothing drawn yet";

  // Draws the kept curve, takes the band away and adds the undo step that the release left out.
  EXPECT_TRUE(CommitKeptCurve(s.view, s.state, s.doc));
  EXPECT_EQ(s.view.Band(), nullptr);
  EXPECT_EQ(s.doc.Undo.Size(), steps + 1);
  EXPECT_NE(s.Px(3, 4), 0xFFFFFFFFu) << "the curve starts at the first handle";
  // Halfway along, the Bezier through these handles is at (10.5, 12), well below the box's top
  // edge at y = 4.
  EXPECT_EQ(s.Px(12, 4), 0xFFFFFFFFu) << "the curve bends away from the box's edges";
  // With no band left there is nothing to draw, so a repeated call returns false and adds no
  // second undo step.
  EXPECT_FALSE(CommitKeptCurve(s.view, s.state, s.doc));
  EXPECT_EQ(s.doc.Undo.Size(), steps + 1);
}

TEST(CurvedLine, ATransparentOrInvertedButtonsCurveIsInThePaperColour) {
  for (bool inverted : {false, true}) {
    ShapeSheet s;
    s.host.Tools().PaperColor = 0xFFA0B0C0;
    (inverted ? s.host.Tools().RightInverted : s.host.Tools().RightTransparent) = true;
    s.Use(LineTool, lvCurvedLine, 1);
    // The right button makes the Right options count. An inverted straight line keeps its button's
    // colour and changes its dab, but the inverted curve takes the paper colour just as the
    // transparent one does.
    s.Stroke({{3, 4}, {18, 20}}, R);
    ASSERT_NE(s.view.Band(), nullptr);
    EXPECT_EQ(s.view.Band()->DrawColor, Color32ToWinColor(0xFFA0B0C0)) << inverted;
  }
}

TEST(ShapeTools, EachShapeIsOneUndoStepAndMarksTheDocument) {
  for (int tool : {RectangleTool, CircleTool, LineTool}) {
    SCOPED_TRACE(tool);
    ShapeSheet s;
    s.Use(tool, 0, 1);
    const size_t steps = s.doc.Undo.Size();
    // The middle point makes the band change during the drag, which must not add undo steps of its
    // own.
    EXPECT_TRUE(s.Stroke({{2, 2}, {8, 9}, {12, 14}}));
    EXPECT_EQ(s.doc.Undo.Size(), steps + 1);
    EXPECT_TRUE(s.doc.Modified);
    EXPECT_EQ(s.view.Band(), nullptr);
    // Reads the document's image itself and not the sheet's Px. The thinnest shape, a line of
    // width 1 from (2, 2) to (12, 14), spans 13 rows, so more than 10 painted pixels can be
    // expected.
    const TBitmap32& stored = s.doc.Images[0]->Image;
    int painted = 0;
    for (int y = 0; y < stored.Height(); ++y)
      for (int x = 0; x < stored.Width(); ++x) painted += stored.Pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(painted, 10) << "stored into the image";
  }
}

}  // namespace
