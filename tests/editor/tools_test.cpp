/*
 * Drives the editor's tool classes in this process and checks the pixels, colours, alpha and undo
 * steps they leave. The first test looks at the table that maps a tool and variant to a class.
 * Most of the others build a ToolSheet, choose the tool with Use, replay a list of points with
 * Stroke and read the canvas back. Use builds the brush from the tool box, so the width is given
 * there; the intensity and eraser tests pass later changes on with FollowToolBox before they draw.
 * A ToolSheet installs its host for the whole process, so the tests make one sheet at a time.
 */
#include <gtest/gtest.h>

#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include "editor/tools/brush_tool.h"
#include "editor/tools/circle_tool.h"
#include "editor/tools/clone_tool.h"
#include "editor/tools/color_eraser_tool.h"
#include "editor/tools/color_extractor_tool.h"
#include "editor/tools/distort_tool.h"
#include "editor/tools/effects_brush_tool.h"
#include "editor/tools/eraser_tool.h"
#include "editor/tools/fill_tool.h"
#include "editor/tools/line_tool.h"
#include "editor/tools/magnify_tool.h"
#include "editor/tools/paint_image_tool.h"
#include "editor/tools/pencil_tool.h"
#include "editor/tools/rectangle_tool.h"
#include "editor/tools/retouch_tool.h"
#include "editor/tools/stamp_tool.h"
#include "editor/tools/object3d_tool.h"
#include "editor/tools/pointer_tool.h"
#include "editor/tools/scissor_tool.h"
#include "editor/tools/text_tool.h"
#include "editor/tools/tool_table.h"
#include "tests/editor/recording_host.h"
#include "tests/editor/tool_sheet.h"

namespace {

constexpr int L = Qt::LeftButton;
constexpr int R = Qt::RightButton;

using PixelSet = std::set<std::pair<int, int>>;

// The pixels of the canvas that differ from `background`.
PixelSet Changed(const ToolSheet& s, TColor32 background) {
  // The comparison takes in all 32 bits, so a pixel whose alpha alone has changed counts as well.
  PixelSet out;
  for (int y = 0; y < s.doc.Canvas.Height(); ++y)
    for (int x = 0; x < s.doc.Canvas.Width(); ++x)
      if (s.Px(x, y) != background) out.insert({x, y});
  return out;
}

}  // namespace

TEST(ToolTable, EveryBuiltToolAndVariantHasItsClassAndTheRestNone) {
  struct Case {
    int tool, variant;
    const std::type_info* type;  // null: not built
  } cases[] = {
      {DrawingTool, bvNormal, &typeid(TPaintBrushTool)},
      {DrawingTool, bvOil, &typeid(TPaintBrushTool)},
      {DrawingTool, bvWaterColor, &typeid(TPaintBrushTool)},
      {DrawingTool, bvPencil, &typeid(TPencilTool)},
      {DrawingTool, bvChalk, &typeid(TPencilTool)},
      {DrawingTool, bvCrayon, &typeid(TPencilTool)},
      {DrawingTool, bvPaintWithImage, &typeid(TPaintWithImageTool)},
      {EraseTool, evErase, &typeid(TEraserTool)},
      {EraseTool, evColorToColor, &typeid(TColorEraserTool)},
      {EraseTool, evChannel, &typeid(TColorEraserTool)},
      {RectangleTool, rvRectangle, &typeid(TRectangleTool)},
      {RectangleTool, rvGradientRectangle, &typeid(TRectangleTool)},
      {CircleTool, cvBorderPolygon, &typeid(TCircleTool)},
      {LineTool, lvLine, &typeid(TLineTool)},
      {LineTool, lvCurvedLine, &typeid(TLineTool)},
      {LineTool, 2, nullptr},
      {rect3dtool, 5, &typeid(T3dObjectTool)},
      {filltool, fvFlood, &typeid(TFillTool)},
      {filltool, fvReplaceColor, &typeid(TFillTool)},
      {NeedleTool, nvColor, &typeid(TColorExtractorTool)},
      {NeedleTool, nvHotSpot, &typeid(TColorExtractorTool)},
      {MagnifyTool, 0, &typeid(TMagnifyTool)},
      {StampTool, 0, &typeid(TStampTool)},
      {SelectorTool, 0, &typeid(TScissorTool)},
      {SelectorTool, 3, &typeid(TScissorTool)},
      {TextTool, 0, &typeid(TTextTool)},
      {PointerTool, PointerTool, &typeid(TPointerTool)},
      {SpecialTool, rvDarken, &typeid(TRetouchTool)},
      {EffectTool, fvRipple, &typeid(TEffectsBrushTool)},
      {puttytool, dvPutty, &typeid(TDistortTool)},
      {CloneTool, 12, &typeid(TCloneTool)},
  };
  for (const Case& c : cases) {
    TTool* tool = ToolFor(c.tool, c.variant);
    // Line variant 2 is the row without a class. The Alt-press test further down uses the same
    // pair to see what a stroke does then.
    if (!c.type) {
      EXPECT_EQ(tool, nullptr) << c.tool << "/" << c.variant;
      continue;
    }
    ASSERT_NE(tool, nullptr) << c.tool << "/" << c.variant;
    // Compares the exact class of the object, so a class derived from the expected one would fail.
    // The pointer has to be checked first, since typeid on a dereferenced null pointer throws.
    EXPECT_EQ(typeid(*tool), *c.type) << c.tool << "/" << c.variant;
  }
}

