// The retouch, effects brush, distort and clone tools as the canvas runs them: the dab mode,
// colour and source each variant and button hands the dab engine, the ripple source, the
// distort alpha, and the clone marker's life across strokes, windows and tool changes.

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "editor/tools/clone_tool.h"
#include "editor/tools/distort_tool.h"
#include "editor/tools/effects_brush_tool.h"
#include "editor/tools/retouch_tool.h"
#include "editor/tools/tool_table.h"
#include "paint/distort_dab_modes.h"
#include "tests/editor/tool_sheet.h"

namespace {

constexpr TColor32 kPrimary = 0xFF102030, kSecondary = 0xFF405060;

// Replaces the handlers of some dab modes by a recorder for the test's life; each dab records
// its mode, colour and whether it samples the source, and draws nothing.
class RecordModes {
 public:
  struct Dab {
    int mode;
    TColor32 color;
    bool sampleSource;
  };
  explicit RecordModes(const std::vector<int>& modes) {
    for (int m : modes) {
      saved_[m] = RegisteredDabMode(m);
      RegisterDabMode(m, [this, m](TBrushEngine& e, TBitmap32*, int, int, TColor32 c) {
        dabs.push_back({m, c, e.Image().SampleSource});
        return false;
      });
    }
  }
  ~RecordModes() {
    for (auto& [m, h] : saved_) RegisterDabMode(m, h);
  }
  std::vector<Dab> dabs;

 private:
  std::map<int, DabModeHandler> saved_;
};

// A striped picture: every column a different colour, so any movement of pixels shows.
void Stripes(ToolSheet& s) {
  for (int y = 0; y < s.doc.Canvas.Height(); ++y)
    for (int x = 0; x < s.doc.Canvas.Width(); ++x)
      s.doc.Canvas.SetPixel(x, y, MakeColor32(uint8_t(x * 13), uint8_t(y * 7), uint8_t(255 - x * 11), 255));
  s.doc.StoreCurrentImage();
}

std::vector<TColor32> Pixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + int64_t(b.Width()) * b.Height());
}

}  // namespace

TEST(RetouchTools, EveryVariantAndButtonHandsTheEngineItsModeColourAndSource) {
  const std::vector<int> modes = {bmScatter, bmSplatter,  bmSmudge, bmSharpen,  bmLighten, bmDarken,
                                  bmNoise,   bmOilEffect, bmGray,   bmTintGray, bmEmboss,  bmPutty,
                                  bmFishEye, bmSwirl,     bmBulge,  bmDeform,   bmClone};
  struct Case {
    int tool, variant, button, mode;
    TColor32 color;
  } cases[] = {
      {SpecialTool, rvSplatter, Qt::LeftButton, bmSplatter, kPrimary},
      {SpecialTool, rvScatter, Qt::RightButton, bmScatter, kSecondary},
      {SpecialTool, rvSmudge, Qt::LeftButton, bmSmudge, kPrimary},
      {SpecialTool, rvSmudge, Qt::RightButton, bmSharpen, kSecondary},
      {SpecialTool, rvSmudge, Qt::MiddleButton, bmSmudge, kSecondary},
      {SpecialTool, rvSharpen, Qt::LeftButton, bmSharpen, kPrimary},
      {SpecialTool, rvSharpen, Qt::RightButton, bmSmudge, kSecondary},
      {SpecialTool, rvDarken, Qt::LeftButton, bmDarken, kPrimary},
      {SpecialTool, rvDarken, Qt::RightButton, bmLighten, kSecondary},
      {SpecialTool, rvDarken, Qt::MiddleButton, bmDarken, kSecondary},
      {SpecialTool, rvLighten, Qt::LeftButton, bmLighten, kPrimary},
      {SpecialTool, rvLighten, Qt::RightButton, bmDarken, kSecondary},
      {EffectTool, fvAddNoise, Qt::LeftButton, bmNoise, kPrimary},
      {EffectTool, fvOil, Qt::RightButton, bmOilEffect, kSecondary},
      {EffectTool, fvGray, Qt::MiddleButton, bmGray, kSecondary},
      {EffectTool, fvTint, Qt::LeftButton, bmTintGray, kPrimary},
      {EffectTool, fvEmboss, Qt::LeftButton, bmEmboss, kPrimary},
      // The distort tool always draws in the primary colour.
      {puttytool, dvPutty, Qt::RightButton, bmPutty, kPrimary},
      {puttytool, dvFishEye, Qt::LeftButton, bmFishEye, kPrimary},
      {puttytool, dvSwirl, Qt::MiddleButton, bmSwirl, kPrimary},
      {puttytool, dvBulge, Qt::LeftButton, bmBulge, kPrimary},
      {puttytool, dvDeform, Qt::RightButton, bmDeform, kPrimary},
  };
  for (const Case& c : cases) {
    ToolSheet s(16, 16, 0xFF808080);
    s.state.PrimaryColor = kPrimary;
    s.state.SecondaryColor = kSecondary;
    s.Use(c.tool, c.variant, 3);
    RecordModes rec(modes);
    EXPECT_TRUE(s.Stroke({{5, 5}, {7, 5}}, c.button)) << c.tool << "/" << c.variant;
    ASSERT_FALSE(rec.dabs.empty()) << c.tool << "/" << c.variant;
    for (const auto& d : rec.dabs) {
      EXPECT_EQ(d.mode, c.mode) << c.tool << "/" << c.variant << " button " << c.button;
      EXPECT_EQ(d.color, c.color) << c.tool << "/" << c.variant << " button " << c.button;
      EXPECT_FALSE(d.sampleSource) << c.tool << "/" << c.variant;
    }
    EXPECT_TRUE(s.doc.Modified);
  }
}

