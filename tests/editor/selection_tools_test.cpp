// The Scissor, Text, 3D Object and pointer tools on a document without a window, what floats
// until a tool change and how it is merged, Select by Filling, and the typing of text.

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/tools/floating_layer.h"
#include "editor/tools/object3d_creator.h"
#include "editor/tools/object3d_shapes.h"
#include "editor/tools/scissor_tool.h"
#include "editor/tools/selection_commands.h"
#include "editor/tools/text_tool.h"
#include "paint/bitmap_layer.h"
#include "paint/freetype_text.h"
#include "paint/rubberband_layer.h"
#include "paint/soft3d_layer.h"
#include "paint/soft3d_shapes.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"
#include "tests/tools/plain_tool_view.h"
#include "tests/tools/scripted_stroke.h"

namespace {

struct StatusHost : EditorHost {
  std::vector<std::pair<int, std::string>> status;
  TGMP* renderer = nullptr;
  void SetStatus(int panel, const std::string& text) override { status.push_back({panel, text}); }
  TGMP* ShapeRenderer() override { return renderer; }
};

// One 32-bit image with the tools' state and a plain view, the host recording the status line.
struct Sheet {
  StatusHost host;
  Document doc;
  TToolState state{doc.Canvas};
  TPlainToolView view{doc};
  TStrokeDriver strokes{doc, state, view};

  explicit Sheet(int width = 40, int height = 30, TColor32 fill = 0xFFFFFFFF) {
    InstallFreeTypeText();
    SetEditorHost(&host);
    doc.AddImage(width, height, 32);
    doc.Images[0]->Image.Clear(fill);
    doc.LoadImageIntoCanvas(0);
    doc.Modified = false;
    state.StartFromToolBox(host.Tools());
    host.Tools().TextFont.Name = "DejaVu Sans";
    host.Tools().TextFont.Size = 12;
  }
  ~Sheet() { SetEditorHost(nullptr); }
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  bool Run(int tool, int variant, const std::vector<std::pair<int, int>>& points, int shift = 0) {
    host.Tools().Tool = tool;
    host.Tools().Variant = variant;
    return RunStroke(strokes, state, points, Qt::LeftButton, shift);
  }
  void Type(int key, const std::string& text) { TypeTextKey(state, doc.Canvas, host.Tools(), key, text); }
  void Type(const std::string& text) {
    for (char c : text) Type(uint8_t(c), std::string(1, c));
  }
  bool EndWork(int tool, bool autoCut = false, bool inFocusSync = false, TMergeSettings m = {}) {
    return EndPendingWork(view, state, doc, m, tool, autoCut, inFocusSync);
  }
  TRubberbandLayer* Band() { return view.Band(); }
  TFloatRect FloatAt() const { return state.FloatLayer->Location(); }
  TColor32 Px(int x, int y) const { return doc.Canvas.Pixel(x, y); }
  void Square(int x1, int y1, int x2, int y2, TColor32 c) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) doc.Canvas.SetPixel(x, y, c);
  }
};

struct FakeSelectionCommands : TSelectionCommands {
  int extracts = 0, deletes = 0;
  std::vector<bool> selectionMenus;
  int floatMenus = 0;
  FakeSelectionCommands() { SetSelectionCommands(this); }
  ~FakeSelectionCommands() override { SetSelectionCommands(nullptr); }
  void ExtractPlace() override { ++extracts; }
  void DeleteSelection() override { ++deletes; }
  void PopupFloatMenu(int, int) override { ++floatMenus; }
  void PopupSelectionMenu(int, int, bool region) override { selectionMenus.push_back(region); }
};

struct FakeCreator : T3dObjectCreator {
  enum { Ok, Cancel, Fail } answer = Ok;
  TColor32 drawColor = 0;
  FakeCreator() { SetObject3dCreator(this); }
  ~FakeCreator() override { SetObject3dCreator(nullptr); }
  bool CreateObject(const TBitmap32& canvas, TColor32 color, TBitmap32& picture) override {
    drawColor = color;
    if (answer == Fail) throw Exception("the scene could not be rendered");
    if (answer == Cancel) return false;
    picture.SetSize(canvas.Width(), canvas.Height());
    picture.Clear(0x800000FF);
    return true;
  }
};

}  // namespace