TEST(PencilTool, ALineLaysExactlyItsPixelsInTheColourOfTheButton) {
  ToolSheet s;
  s.Use(DrawingTool, bvPencil);
  s.state.PrimaryColor = 0xFF102030;
  s.state.SecondaryColor = 0xFF0000FF;
  s.Stroke({{1, 1}, {5, 1}, {5, 4}});
  PixelSet want;
  for (int x = 1; x <= 5; ++x) want.insert({x, 1});
  // Starts at 2 because the corner (5,1) belongs to the first arm. The set holds 5 + 3 = 8 pixels.
  for (int y = 2; y <= 4; ++y) want.insert({5, y});
  // Checked before the second stroke, because Changed looks at the whole canvas and would pick up
  // the diagonal too.
  EXPECT_EQ(Changed(s, 0x00FFFFFF), want);
  EXPECT_EQ(s.Px(3, 1), 0xFF102030u);
  // The right button draws the secondary colour.
  s.Stroke({{8, 8}, {10, 10}}, R);
  EXPECT_EQ(s.Px(9, 9), 0xFF0000FFu);
  EXPECT_EQ(s.Px(10, 10), 0xFF0000FFu);
  // The diagonal goes straight from (9,9) to (10,10); a line that filled in the step would have
  // painted this pixel.
  EXPECT_EQ(s.Px(9, 10), 0x00FFFFFFu);
}

TEST(PencilTool, AtWidthOneTheTipIsOneHardPixelWithoutRotationWiderTipsTurn) {
  struct Case {
    int variant, width;
    bool turns;
  } cases[] = {{bvPencil, 1, false}, {bvCrayon, 1, false}, {bvChalk, 1, false},  {bvPencil, 2, true},
               {bvChalk, 2, true},   {bvCrayon, 10, true}, {bvNormal, 10, false}};
  for (const Case& c : cases) {
    ToolSheet s;
    s.Use(DrawingTool, c.variant, c.width);
    s.Stroke({{3, 3}});
    // The flag is read from the canvas after the stroke. Width 2 is enough to make the pencil and
    // chalk tips turn, while the normal brush does not turn even at 10.
    EXPECT_EQ(s.doc.Canvas.RandomRotate, c.turns) << c.variant << " at " << c.width;
    if (c.width == 1) {
      // The single pixel of the tip has full strength in all channels, so a stroke of width 1 has
      // no soft edge.
      EXPECT_EQ(s.state.Tip().Pixel(0, 0), 0xFFFFFFFFu) << c.variant;
    }
  }
}