TEST(RetouchTools, DarkenDarkensAndItsRightButtonLightens) {
  for (int button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    ToolSheet s(16, 16, 0xFF808080);
    s.Use(SpecialTool, rvDarken, 4);
    ToolFor(SpecialTool, rvDarken)->TakeOver(s.state);
    s.Stroke({{8, 8}}, button);
    const int red = RedOf(s.Px(8, 8));
    if (button == Qt::RightButton)
      EXPECT_GT(red, 0x80);
    else
      EXPECT_LT(red, 0x80) << button;
  }
}

TEST(RetouchTools, RippleLaysUnrippledCanvasOutsideItsCircle) {
  ToolSheet s(40, 20);
  Stripes(s);
  const TBitmap32 before = s.doc.Canvas;
  s.Use(EffectTool, fvRipple, 3);
  s.host.Tools().RippleSize = 5;
  s.Stroke({{8, 10}, {34, 10}});
  // The source is the canvas rippled inside the circle of radius 5 around the press.
  EXPECT_EQ(Pixels(s.state.Source()), Pixels(RippledSource(before, false, 8, 10, 5)));
  EXPECT_NE(Pixels(s.state.Source()), Pixels(before));
  for (int y = 0; y < 20; ++y)
    for (int x = 15; x < 40; ++x) ASSERT_EQ(s.Px(x, y), before.Pixel(x, y)) << x << "," << y;
  // The ripple's scratch keeps the canvas as the press found it.
  EXPECT_EQ(Pixels(s.host.Image322), Pixels(before));
}

TEST(RetouchTools, DistortReleaseGivesBackTheIntensity) {
  ToolSheet s(16, 16, 0xFF808080);
  s.host.Tools().Intensity = 200;
  s.Use(puttytool, dvPutty, 4);
  ToolFor(puttytool, dvPutty)->TakeOver(s.state);
  s.state.FollowToolBox(s.host.Tools());
  s.strokes.Press(TToolEvent{Qt::LeftButton, 0, 5, 5});
  EXPECT_EQ(s.state.Context().Alpha, 50);  // the putty works at a low alpha
  s.strokes.Release(TToolEvent{Qt::LeftButton, 0, 5, 5});
  EXPECT_EQ(s.state.Context().Alpha, 200);
}

namespace {

// Two document windows under one host, each with its view, as the main window holds them.
struct TwoWindows {
  EditorHost host;
  struct Window {
    Document doc;
    TToolState state{doc.Canvas};
    std::unique_ptr<TPlainToolView> view = std::make_unique<TPlainToolView>(doc);
    TStrokeDriver strokes{doc, state, *view};
    explicit Window(TColor32 fill) {
      doc.AddImage(20, 20, 32);
      doc.Images[0]->Image.Clear(fill);
      doc.LoadImageIntoCanvas(0);
      doc.ClearUndo();
    }
    bool Stroke(const std::vector<std::pair<int, int>>& points, int button = Qt::LeftButton) {
      return RunStroke(strokes, state, points, button);
    }
  };
  std::unique_ptr<Window> a, b;
  TwoWindows() {
    SetEditorHost(&host);
    host.Tools().Tool = CloneTool;
    host.Tools().LineWidth = 1;
    a = std::make_unique<Window>(0xFF0000FF);
    b = std::make_unique<Window>(0xFF00FF00);
    a->state.StartFromToolBox(host.Tools());
    b->state.StartFromToolBox(host.Tools());
  }
  ~TwoWindows() {
    a.reset();
    b.reset();
    SetEditorHost(nullptr);
  }
};

}  // namespace

TEST(CloneTool, FirstPressPlacesTheMarkerAndPaintsNothing) {
  TwoWindows w;
  w.a->doc.Canvas.SetPixel(3, 3, 0xFFFF0000);
  const TBitmap32 before = w.a->doc.Canvas;
  EXPECT_FALSE(w.a->Stroke({{3, 3}, {6, 6}}));  // no undo step either
  EXPECT_EQ(Pixels(w.a->doc.Canvas), Pixels(before));
  ASSERT_NE(w.host.CloneSource, nullptr);
  EXPECT_EQ(w.host.CloneSourceX, 1);
  EXPECT_EQ(w.host.CloneSourceY, 1);
  EXPECT_TRUE(w.host.CloneSource->Visible());
  // The second stroke clones the red pixel under the marker's centre to the press.
  EXPECT_TRUE(w.a->Stroke({{12, 12}}));
  EXPECT_EQ(w.a->doc.Canvas.Pixel(12, 12), 0xFFFF0000u);
  EXPECT_TRUE(w.a->doc.CanUndo());
}