// ---- Scissor ----

TEST(ScissorTool, EachBandIsHandedToThePointerToolWithItsPointsAndNothingDrawn) {
  Sheet s;
  const TBitmap32 before = s.doc.Canvas;
  const size_t steps = s.doc.Undo.Size();
  EXPECT_FALSE(s.Run(SelectorTool, svRectangle, {{2, 3}, {6, 8}, {10, 12}}));
  ASSERT_NE(s.Band(), nullptr);
  TRubberbandLayer& band = *s.Band();
  EXPECT_EQ(band.Kind, 8);
  EXPECT_EQ(band.PointCount, 4);
  const TPoint corners[] = {{2, 3}, {10, 3}, {10, 12}, {2, 12}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(band.Points[i], corners[i]) << i;
  EXPECT_TRUE(band.Editing);
  EXPECT_EQ(s.host.Tools().Tool, PointerTool);

  // Choosing the scissor again ends the old selection.
  s.EndWork(SelectorTool);
  EXPECT_FALSE(s.Run(SelectorTool, svCircle, {{4, 4}, {12, 9}}));
  EXPECT_EQ(s.Band()->Kind, 3);

  // A region's extent is the bounds of its snapped points.
  s.EndWork(SelectorTool);
  EXPECT_FALSE(s.Run(SelectorTool, svRegion, {{8, 8}, {20, 8}, {20, 24}, {12, 16}}));
  EXPECT_EQ(s.Band()->Kind, 6);
  // The press point is the anchor; the moves add the points.
  EXPECT_EQ(s.Band()->Location(), (TFloatRect{12, 8, 20, 24}));
  EXPECT_EQ(s.Band()->PrecisePoints[0], (TDoublePoint{20, 8}));

  EXPECT_TRUE(s.doc.Canvas.EqualsBitmap(&before));
  EXPECT_EQ(s.doc.Undo.Size(), steps);
}

TEST(ScissorTool, HomePositionAndDrawFromCenterMoveTheAnchor) {
  Sheet s;
  s.host.Tools().HomePosition = true;
  s.Run(SelectorTool, svRectangle, {{5, 6}, {9, 9}});
  EXPECT_EQ(s.Band()->Points[0], (TPoint{0, 0}));
  EXPECT_EQ(s.Band()->Points[2], (TPoint{9, 9}));
  s.host.Tools().HomePosition = false;
  s.EndWork(SelectorTool);
  // Shift drags from the centre: the anchor mirrors the pointer (as of the last move).
  s.Run(SelectorTool, svRectangle, {{10, 10}, {14, 13}, {14, 13}}, Qt::ShiftModifier);
  EXPECT_EQ(s.Band()->Points[0], (TPoint{6, 7}));
  EXPECT_EQ(s.Band()->Points[2], (TPoint{14, 13}));
}

TEST(ScissorTool, ARegionBandKeepsAtMostTheLastSlotFreeAndDropsLaterPoints) {
  Sheet s(400, 400);
  std::vector<std::pair<int, int>> points;
  // Each move lands on a new snapped position: 1100 of them after the press.
  for (int i = 0; i < 1100; ++i) points.push_back({(i % 90) * 4, (i / 90) * 4});
  s.Run(SelectorTool, svRegion, points);
  TRubberbandLayer& band = *s.Band();
  EXPECT_EQ(band.PointCount, kMaxObjectPoints);
  EXPECT_EQ(band.Points[kMaxObjectPoints], TPoint{}) << "nothing is written past the list";
  EXPECT_EQ(band.Points[kMaxObjectPoints - 1], (TPoint{(1001 % 90) * 4, (1001 / 90) * 4}));
}

TEST(SelectByFilling, TheSimilarAreaFloatsOnItsBoundsAndTheCanvasStays) {
  Sheet s;
  s.Square(10, 5, 20, 12, 0xFFFF0000);
  s.Square(20, 5, 24, 12, 0xFFF00000);  // close to red
  const TBitmap32 before = s.doc.Canvas;
  struct Case {
    int similarity;
    TFloatRect bounds;
  } cases[] = {{0, {10, 5, 20, 12}}, {10, {10, 5, 24, 12}}};
  for (const Case& c : cases) {
    FreeFloatLayer(s.view, s.state);
    s.host.Tools().ColorSimilarity = c.similarity;
    EXPECT_FALSE(s.Run(SelectorTool, svByFilling, {{12, 6}}));
    ASSERT_NE(s.state.FloatLayer, nullptr) << c.similarity;
    EXPECT_EQ(s.FloatAt(), c.bounds) << c.similarity;
    const TBitmap32& picture = *s.state.FloatLayer->Bitmap;
    EXPECT_EQ(picture.Width(), int(c.bounds.Right - c.bounds.Left));
    EXPECT_EQ(picture.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(s.host.Tools().Tool, PointerTool);
    EXPECT_TRUE(s.doc.Canvas.EqualsBitmap(&before));
  }
  // Outside the area the layer is clear: only the selected pixels are lifted.
  s.Square(10, 5, 12, 7, 0xFF00FF00);
  FreeFloatLayer(s.view, s.state);
  s.host.Tools().ColorSimilarity = 0;
  s.Run(SelectorTool, svByFilling, {{15, 10}});
  EXPECT_EQ(AlphaOf(s.state.FloatLayer->Bitmap->Pixel(0, 0)), 0);
  // A release outside the picture selects nothing.
  FreeFloatLayer(s.view, s.state);
  s.Run(SelectorTool, svByFilling, {{-3, 50}});
  EXPECT_EQ(s.state.FloatLayer, nullptr);
}

TEST(PointerTool, ADragMovesTheFloatingLayerUnderItsFirstPointAndABareCanvasPressDoesNothing) {
  Sheet s;
  s.Square(10, 5, 30, 25, 0xFFFF0000);
  s.Run(SelectorTool, svByFilling, {{12, 6}});
  EXPECT_FALSE(s.Run(PointerTool, PointerTool, {{20, 15}, {25, 18}, {23, 19}}));
  EXPECT_EQ(s.FloatAt(), (TFloatRect{13, 9, 33, 29}));
  EXPECT_FALSE(s.Run(PointerTool, PointerTool, {{2, 2}, {8, 8}}));
  EXPECT_EQ(s.FloatAt(), (TFloatRect{13, 9, 33, 29}));
  // The tool change copies the area to where it was moved.
  EXPECT_TRUE(s.EndWork(DrawingTool));
  EXPECT_EQ(s.state.FloatLayer, nullptr);
  EXPECT_EQ(s.Px(32, 28), 0xFFFF0000u);
  EXPECT_EQ(s.Px(10, 5), 0xFFFF0000u);
  EXPECT_EQ(s.Px(33, 29), 0xFFFFFFFFu);
}

// ---- What floats, and the tool change ----

TEST(ToolChange, ThePointerNeverMergesAndAutoCutLiftsASelectionThatIsNoCurve) {
  Sheet s;
  FakeSelectionCommands commands;
  s.Run(SelectorTool, svRectangle, {{2, 2}, {8, 8}});
  EXPECT_FALSE(s.EndWork(PointerTool));
  EXPECT_EQ(commands.extracts, 0);
  EXPECT_FALSE(s.EndWork(PointerTool, true));
  EXPECT_EQ(commands.extracts, 1);
  s.Band()->Kind = 4;
  s.EndWork(PointerTool, true);
  EXPECT_EQ(commands.extracts, 1) << "a kept curve is not cut";
  // Any other tool ends the selection.
  s.Band()->Kind = 8;
  s.EndWork(DrawingTool, true);
  EXPECT_EQ(s.Band(), nullptr);
  EXPECT_EQ(commands.extracts, 1);
}

TEST(ToolChange, TheFloatingLayerIsMergedOnceAsOneStepUnlessFocusIsSyncing) {
  Sheet s;
  TBitmapLayer& layer = NewFloatLayer(s.view, s.state, {4, 4, 8, 8}, 4, 4);
  layer.Bitmap->Clear(0xFF00FF00);
  const size_t steps = s.doc.Undo.Size();
  EXPECT_FALSE(s.EndWork(DrawingTool, false, true));
  EXPECT_NE(s.state.FloatLayer, nullptr) << "activation in progress";
  EXPECT_FALSE(s.EndWork(PointerTool));
  EXPECT_NE(s.state.FloatLayer, nullptr);
  EXPECT_TRUE(s.EndWork(RectangleTool));
  EXPECT_EQ(s.state.FloatLayer, nullptr);
  EXPECT_EQ(s.Px(4, 4), 0xFF00FF00u);
  EXPECT_EQ(s.Px(8, 8), 0xFFFFFFFFu);
  EXPECT_EQ(s.doc.Undo.Size(), steps + 1);
  EXPECT_TRUE(s.doc.Modified);
  s.doc.UndoStep();
  EXPECT_EQ(s.Px(4, 4), 0xFFFFFFFFu);
}

TEST(ToolChange, FlatteningKeepsTheTextWhileTheTextToolIsDownButTheToolChangeMergesIt) {
  Sheet s;
  NewFloatLayer(s.view, s.state, {0, 0, 2, 2}, 2, 2).Bitmap->Clear(0xFF0000FF);
  s.state.Typing = true;
  s.state.TypedText = "a";
  EXPECT_FALSE(FlattenPending(s.view, s.state, s.doc, {}, true));
  EXPECT_NE(s.state.FloatLayer, nullptr);
  EXPECT_FALSE(s.state.Typing);
  EXPECT_EQ(s.state.TypedText, "");
  EXPECT_TRUE(s.EndWork(TextTool));
  EXPECT_EQ(s.state.FloatLayer, nullptr);
  EXPECT_EQ(s.Px(1, 1), 0xFF0000FFu);
}

TEST(ToolChange, ThePrePassPutsOpaquePixelsInAtTheIntensityAndFillsClearOnes) {
  TBitmap32 canvas(3, 2);
  canvas.Clear(0x80808080);
  TBitmap32 layer(2, 1);
  layer.SetPixel(0, 0, 0xFFFF0000);
  layer.SetPixel(1, 0, 0x0000FF00);
  AlphaPrePass(layer, canvas, {1, 1, 3, 2}, 128);
  EXPECT_EQ(canvas.Pixel(1, 1), 0x80FF0000u);
  EXPECT_EQ(canvas.Pixel(2, 1), 0x80808080u);
  EXPECT_EQ(layer.Pixel(1, 0), 0x80808080u);
  EXPECT_EQ(canvas.Pixel(0, 0), 0x80808080u);
  // A layer reaching past the canvas is cut, not written past it.
  AlphaPrePass(layer, canvas, {2, 1, 4, 2}, 255);
  EXPECT_EQ(canvas.Pixel(2, 1), 0xFFFF0000u);
}

TEST(ToolChange, TheMergeFormsOnA32BitImage) {
  // Layer: an opaque red pixel and a clear one, over half-transparent grey; intensity 128.
  const TColor32 grey = 0x80808080, clear = 0x0000FF00;
  struct Case {
    const char* name;
    TMergeForm form;
    TMergeSettings settings;
    TColor32 atOpaque, atClear, layerClearAfter;
  } cases[] = {
      // Colour tab: red goes in at alpha 128, the blend over it makes it opaque red; the clear
      // pixel took the grey, which blends over itself.
      {"tool, colour tab", TMergeForm::mTool, {128, true, false}, 0xFFFF0000, 0xFF808080, grey},
      // Alpha tab: the canvas's alpha takes the intensity of red at 128 over its grey (94),
      // the colours stay.
      {"tool, alpha tab", TMergeForm::mTool, {128, true, true}, 0x5E808080, grey, clear},
      // No channel tabs: a plain blend at 128.
      {"tool, no tabs", TMergeForm::mTool, {128, false, false}, 0xFFC04040, grey, clear},
      // Flattening takes the pre-pass on the alpha tab too, and no alpha path.
      {"flatten, alpha tab", TMergeForm::mFlatten, {128, true, true}, 0xFFFF0000, 0xFF808080, grey},
      {"text, no tabs", TMergeForm::mText, {128, false, true}, 0xFFC04040, grey, clear},
  };
  for (const Case& c : cases) {
    TBitmap32 target(2, 1);
    target.Clear(grey);
    TBitmap32 layer(2, 1);
    layer.SetPixel(0, 0, 0xFFFF0000);
    layer.SetPixel(1, 0, clear);
    MergeLayerPicture(layer, target, {0, 0, 2, 1}, c.settings, c.form);
    EXPECT_EQ(target.Pixel(0, 0), c.atOpaque) << c.name;
    EXPECT_EQ(target.Pixel(1, 0), c.atClear) << c.name;
    EXPECT_EQ(layer.Pixel(1, 0), c.layerClearAfter) << c.name;
  }
}

// Over clear pixels a placed picture (flattening) keeps its own alpha, while a tool's stroke and
// the text merged by the next click come out opaque as they always did. Below 32 bits (no
// channel tabs) a placed picture's inverting pixels (alpha 1) stay inverting.
TEST(ToolChange, OnAClearImageOnlyFlatteningKeepsTheLayersAlpha) {
  const struct {
    const char* name;
    TMergeForm form;
    bool channelTabs;
    TColor32 layer, want;
  } cases[] = {
      {"tool", TMergeForm::mTool, true, 0x80FF0000, 0xFFFF0000},
      {"text", TMergeForm::mText, true, 0x80FF0000, 0xFFFF0000},
      {"flatten", TMergeForm::mFlatten, true, 0x80FF0000, 0x80FF0000},
      {"flatten, inverting, below 32 bits", TMergeForm::mFlatten, false, 0x01808080, 0x01808080},
      {"tool, inverting, below 32 bits", TMergeForm::mTool, false, 0x01808080, 0xFF808080},
  };
  for (const auto& c : cases) {
    TBitmap32 target(2, 1);
    target.Clear(0x00808080);
    TBitmap32 layer(2, 1);
    layer.SetPixel(0, 0, c.layer);
    layer.SetPixel(1, 0, 0x0000FF00);
    MergeLayerPicture(layer, target, {0, 0, 2, 1}, {255, c.channelTabs, false}, c.form);
    EXPECT_EQ(target.Pixel(0, 0), c.want) << c.name;
    EXPECT_EQ(AlphaOf(target.Pixel(1, 0)), 0) << c.name;
  }
}

TEST(ToolChange, TheDropShadowGoesWithAToolChangeButNotWithFlattening) {
  for (TMergeForm form : {TMergeForm::mTool, TMergeForm::mFlatten}) {
    TBitmap32 target(8, 8);
    target.Clear(0xFFFFFFFF);
    target.ShadowDirection = 2;  // right
    target.ShadowOffset = 2;
    TBitmap32 layer(2, 2);
    layer.Clear(0xFF0000FF);
    MergeLayerPicture(layer, target, {2, 2, 4, 4}, {}, form);
    EXPECT_EQ(target.Pixel(2, 2), 0xFF0000FFu);
    const bool shadow = target.Pixel(5, 3) != 0xFFFFFFFFu;
    EXPECT_EQ(shadow, form == TMergeForm::mTool);
  }
}

// ---- Text ----

TEST(TextTool, AClickMakesALayerOneMWideAndOneMgHighReadyForTyping) {
  Sheet s;
  TBitmap32 measure;
  measure.SetFont(s.host.Tools().TextFont);
  EXPECT_FALSE(s.Run(TextTool, 0, {{5, 6}}));
  ASSERT_NE(s.state.FloatLayer, nullptr);
  EXPECT_TRUE(s.state.Typing);
  EXPECT_EQ(s.host.Tools().Tool, PointerTool);
  EXPECT_EQ(s.Band(), nullptr);
  // The layer is fitted to no text: one blank by one "Mg" line, at the click point.
  EXPECT_EQ(s.FloatAt(),
            (TFloatRect{5, 6, 5.0f + measure.MeasureTextWidth(" "), 6.0f + measure.MeasureTextHeight("Mg")}));
  EXPECT_EQ(s.doc.Canvas.Font.Name, "DejaVu Sans");
  EXPECT_EQ(s.state.FloatLayer->Bitmap->Font.Size, 12);
}

TEST(TextTool, TypingTakesBackWithBackspaceAndEscapeAndFitsTheLines) {
  Sheet s;
  s.Run(TextTool, 0, {{2, 2}});
  s.Type("ab");
  s.Type(8, "");
  s.Type("c");
  EXPECT_EQ(s.state.TypedText, "ac");
  const TBitmap32 typed = *s.state.FloatLayer->Bitmap;

  Sheet t;
  t.Run(TextTool, 0, {{2, 2}});
  t.Type("ac");
  EXPECT_TRUE(t.state.FloatLayer->Bitmap->EqualsBitmap(&typed)) << "no trace of the b";
  t.Type(27, "");
  EXPECT_EQ(t.state.TypedText, "a");

  TBitmap32 measure;
  measure.SetFont(t.host.Tools().TextFont);
  const float line = float(measure.MeasureTextHeight("a"));
  EXPECT_EQ(t.FloatAt().Bottom - t.FloatAt().Top, line);
  t.Type(13, "\r");
  EXPECT_EQ(t.state.TypedText, "a\r");
  EXPECT_EQ(t.FloatAt().Bottom - t.FloatAt().Top, line + float(measure.MeasureTextHeight(" ")))
      << "a closing line break makes the layer a line taller";
  t.Type("wide");
  EXPECT_EQ(t.FloatAt().Right - t.FloatAt().Left, float(measure.MeasureTextWidth("wide ")));
  EXPECT_EQ(t.FloatAt().Left, 2);
}

TEST(TextTool, ThePrimaryColourAndHollowReachTheText) {
  auto typed = [](bool hollow, int intensity) {
    Sheet s;
    s.state.PrimaryColor = 0xFF0000FF;
    s.state.SecondaryColor = 0xFFFF0000;
    s.host.Tools().Hollow = hollow;
    s.host.Tools().TextIntensity = intensity;
    s.host.Tools().TextFont.Size = 20;
    s.Run(TextTool, 0, {{0, 0}});
    s.Type("H");
    return *s.state.FloatLayer->Bitmap;
  };
  const TBitmap32 solid = typed(false, 255), hollow = typed(true, 255);
  EXPECT_FALSE(solid.EqualsBitmap(&hollow));
  bool blue = false;
  for (int y = 0; y < solid.Height(); ++y)
    for (int x = 0; x < solid.Width(); ++x) blue |= solid.Pixel(x, y) == 0xFF0000FFu;
  EXPECT_TRUE(blue);
}

TEST(TextTool, APressInsideTheTextMovesItAndOneOutsideMergesItAndStartsTheNext) {
  Sheet s;
  s.Run(TextTool, 0, {{4, 4}});
  s.Type("W");
  const TFloatRect at = s.FloatAt();
  const size_t steps = s.doc.Undo.Size();
  // Inside: a grab; the drag shifts the layer, nothing is committed.
  EXPECT_FALSE(s.Run(TextTool, 0, {{6, 6}, {8, 7}, {9, 9}}));
  EXPECT_EQ(s.FloatAt(), (TFloatRect{at.Left + 3, at.Top + 3, at.Right + 3, at.Bottom + 3}));
  EXPECT_EQ(s.state.TypedText, "W");
  EXPECT_EQ(s.doc.Undo.Size(), steps);
  // Outside: the old text goes into the canvas as one step, a new empty text starts there.
  const TBitmap32 text = *s.state.FloatLayer->Bitmap;
  EXPECT_TRUE(s.Run(TextTool, 0, {{30, 25}}));
  EXPECT_EQ(s.doc.Undo.Size(), steps + 1);
  EXPECT_EQ(s.state.TypedText, "");
  EXPECT_EQ(s.FloatAt().Left, 30);
  bool drawn = false;
  for (int y = 0; y < text.Height(); ++y)
    for (int x = 0; x < text.Width(); ++x)
      if (AlphaOf(text.Pixel(x, y)) == 255) drawn |= s.Px(int(at.Left) + 3 + x, int(at.Top) + 3 + y) != 0xFFFFFFFFu;
  EXPECT_TRUE(drawn);
}

TEST(TextTool, OnATransparentImageOnlyTheLettersOfTheOldHollowTextBecomeOpaque) {
  Sheet s(40, 30, 0x00FFFFFF);
  s.doc.DepthIndex = 4;
  s.state.PrimaryColor = 0xFF0000FF;
  s.host.Tools().Hollow = true;  // no background box of the second colour
  s.Run(TextTool, 0, {{0, 0}});
  s.Type("M");
  const TBitmap32 text = *s.state.FloatLayer->Bitmap;
  s.host.Tools().Intensity = 128;
  s.Run(TextTool, 0, {{35, 25}});
  int opaque = 0;
  for (int y = 0; y < text.Height(); ++y)
    for (int x = 0; x < text.Width(); ++x) {
      const int a = AlphaOf(text.Pixel(x, y));
      if (a == 255) ++opaque;
      if (a == 255) EXPECT_EQ(s.Px(x, y), 0xFF0000FFu) << x << "," << y;
      if (a == 0) EXPECT_EQ(AlphaOf(s.Px(x, y)), 0) << x << "," << y;
    }
  EXPECT_GT(opaque, 0);
}

TEST(TextTool, WithoutALayerPlusAndMinusStepTheLineWidth) {
  Sheet s;
  s.state.Typing = true;
  s.host.Tools().LineWidth = 6;
  s.Type("+");
  EXPECT_EQ(s.host.Tools().LineWidth, 12);
  s.Type("-");
  s.Type("-");
  EXPECT_EQ(s.host.Tools().LineWidth, 3);
  EXPECT_EQ(s.doc.Canvas.linewidth, 3);
}

// ---- 3D object ----

TEST(Object3dTool, TheCreatorsAnswersAndTheMissingDialog) {
  {
    Sheet s;
    const TBitmap32 before = s.doc.Canvas;
    EXPECT_FALSE(s.Run(rect3dtool, 5, {{3, 3}, {9, 9}}));
    EXPECT_EQ(s.state.FloatLayer, nullptr);
    ASSERT_FALSE(s.host.status.empty());
    EXPECT_EQ(s.host.status.back(), (std::pair<int, std::string>{1, kNo3dSceneDialog}));
    EXPECT_TRUE(s.doc.Canvas.EqualsBitmap(&before));
  }
  Sheet s;
  FakeCreator creator;
  const size_t steps = s.doc.Undo.Size();
  s.state.PrimaryColor = 0xFF112233;
  // OK: whatever was dragged, the rendering floats over the whole image for the pointer.
  EXPECT_FALSE(s.Run(rect3dtool, 5, {{3, 3}, {9, 9}}));
  ASSERT_NE(s.state.FloatLayer, nullptr);
  EXPECT_EQ(s.FloatAt(), (TFloatRect{0, 0, 40, 30}));
  EXPECT_EQ(s.state.FloatLayer->Bitmap->Pixel(7, 7), 0x800000FFu);
  EXPECT_EQ(s.host.Image322.Width(), 40);
  EXPECT_EQ(creator.drawColor, 0xFF112233u);
  EXPECT_EQ(s.host.Tools().Tool, PointerTool);
  EXPECT_EQ(s.Band(), nullptr);
  EXPECT_EQ(s.doc.Undo.Size(), steps);
  // Cancel: the old layer was already thrown away, nothing new.
  creator.answer = FakeCreator::Cancel;
  s.Run(rect3dtool, 5, {{3, 3}});
  EXPECT_EQ(s.state.FloatLayer, nullptr);
  // A failure is reported and leaves no layer.
  ScriptedMessages messages;
  creator.answer = FakeCreator::Fail;
  s.Run(rect3dtool, 5, {{3, 3}});
  EXPECT_EQ(s.state.FloatLayer, nullptr);
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].text.find("could not be rendered"), std::string::npos);
  EXPECT_EQ(s.doc.Undo.Size(), steps);
}