TEST(PaintBrushTool, NormalPaintsTheColourAndWaterColorBlendsWithTheCanvas) {
  struct Case {
    int variant;
    bool pureCentre;
  } cases[] = {{bvNormal, true}, {bvWaterColor, false}};
  for (const Case& c : cases) {
    // A width of 30 paints a tip 30 pixels across: the corner stays outside it.
    ToolSheet s(40, 40, 0xFFFFFFFF);
    s.Use(DrawingTool, c.variant, 30);
    s.state.PrimaryColor = 0xFFFF0000;
    s.Stroke({{20, 20}});
    const TColor32 centre = s.Px(20, 20);
    // Compares two truth values, so it checks both directions: the normal brush must give the pure
    // colour and water colour must not. The next check makes sure that water colour painted at
    // all.
    EXPECT_EQ(centre == 0xFFFF0000u, c.pureCentre) << c.variant << " " << std::hex << centre;
    EXPECT_NE(centre, 0xFFFFFFFFu) << c.variant;
    EXPECT_EQ(s.Px(0, 0), 0xFFFFFFFFu) << c.variant;  // outside the tip
  }
}

TEST(PaintBrushTool, IntensityAndTransparentButtonsSetTheStrokeAlpha) {
  ToolSheet s(16, 16, 0xFFFFFFFF);
  s.Use(DrawingTool, bvNormal, 1);
  s.host.Tools().Intensity = 128;
  // The intensity was changed after Use, so the drawing state has to be brought up to date before
  // the stroke.
  s.state.FollowToolBox(s.host.Tools());
  s.Stroke({{2, 2}});
  EXPECT_EQ(s.state.Context().Alpha, 128);  // back to the tool box's after the stroke
  const TColor32 half = s.Px(2, 2);         // black at half strength over white
  // Black at alpha 128 over white comes to about 255 - 128 = 127. The limits are wide so that the
  // rounding and the shape of the tip do not matter.
  EXPECT_GT(RedOf(half), 64);
  EXPECT_LT(RedOf(half), 192);
  s.host.Tools().Intensity = 255;
  s.host.Tools().LeftTransparent = true;
  s.doc.Canvas.SetPixel(4, 4, 0xFF00FF00);
  s.Stroke({{4, 4}}, L);
  // The pixel was opaque green before, so the zero alpha comes from the stroke: a button set to
  // transparent clears where it would otherwise lay its colour.
  EXPECT_EQ(AlphaOf(s.Px(4, 4)), 0);
}

TEST(EraserTool, EraseLeavesThePaperColourWithAlphaZeroAlongTheStroke) {
  ToolSheet s(16, 16, 0xFF00FF00);
  s.Use(EraseTool, evErase);
  s.host.Tools().PaperColor = 0xFF336699;
  s.state.FollowToolBox(s.host.Tools());
  s.Stroke({{2, 2}, {6, 2}});
  PixelSet want;
  for (int x = 2; x <= 6; ++x) want.insert({x, 2});
  EXPECT_EQ(Changed(s, 0xFF00FF00), want);
  // The paper colour's red, green and blue are kept and its alpha is dropped: 0xFF336699 becomes
  // 0x00336699.
  EXPECT_EQ(s.Px(4, 2), 0x00336699u);
  EXPECT_EQ(s.state.Context().Alpha, 255);  // the stroke's zero alpha does not stay
}

TEST(ColorEraserTool, ReplacesOnlyTheDrawingColourWithThePenColourOrTransparency) {
  for (bool transparent : {false, true}) {
    ToolSheet s(16, 16, 0xFFFFFFFF);
    // Row 3 is red, row 4 blue and, from the loop below, row 5 green. The stroke runs down column
    // 2 through all three, so one pass shows what is replaced and what is spared.
    for (int x = 0; x < 16; ++x) {
      s.doc.Canvas.SetPixel(x, 3, 0xFFFF0000);
      s.doc.Canvas.SetPixel(x, 4, 0xFF0000FF);
    }
    s.Use(EraseTool, evColorToColor);
    s.state.PrimaryColor = 0xFFFF0000;
    s.state.SecondaryColor = 0xFF00FF00;
    // A transparent left button swaps in the secondary colour as the one to erase.
    s.host.Tools().LeftTransparent = transparent;
    const TColor32 target = transparent ? 0xFF00FF00 : 0xFFFF0000;
    for (int x = 0; x < 16; ++x) s.doc.Canvas.SetPixel(x, 5, 0xFF00FF00);
    s.Stroke({{2, 3}, {2, 4}, {2, 5}, {2, 6}});
    // With a plain button the red of row 3 is the colour to erase and turns green. With a
    // transparent one it is the green of row 5, which loses its alpha.
    EXPECT_NE(s.Px(2, transparent ? 5 : 3), target) << transparent;
    if (transparent)
      EXPECT_EQ(AlphaOf(s.Px(2, 5)), 0);
    else
      EXPECT_EQ(s.Px(2, 3), 0xFF00FF00u);
    EXPECT_EQ(s.Px(2, 4), 0xFF0000FFu) << transparent;  // another colour stays
    // The row that was the target in the other case must be untouched in this one.
    EXPECT_EQ(s.Px(2, transparent ? 3 : 5), transparent ? 0xFFFF0000u : 0xFF00FF00u) << transparent;
    EXPECT_EQ(s.Px(3, 3), 0xFFFF0000u) << transparent;  // off the stroke
  }
}