TEST(CloneTool, FixedPointStartsEveryStrokeFromTheSamePlace) {
  for (bool fixed : {true, false}) {
    TwoWindows w;
    w.host.Tools().FixedPoint = fixed;
    TBitmap32& c = w.a->doc.Canvas;
    c.SetPixel(3, 3, 0xFFFF0000);
    c.SetPixel(4, 3, 0xFFFFFF00);
    w.a->Stroke({{3, 3}});
    w.a->Stroke({{10, 10}, {11, 10}});  // the marker walks one pixel right with the brush
    w.a->Stroke({{10, 15}});
    // Fixed: the second stroke starts at the red pixel again; otherwise where the first ended.
    EXPECT_EQ(c.Pixel(10, 15), fixed ? 0xFFFF0000u : 0xFFFFFF00u) << fixed;
  }
}

TEST(CloneTool, ASecondWindowClonesTheFirstWindowsPicture) {
  for (bool update : {false, true}) {
    TwoWindows w;
    w.host.Tools().UpdateAfterEveryOperation = update;
    w.a->Stroke({{5, 5}});  // the source: window a, blue
    // Painted after the marker was placed: only the update toggle brings it into the source.
    w.a->doc.Canvas.SetPixel(5, 5, 0xFFFF00FF);
    w.a->Stroke({{15, 15}});
    EXPECT_FALSE(w.b->Stroke({{8, 8}}));  // the second window's first press takes the marker
    EXPECT_TRUE(w.b->Stroke({{8, 8}}));
    EXPECT_EQ(w.b->doc.Canvas.Pixel(8, 8), update ? 0xFFFF00FFu : 0xFF0000FFu) << update;
  }
}

TEST(CloneTool, GrabbingTheMarkerMovesItAndF7HidesIt) {
  TwoWindows w;
  w.a->Stroke({{5, 5}});
  TBitmapLayer* marker = w.host.CloneSource;
  const TBitmap32 before = w.a->doc.Canvas;
  EXPECT_FALSE(w.a->Stroke({{4, 4}, {9, 12}}));  // grab and drop: nothing painted
  EXPECT_EQ(Pixels(w.a->doc.Canvas), Pixels(before));
  EXPECT_EQ(w.host.CloneSourceX, 7);
  EXPECT_EQ(w.host.CloneSourceY, 10);
  EXPECT_TRUE(w.a->strokes.Key(Qt::Key_F7));
  EXPECT_FALSE(marker->Visible());
  // A hidden marker cannot be grabbed: the press paints.
  EXPECT_TRUE(w.a->Stroke({{9, 12}}));
  EXPECT_TRUE(w.a->strokes.Key(Qt::Key_F7));
  EXPECT_TRUE(marker->Visible());
}

TEST(CloneTool, ChoosingAnotherToolDropsEveryWindowsMarker) {
  TwoWindows w;
  w.a->Stroke({{5, 5}});
  w.b->Stroke({{5, 5}});
  TBitmapLayer* marker = w.host.CloneSource;
  ASSERT_EQ(LiveCloneMarker(w.b->state, w.host), marker);
  w.host.Tools().Tool = DrawingTool;
  DropCloneSource(w.a->state, w.a->doc.Canvas, w.host);
  EXPECT_FALSE(marker->Visible());
  EXPECT_EQ(w.host.CloneSource, nullptr);
  EXPECT_FALSE(w.a->doc.Canvas.SampleSource);
  EXPECT_EQ(LiveCloneMarker(w.a->state, w.host), nullptr);
  EXPECT_EQ(LiveCloneMarker(w.b->state, w.host), nullptr);  // the other window forgets it too
  // Back to the clone tool, a press starts a new source.
  w.host.Tools().Tool = CloneTool;
  EXPECT_FALSE(w.b->Stroke({{3, 3}}));
  EXPECT_NE(w.host.CloneSource, nullptr);
  EXPECT_NE(w.host.CloneSource, marker);
}

TEST(CloneTool, ClosingTheSourceWindowForgetsItsMarker) {
  TwoWindows w;
  w.a->Stroke({{5, 5}});
  w.b->Stroke({{5, 5}});
  w.a.reset();  // the window, its view and the marker go
  EXPECT_EQ(w.host.CloneSource, nullptr);
  EXPECT_EQ(LiveCloneMarker(w.b->state, w.host), nullptr);
  EXPECT_FALSE(w.b->Stroke({{6, 6}}));  // starts afresh in the remaining window
  ASSERT_NE(w.host.CloneSource, nullptr);
  EXPECT_TRUE(w.b->Stroke({{12, 12}}));
  EXPECT_EQ(w.b->doc.Canvas.Pixel(12, 12), 0xFF00FF00u);
}