TEST(Object3dTool, VariantsBelowFourDrawAPolygonShapeOnTheBandWithoutTheDialog) {
  Sheet s(120, 90);
  FakeCreator creator;
  creator.drawColor = 0x12345678;
  TGMP renderer;
  SetUpMainRenderer(renderer);
  renderer.BeforeFlip = [&s](TCanvas& back) {
    if (TBitmapLayer* l = Find3DLayer(s.view.ObjectLayers())) TakeRenderedPicture(back, *l->Bitmap);
  };
  // Without the main window's renderer nothing is made.
  s.Run(rect3dtool, svCube, {{10, 20}, {70, 60}});
  EXPECT_EQ(Find3DLayer(s.view.ObjectLayers()), nullptr);
  s.host.renderer = &renderer;
  const TBitmap32 before = s.doc.Canvas;
  for (int variant : {svCube, svFacetedBall, svSphere, svPyramid}) {
    s.Run(rect3dtool, variant, {{10, 20}, {40, 30}, {70, 60}});
    TBitmapLayer* layer = Find3DLayer(s.view.ObjectLayers());
    ASSERT_NE(layer, nullptr) << variant;
    EXPECT_EQ(layer->RenderWidth, 120) << variant;
    EXPECT_EQ(layer->Location(), (TFloatRect{-20, -20, 100, 100})) << variant;
    const int faces[] = {6, 30, 96, 5};
    EXPECT_EQ(layer->Object3D.Object->FaceCount, faces[variant]) << variant;
    // The shape is drawn: the middle of the picture is not its clear background.
    EXPECT_NE(layer->Bitmap->Pixel(60, 60) >> 24, 0u) << variant;
  }
  EXPECT_EQ(s.view.ObjectLayers().Count(), 1);
  EXPECT_EQ(s.state.FloatLayer, nullptr);
  EXPECT_EQ(creator.drawColor, 0x12345678u) << "the scene dialog is not asked";
  EXPECT_TRUE(s.doc.Canvas.EqualsBitmap(&before));
  // Variant 4 (3D text) goes to the scene dialog as 5 does.
  s.Run(rect3dtool, 4, {{3, 3}, {9, 9}});
  ASSERT_NE(s.state.FloatLayer, nullptr);
  EXPECT_EQ(s.FloatAt(), (TFloatRect{0, 0, 120, 90}));
}

TEST(PointerTool, AfterTheTextToolWasChosenABareCanvasPressStartsTheText) {
  Sheet s;
  s.state.Typing = true;  // the tool box's text tool starts typing and puts the pointer down
  EXPECT_FALSE(s.Run(PointerTool, PointerTool, {{6, 7}}));
  ASSERT_NE(s.state.FloatLayer, nullptr);
  EXPECT_EQ(s.FloatAt().Left, 6);
  EXPECT_EQ(s.FloatAt().Top, 7);
  // With the text there, a bare press does nothing again.
  const TFloatRect at = s.FloatAt();
  s.Run(PointerTool, PointerTool, {{30, 25}});
  EXPECT_EQ(s.FloatAt(), at);
}