TEST(Strokes, EachBuiltToolLeavesOneUndoStepPerStrokeAndMarksTheDocument) {
  struct Case {
    int tool, variant;
  } cases[] = {{DrawingTool, bvPencil},     {DrawingTool, bvNormal}, {DrawingTool, bvOil},
               {DrawingTool, bvWaterColor}, {DrawingTool, bvChalk},  {EraseTool, evErase},
               {EraseTool, evColorToColor}};
  for (const Case& c : cases) {
    ToolSheet s(16, 16, 0xFF808080);
    s.Use(c.tool, c.variant, 10);
    // Taken before the stroke, so the test depends on the difference and not on what setting up
    // the document recorded.
    const int before = s.doc.Undo.UndoSteps(0);
    EXPECT_TRUE(s.Stroke({{2, 2}, {4, 4}, {8, 4}, {8, 9}})) << c.tool << "/" << c.variant;
    // Four points still make one step: the undo unit is the whole stroke, from press to release.
    EXPECT_EQ(s.doc.Undo.UndoSteps(0), before + 1) << c.tool << "/" << c.variant;
    EXPECT_TRUE(s.doc.Modified);
    // The image record holds what the canvas shows.
    EXPECT_EQ(s.doc.Images[0]->Image.Pixel(4, 4), s.Px(4, 4));
    EXPECT_TRUE(s.doc.UndoStep());
    // (4,4) is a point of the path, so the single undo has to bring back the original grey there.
    EXPECT_EQ(s.Px(4, 4), 0xFF808080u) << c.tool << "/" << c.variant;
  }
}

TEST(Strokes, AnAltPressPicksAndATaskNotBuiltReachesTheHostWithoutAStep) {
  ToolSheet s;
  // Declared after the sheet, and the strokes report to it and not to the sheet's own host, as the
  // recorded colours below show. The tool is therefore set through this host and not with Use.
  RecordingHost host;
  const size_t steps = s.doc.Undo.Size();
  s.doc.Canvas.SetPixel(5, 5, 0x80123456);
  host.Tools().Tool = DrawingTool;
  // The pixel has alpha 0x80 but the picked colour is opaque, 0xFF123456. The false result says
  // that nothing was drawn.
  EXPECT_FALSE(s.Stroke({{5, 5}, {7, 7}}, L, Qt::AltModifier));
  EXPECT_EQ(s.state.PrimaryColor, 0xFF123456u);
  EXPECT_FALSE(s.Stroke({{5, 5}}, R, Qt::AltModifier));
  EXPECT_EQ(s.state.SecondaryColor, 0xFF123456u);
  // One entry for each press, with 0 for the left button and 1 for the right. The first stroke's
  // move to (7,7) adds none, so the colour is taken where the button went down.
  EXPECT_EQ(host.colours, (std::vector<std::pair<int, TColor32>>{{0, 0xFF123456}, {1, 0xFF123456}}));
  EXPECT_EQ(s.Px(7, 7), 0x00FFFFFFu);
  host.Tools().Tool = LineTool;
  host.Tools().Variant = 2;
  EXPECT_FALSE(s.Stroke({{1, 1}, {5, 5}}));
  // The tool is reported once although the stroke has two points, so the move after the press does
  // not report it again.
  EXPECT_EQ(host.unbuilt, std::vector<int>{LineTool});
  // Covers both picks and the unbuilt tool: none of them may leave an undo step or mark the
  // document.
  EXPECT_EQ(s.doc.Undo.Size(), steps);
  EXPECT_FALSE(s.doc.Modified);
  // The extractor's paper variant takes the pixel as the paper colour.
  host.Tools().Tool = NeedleTool;
  host.Tools().Variant = 1;
  s.Stroke({{5, 5}}, L, Qt::AltModifier);
  // With the extractor chosen, the paper colour keeps the pixel's own alpha, 0x80, where the picks
  // above made it 0xFF.
  EXPECT_EQ(host.Tools().PaperColor, 0x80123456u);
}

