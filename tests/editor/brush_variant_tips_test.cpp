/*
 * Renders the chalk, pencil and crayon brush tips, checks the masks themselves, then checks when
 * the tool state takes them up. An expected tip is made by passing a freshly rendered mask through
 * MakeBrushTip with the same tool settings, and is compared with the installed one pixel by pixel.
 * The settings sit in a ToolBoxState; the tool state picks them up when FollowToolBox runs or when
 * a window is built. The remaining tests cover the default brush, both its painted width and its
 * rendering after a setting changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "editor/child_form.h"
#include "paint/brush_tips.h"
#include "platform/random.h"
#include "tests/editor/tool_sheet.h"
#include "tests/support/test_support.h"

namespace {

std::vector<TColor32> Pixels(const TBitmap32& b) {
  // Rows are flattened into one list, so equality covers the number and order of pixels but not
  // width and height separately. The int64_t keeps the product from being computed in int.
  return std::vector<TColor32>(b.Bits(), b.Bits() + int64_t(b.Width()) * b.Height());
}

// The tip the tool state makes for a drawn brush at this width, for comparison.
TBitmap32 ScaledTip(void (*render)(TBitmap32&), const ToolBoxState& tools) {
  TBitmap32 tip;
  render(tip);
  TBitmap32 canvas;
  TToolState s(canvas);
  s.MakeBrushTip(tip, tools);
  return s.Tip();
}

using Render = void (*)(TBitmap32&);

}  // namespace

TEST(DrawnTips, EachIsAHundredPixelIntensityMaskLitInsideAndBlackAtTheCorners) {
  for (Render render : {RenderChalkTip, RenderPencilTip, RenderCrayonTip}) {
    TBitmap32 tip;
    render(tip);
    ASSERT_EQ(tip.Width(), kDrawnTipSide);
    ASSERT_EQ(tip.Height(), kDrawnTipSide);
    EXPECT_EQ(tip.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(tip.Pixel(99, 99), 0xFF000000u);
    int lit = 0;
    // A lit pixel has alpha 0 and a nonzero intensity, so the opaque black 0xFF000000 found in the
    // corners does not count.
    for (TColor32 c : Pixels(tip)) lit += AlphaOf(c) == 0 && TipIntensity(c) > 0;
    EXPECT_GT(lit, 100);
    // Drawing a tip leaves the program's random numbers where they were.
    ProgramRandom().SetSeed(3);
    render(tip);
    EXPECT_EQ(ProgramRandom().Seed(), 3u);
  }
  // The pencil is hard: every lit pixel at full strength; chalk and crayon are grainy.
  TBitmap32 pencil, chalk;
  RenderPencilTip(pencil);
  RenderChalkTip(chalk);
  for (TColor32 c : Pixels(pencil)) {
    if (AlphaOf(c) == 0) {
      EXPECT_EQ(c, 0x00FFFFFFu);
    }
  }
  int levels[256] = {};
  for (TColor32 c : Pixels(chalk)) levels[TipIntensity(c)]++;
  // Each intensity in use counts once, however many pixels have it, so a nearly flat mask would
  // fail here.
  EXPECT_GT(std::count_if(std::begin(levels), std::end(levels), [](int n) { return n > 0; }), 20);
}

TEST(DrawnTips, ChoosingAVariantInstallsItsTipWithShapeSevenAndBackAgain) {
  struct Case {
    int variant;
    Render render;  // null: the round default brush
  } cases[] = {{bvChalk, RenderChalkTip},
               {bvPencil, RenderPencilTip},
               {bvCrayon, RenderCrayonTip},
               {bvNormal, nullptr},
               {bvOil, nullptr}};
  ToolSheet s;
  s.host.Tools().LineWidth = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    // Tool and variant must be set before FollowToolBox, which reads them. The drawn variants come
    // first, so the bvNormal row also shows that shape 7 gives way to the toolbox's PenStyle.
    s.host.Tools().Tool = DrawingTool;
    s.host.Tools().Variant = c.variant;
    s.state.FollowToolBox(s.host.Tools());
    if (c.render) {
      EXPECT_EQ(s.state.BrushShape, 7);
      EXPECT_EQ(Pixels(s.state.Tip()), Pixels(ScaledTip(c.render, s.host.Tools())));
    } else {
      EXPECT_EQ(s.state.BrushShape, s.host.Tools().PenStyle);
      TBitmap32 freshCanvas;
      TToolState fresh(freshCanvas);
      fresh.MakeDefaultBrush(s.host.Tools());
      EXPECT_EQ(Pixels(s.state.Tip()), Pixels(fresh.Tip()));
    }
  }
  // Another tool takes the default brush again.
  s.host.Tools().Variant = bvChalk;
  s.state.FollowToolBox(s.host.Tools());
  s.host.Tools().Tool = EraseTool;
  s.state.FollowToolBox(s.host.Tools());
  EXPECT_NE(s.state.BrushShape, 7);
}

TEST(DrawnTips, ANewWindowStartsWithTheChosenVariantsTip) {
  EditorHost host;
  SetEditorHost(&host);
  host.Tools().Tool = DrawingTool;
  host.Tools().Variant = bvCrayon;
  host.Tools().LineWidth = 30;
  {
    // The form takes its tip while being constructed, so the host and its tools are set up
    // beforehand. The inner block destroys the form while the host is still registered.
    TChildForm form;
    EXPECT_EQ(form.BrushShape, 7);
    EXPECT_EQ(Pixels(form.Tip()), Pixels(ScaledTip(RenderCrayonTip, host.Tools())));
  }
  SetEditorHost(nullptr);
}

TEST(DrawnTips, TheDefaultBrushAtWidthTenPaintsTenPixelsWide) {
  ToolSheet s(40, 40, 0xFFFFFFFF);
  s.Use(DrawingTool, bvNormal, 10);
  s.state.PrimaryColor = 0xFF000000;
  s.Stroke({{5, 20}, {35, 20}});
  // The stroke runs along y = 20, so column 20 cuts straight across it and the count is its
  // thickness, give or take one pixel.
  int painted = 0;
  for (int y = 0; y < 40; ++y) painted += s.Px(20, y) != 0xFFFFFFFFu;
  EXPECT_GE(painted, 9);
  EXPECT_LE(painted, 11);
}

// The default brush is kept between windows; each change of shape, pen style or edge still
// gives the brush rendered for it, and going back gives the first again.
TEST(DrawnTips, TheKeptDefaultBrushFollowsShapeStyleAndEdge) {
  // Each row differs from the one before it, and {0, 0, 255} returns once after an edge change and
  // once after a change of all three values. A kept brush matched on only some of them would show
  // up here.
  struct Case {
    int penStyle, shape, edge;
  } cases[] = {{0, 0, 255}, {1, 0, 255}, {0, 2, 255}, {0, 0, 120}, {0, 0, 255}, {1, 3, 40}, {0, 0, 255}};
  ToolBoxState tools;
  tools.LineWidth = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.penStyle << " " << c.shape << " " << c.edge);
    tools.PenStyle = c.penStyle;
    tools.BrushEdge = c.edge;
    TBitmap32 canvas;
    TToolState state(canvas);
    state.BrushShape = c.shape;
    state.MakeDefaultBrush(tools);

    TBitmap32 rendered;
    // The edge setting is turned round before rendering: 255 becomes 2, 120 becomes 137 and 40
    // becomes 217.
    RenderBrushTip(rendered, 0xFFFFFFFF, 0xFF000000, c.penStyle == 1 ? tkBox : tkRound, c.shape, 257 - c.edge, 100,
                   100);
    TBitmap32 otherCanvas;
    TToolState expected(otherCanvas);
    expected.BrushShape = c.shape;
    expected.MakeBrushTip(rendered, tools);
    EXPECT_EQ(Pixels(state.Tip()), Pixels(expected.Tip()));
  }
}