TEST(Strokes, AlphaEditingPaintsTheAlphaAndKeepsTheColours) {
  ToolSheet s(8, 8, 0x80FF0000);
  s.Use(DrawingTool, bvPencil);
  s.state.PrimaryColor = 0xFFFFFFFF;
  // The event is built by hand because Stroke has no parameter for alpha editing.
  TToolEvent e;
  e.Button = L;
  e.X = e.Y = 2;
  e.AlphaEditing = true;
  s.strokes.Press(e);
  s.strokes.Release(e);
  // The white pen raises the alpha from 0x80 to 0xFF, while the red beneath does not turn white.
  EXPECT_EQ(s.Px(2, 2), 0xFFFF0000u);
  EXPECT_EQ(s.Px(3, 2), 0x80FF0000u);
}

TEST(PaintWithImage, TheSourceFollowsTheLayoutAndTheToolCopiesIt) {
  TBitmap32 picture(2, 2);
  picture.Clear(0xFFFF0000);
  picture.SetPixel(1, 1, 0xFF0000FF);
  TBitmap32 canvas(6, 4);
  // Green is in neither colour of the picture, so it shows where a layout leaves the canvas
  // uncovered.
  canvas.Clear(0xFF00FF00);
  struct Case {
    // Each first row looks for the picture's blue pixel (1,1) on the 6 x 4 canvas. Tiled, (3,3)
    // modulo 2 is (1,1); stretched by 3 and 2, (5,3) falls in it; centred, the offset is (2,1), so
    // it lands on (3,2); at the start point (1,0) it lands on (2,1).
    int layout;
    std::pair<int, int> at;
    TColor32 want;
  } cases[] = {
      {0, {3, 3}, 0xFF0000FF}, {0, {2, 2}, 0xFFFF0000},  // tiled
      {1, {5, 3}, 0xFF0000FF}, {1, {0, 0}, 0xFFFF0000},  // stretched over the canvas
      {2, {3, 2}, 0xFF0000FF}, {2, {0, 0}, 0xFF00FF00},  // centred over the canvas
      {3, {2, 1}, 0xFF0000FF}, {3, {5, 3}, 0xFF00FF00},  // at the start point (1, 0)
  };
  ToolBoxState tools;
  tools.ImageStartX = 1;
  for (const Case& c : cases) {
    tools.ImageLayout = c.layout;
    TBitmap32 source = PaintImageSource(picture, canvas, tools);
    EXPECT_EQ(source.Pixel(c.at.first, c.at.second), c.want) << c.layout;
  }

  ToolSheet s(6, 4, 0x00FFFFFF);
  // The loop above leaves layout 3 behind, so tiling has to be chosen again.
  tools.ImageLayout = 0;
  // The tool copies from this bitmap, so it must be filled before the stroke begins.
  s.state.Source() = PaintImageSource(picture, s.doc.Canvas, tools);
  s.Use(DrawingTool, bvPaintWithImage);
  s.Stroke({{0, 1}, {3, 1}});
  // Row 1 of the tiled picture alternates: even x is red, odd x is blue. The row above the stroke
  // keeps the background, so the picture shows along the line alone.
  EXPECT_EQ(s.Px(0, 1), 0xFFFF0000u);
  EXPECT_EQ(s.Px(1, 1), 0xFF0000FFu);
  EXPECT_EQ(s.Px(3, 1), 0xFF0000FFu);
  EXPECT_EQ(s.Px(3, 0), 0x00FFFFFFu);
}
