// The fill, colour extractor, magnifier and clip-art tools on a document of the main window:
// the controls a user sets reach the result, strokes through the document window's mouse
// handlers give what tess-paint's tool steps give with one undo step, and the main timer's
// clip-art flow.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "formats/clipart_file.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "tests/paint/tess_paint_run.h"
#include "tests/support/test_support.h"

namespace {

using Points = std::vector<std::pair<int, int>>;
using Pixels = std::vector<TColor32>;

// The document is kSide pixels square and shown at kZoom, so one image pixel covers 4 x 4 view
// pixels.
constexpr int kSide = 32;
constexpr int kZoom = 4;
constexpr TColor32 kPrimary = 0xFF2060C0u, kSecondary = 0xFFE0A020u;

// Answers the shadow question with style 4 at once, so that a click on the shadow button needs
// nobody at the screen.
struct ShadowPicker : OptionPanelPickers {
  std::optional<int> ShadowStyle(QPoint) override { return 4; }
};

// Soft greys in bands with a frame of one colour and alpha that varies: fills of different
// settings take different regions and colours.
Pixels Picture() {
  Pixels p;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Neighbouring columns differ by 6 or 18 in red and neighbouring rows by 5 or 10 in green,
      // so no two touching pixels are equal. Alpha runs from 180 at the left edge to 242 at x =
      // 31.
      TColor32 c = MakeColor32(uint8_t(100 + (x % 4) * 6), uint8_t(110 + (y % 3) * 5), 120, uint8_t(180 + x * 2));
      if (x == 16 || y == 16) c = 0xFF103050u;
      // Starts at 17, inside the lines at 16, so the frame stays whole between the soft bands and
      // this solid 15 x 15 corner.
      if (x > 16 && y > 16) c = 0xFF30B060u;
      p.push_back(c);
    }
  return p;
}

// Drives a real main window with one 32 x 32 document. A test loads pixels, calls Defaults, moves
// the controls it is about, picks the tool with Choose and draws with Stroke. Defaults comes
// before the controls because it would put them back.
class FillToolsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    InstallDocumentCommands(*form);
    form->resize(1000, 700);
    form->show();
    child = dynamic_cast<TChildForm*>(form->NewFile("doc", kSide, kSide, 4, 0));
    // Fatal, since the rest of the setup and the helpers below go through child.
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();
    child->SetMagnification(kZoom);
    // Does nothing in place of running a menu, so a tool button pressed by Choose cannot stop the
    // test in an open menu.
    form->ToolBox->RunMenu = [](QMenu&, QPoint) {};
    // The clip-art list is set by the tests; the library window stays shut.
    form->ToolBox->OpenClipartLibrary = [] {};
    form->OptionPanels->SetPickers(&pickers);
  }
  void TearDown() override {
    // The panels were given the address of a member of this fixture, so it is taken back before
    // the window is deleted and the fixture goes.
    form->OptionPanels->SetPickers(nullptr);
    child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }

  // Writes straight into the canvas memory without a size check, so p must hold exactly kSide *
  // kSide pixels, row by row. Storing the image makes the document agree with the canvas, and
  // clearing the undo list means that a later CanUndo speaks of the stroke alone.
  void Load(const Pixels& p) {
    TBitmap32& c = child->doc.Canvas;
    std::copy(p.begin(), p.end(), c.Bits());
    child->doc.StoreCurrentImage();
    child->doc.ClearUndo();
    child->doc.Modified = false;
  }
  // A copy, row by row: pixel (x, y) is at y * kSide + x. Later strokes do not change it.
  Pixels Canvas() const { return Pixels(child->doc.Canvas.Bits(), child->doc.Canvas.Bits() + kSide * kSide); }

  // The variant goes into the button's Tag property before the click, so that the click handler
  // finds it there. The tool must be the name of a button in ToolBoxButtons.
  void Choose(const char* tool, int tag) {
    QToolButton* b = form->ToolBoxButtons[tool];
    b->setProperty("Tag", tag);
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Qt reports the buttons still down after the event, hence NoButton here and LeftButton in the
    // press.
    QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
    QApplication::processEvents();
  }
  // The cases of a test share one window and one document, so what an earlier case switched on
  // would leak into the next. This puts the panel, the colours, the canvas's pattern and gradient
  // switches and the stamp settings back to one known state.
  void Defaults() {
    TOptionPanels& p = *form->OptionPanels;
    form->PaperColor = 0xFFFFFFFFu;
    p.trackbar5->setValue(255);
    p.TrackBar3->setValue(0);
    p.ComboBox4->setCurrentIndex(0);
    p.edit3->setCurrentIndex(0);
    form->ColorBar->NeoBtn8MouseUp(0, Qt::LeftButton);
    form->ColorBar->NeoBtn8MouseUp(0, Qt::RightButton);
    // Set after the two colour bar calls, so that the strokes start from kPrimary and kSecondary
    // whatever those calls chose.
    child->PrimaryColor = kPrimary;
    child->SecondaryColor = kSecondary;
    child->TabSet1->setCurrentIndex(0);
    p.RadioButton1->click();
    TBitmap32& c = child->doc.Canvas;
    c.TextureFill = c.GradientFill = false;
    c.TextureFile.clear();
    c.Texture.reset();
    c.ShadowDirection = 0;
    form->StampFlowRate = 1;
    form->StampSelectMode = 0;
    form->StampReplaceRightColor = form->StampWhileIdle = form->StampContinuousFlow = false;
  }
  // Gives the view position of the middle of an image pixel, less the scroll: pixel 3 is at 3 * 4
  // + 2 = 14 in an unscrolled view. It holds only while the magnification is kZoom.
  int View(int image) const { return image * kZoom + kZoom / 2 - child->ImgView321->ScrollX(); }
  int ViewY(int image) const { return image * kZoom + kZoom / 2 - child->ImgView321->ScrollY(); }
  // Presses at the first point, moves through the others and releases at the last; a single point
  // gives a press and a release with no move. The list must not be empty. Positions are worked out
  // anew for each event, so a scroll during the stroke is allowed for.
  void Stroke(const Points& points, Qt::MouseButton button = Qt::LeftButton) {
    // Seeded for each stroke, so that random choices such as the next stamp picture come out the
    // same in every run.
    ProgramRandom().SetSeed(1);
    child->PaintBox1MouseDown(button, 0, View(points.front().first), ViewY(points.front().second));
    for (size_t i = 1; i < points.size(); ++i)
      child->PaintBox1MouseMove(Qt::NoModifier, View(points[i].first), ViewY(points[i].second));
    child->PaintBox1MouseUp(button, 0, View(points.back().first), ViewY(points.back().second));
  }
  bool ToolNotAvailableShown() const {
    return form->spSkinStatusBar1->currentMessage().contains("cannot draw on the canvas");
  }
  // The clip-art list of the main window from pictures, the first previewed, as the library
  // window leaves them.
  void SetClipart(const std::vector<TBitmap32>& pictures) {
    // The list must not be empty, because its first picture becomes the preview. With the index
    // back at 0, an earlier stroke has no say in where the next one starts.
    form->Bitmap32List2.clear();
    for (const TBitmap32& p : pictures) form->Bitmap32List2.push_back({p, 0});
    form->StampImageIndex = 0;
    child->StampLayer = pictures.front();
    child->StampLayerShown = true;
  }

  ShadowPicker pickers;
  ScriptedMessages messages;
  // Deleted by TearDown; child is its document window and is not deleted on its own.
  TMainForm* form = nullptr;
  TChildForm* child = nullptr;
};

TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// Counts the positions that differ. b must be at least as long as a. Tests compare these counts,
// which also keeps a failure message to one number instead of two whole pictures.
int Differ(const Pixels& a, const Pixels& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace

// One control at a time moves away from its default; the result differs from the default's as
// that control says it should.
TEST_F(FillToolsWindowTest, EachControlChangesTheResultAsItShould) {
  const Pixels picture = Picture();
  TOptionPanels& p = *form->OptionPanels;
  TempDir dir;
  {
    // Columns one pixel wide in two strong colours that Picture does not contain, so a fill that
    // takes its colours from this file stands out.
    TBitmap32 stripes(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) stripes.SetPixel(x, y, x % 2 ? 0xFFFF00FFu : 0xFF00FFFFu);
    stripes.SaveBmpFile(dir.File("stripes.bmp"));
  }
  const std::string stripes = dir.File("stripes.bmp");
  // Each case runs twice: `both` runs in both rounds and `set` only in the second, so the two
  // results handed to `check` differ by the one control. The lambdas hold references to locals of
  // this test, which outlive the list.
  struct Case {
    const char* control;
    const char* tool;
    int variant;
    Points points;
    std::function<void()> set;
    std::function<void(const Pixels& plain, const Pixels& set)> check;
    std::function<void()> both = [] {};
  };
  // Builds a check that the control changes only the alpha written: as many pixels change as with
  // the defaults, and each changed one has exactly this alpha. The alpha is captured by value
  // because the lambda outlives this call.
  auto alphaIs = [&picture](int alpha) {
    return [&picture, alpha](const Pixels& plain, const Pixels& set) {
      EXPECT_EQ(Differ(plain, picture), Differ(set, picture)) << "the same region";
      for (size_t i = 0; i < set.size(); ++i)
        if (set[i] != picture[i]) {
          ASSERT_EQ(AlphaOf(set[i]), alpha) << i;
        }
    };
  };
  // Pixel (3, 3) has red 118, green 110 and blue 120. Its left neighbour has red 112 and the pixel
  // below it green 115, so a higher similarity setting has close colours to take in.
  const Points click = {{3, 3}};
  const std::vector<Case> cases = {
      {"Color Similarity", "filltool", 0, click, [&] { p.TrackBar3->setValue(10); },
       [&](const Pixels& plain, const Pixels& set) { EXPECT_GT(Differ(set, picture), 4 * Differ(plain, picture)); }},
      {"Fill Style", "filltool", 0, click, [&] { p.ComboBox4->setCurrentIndex(1); },
       [&](const Pixels& plain, const Pixels& set) {
         // The hue style keeps the alpha; the RGB style writes the Intensity.
         EXPECT_NE(set, plain);
         for (size_t i = 0; i < set.size(); ++i) ASSERT_EQ(AlphaOf(set[i]), AlphaOf(picture[i])) << i;
       },
       [&] { p.TrackBar3->setValue(10); }},
      {"Fill Image", "filltool", 0, click,
       [&] {
         // The path is added as the last entry and selected by its index. It stays in the list
         // afterwards; Defaults selects entry 0 again.
         p.edit3->addItem(QString::fromStdString(stripes));
         p.edit3->setCurrentIndex(p.edit3->count() - 1);
       },
       [&](const Pixels& plain, const Pixels& set) {
         EXPECT_NE(set, plain);
         EXPECT_EQ(Differ(plain, picture), Differ(set, picture));
       },
       [&] {
         // Both rounds use this style and intensity, so the image alone accounts for the
         // difference.
         p.ComboBox4->setCurrentIndex(3);
         p.trackbar5->setValue(128);
       }},
      {"Intensity", "filltool", 0, click, [&] { p.trackbar5->setValue(100); }, alphaIs(100)},
      {"transparent", "filltool", 0, click, [&] { form->ColorBar->TransBtnMouseUp(Qt::LeftButton); }, alphaIs(0)},
      {"inverted", "filltool", 0, click, [&] { form->ColorBar->InvBtnMouseUp(Qt::LeftButton); }, alphaIs(1)},
      // Over a pattern the hollow replacement mixes the pattern into each pixel itself.
      {"Object is Hollow", "filltool", 2, click, [&] { p.radiobutton2->click(); },
       [&](const Pixels& plain, const Pixels& set) { EXPECT_NE(set, plain); },
       [&] {
         // Needed in both rounds, since Defaults drops the pattern each time. What is left to
         // differ is the hollow button.
         TBitmap32& c = child->doc.Canvas;
         c.Texture = std::make_unique<TBitmap32>(Solid(2, 2, 0xFF808080u));
         c.TextureFile = stripes;
         c.TextureFill = true;
       }},
      {"pattern switch", "filltool", 0, click,
       [&] {
         // Defaults has emptied Texture, so here the file name and the switch alone have to bring
         // the pattern in.
         child->doc.Canvas.TextureFile = stripes;
         child->doc.Canvas.TextureFill = true;
       },
       [&](const Pixels& plain, const Pixels& set) {
         EXPECT_NE(set, plain);
         // The pattern may change what is written but not how many pixels the fill takes.
         EXPECT_EQ(Differ(plain, picture), Differ(set, picture));
       }},
      {"gradient switch", "filltool", 0, click,
       [&] {
         // Defaults turns GradientFill off but leaves the style alone, so a case that wants a
         // gradient sets both.
         child->doc.Canvas.GradientStyle = 1;
         child->doc.Canvas.GradientFill = true;
       },
       [&](const Pixels& plain, const Pixels& set) {
         EXPECT_NE(set, plain);
         EXPECT_EQ(Differ(plain, picture), Differ(set, picture));
       }},
      {"shadow",
       "StampTool",
       0,
       {{8, 8}},
       [&] { p.SpeedButton24->click(); },
       [&](const Pixels& plain, const Pixels& set) { EXPECT_GT(Differ(set, picture), Differ(plain, picture)); }},
      {"flow rate 0",
       "StampTool",
       0,
       {{4, 4}, {10, 4}, {20, 4}},
       [&] { form->StampFlowRate = 0; },
       [&](const Pixels& plain, const Pixels& set) { EXPECT_EQ(Differ(set, picture), 3 * Differ(plain, picture)); }},
      {"continuous flow",
       "StampTool",
       0,
       {{4, 4}, {20, 4}},
       [&] { form->StampContinuousFlow = true; },
       [&](const Pixels& plain, const Pixels& set) { EXPECT_GT(Differ(set, picture), 4 * Differ(plain, picture)); }},
      // The second picture is blue: in order it comes second, at random (seed 1) first.
      {"in order",
       "StampTool",
       0,
       {{4, 4}, {10, 4}, {20, 4}},
       [&] { form->StampSelectMode = 1; },
       [&](const Pixels& plain, const Pixels& set) { EXPECT_NE(set, plain); },
       [&] {
         // At rate 0 every point of the stroke stamps. The points are 6 and 10 pixels apart, so
         // the three 4 x 4 pictures do not cover each other and their order can be seen.
         form->StampFlowRate = 0;
         SetClipart({Solid(4, 4, 0xFFFF0000u), Solid(4, 4, 0xFF0000FFu), Solid(4, 4, 0xFF00FF00u)});
       }},
      {"replace right colour",
       "StampTool",
       0,
       {{8, 8}},
       [&] { form->StampReplaceRightColor = true; },
       [&](const Pixels&, const Pixels& set) { EXPECT_EQ(set[8 * kSide + 8], kPrimary); },
       [&] { SetClipart({Solid(4, 4, kSecondary)}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Pixels results[2];
    for (int round = 0; round < 2; ++round) {
      // Reloaded for each round, so that the second does not draw on top of the first.
      Load(picture);
      Defaults();
      SetClipart({Solid(4, 4, 0xFFFF0000u)});
      // Runs after SetClipart because some cases replace the red picture with a list of their own.
      c.both();
      if (round == 1) c.set();
      Choose(c.tool, c.variant);
      Stroke(c.points);
      results[round] = Canvas();
    }
    c.check(results[0], results[1]);
    EXPECT_FALSE(ToolNotAvailableShown());
  }
}

namespace {

using namespace tess_paint_run;

// Drops the alpha, as the step's colour keys take six digits: kPrimary becomes "#2060c0".
std::string Hex(TColor32 c) {
  char s[16];
  std::snprintf(s, sizeof s, "#%06x", unsigned(c & 0xFFFFFF));
  return s;
}

// Writes the stroke as the step's key: (4, 4) and (26, 10) become "points=4,4;26,10".
std::string PointsKey(const Points& points) {
  std::string s = "points=";
  for (size_t i = 0; i < points.size(); ++i)
    s += (i ? ";" : "") + std::to_string(points[i].first) + "," + std::to_string(points[i].second);
  return s;
}

}  // namespace

// Each tool through the document window's mouse handlers does what tess-paint's step does, the
// fill and the stamp as one undo step, and none reaches "tool not available".
TEST_F(FillToolsWindowTest, TheWindowsStrokesMatchTessPaintAndUndoInOneStep) {
  TempDir dir;
  const std::string start = dir.File("start.png");
  // tess-paint draws the start picture itself. The antialiased edges give colours between the
  // polygons and the white ground, which the tolerances below have to decide on.
  ASSERT_EQ(
      RunTessPaint(dir, {"new:32x32:#ffffffff", start, "polygon points=3,3;28,5;24,29;2,24 color=#ff8020 antialias=1",
                         "polygon points=14,1;30,18;16,30 color=#2050c0 antialias=1"})
          .exitCode,
      0);
  // Read from the same file that the steps start from, so the window and tess-paint begin with
  // identical pixels.
  const Pixels picture = ReadPngFile(start).pixels;
  const std::string clipA = dir.File("a.bmp"), clipB = dir.File("b.bmp");
  // One picture with a fully transparent corner and one at alpha 128, so the stamps must agree in
  // blending as well as in place.
  TBitmap32 a = Solid(5, 3, 0xFF00C000u), b = Solid(3, 5, 0x80C000C0u);
  a.SetPixel(0, 0, 0x00000000u);
  SaveClipartFile(clipA, a);
  SaveClipartFile(clipB, b);
  // `step` says in tess-paint's words what `tag`, `mouse` and `set` do in the window, so a change
  // to one side needs the same change to the other. `changes` is false for tools that leave the
  // canvas as it was.
  struct Case {
    const char* button;
    int tag;
    std::string step;
    Points points;
    Qt::MouseButton mouse = Qt::LeftButton;
    bool changes = true;
    std::function<void()> set = [] {};
  };
  TOptionPanels& p = *form->OptionPanels;
  const std::vector<Case> cases = {
      {"filltool",
       0,
       "fill-tool variant=flood-fill tolerance=20 intensity=150",
       {{6, 12}},
       Qt::LeftButton,
       true,
       [&] {
         // Must equal the tolerance and intensity named in the step.
         p.TrackBar3->setValue(20);
         p.trackbar5->setValue(150);
       }},
      {"filltool",
       0,
       "fill-tool variant=flood-fill tolerance=30 fill-style=hue",
       {{20, 20}},
       Qt::RightButton,
       true,
       [&] {
         p.TrackBar3->setValue(30);
         // Entry 1 of the box is the step's fill-style=hue.
         p.ComboBox4->setCurrentIndex(1);
       }},
      {"filltool", 1, "fill-tool variant=fill-to-border", {{1, 1}}, Qt::LeftButton},
      {"filltool",
       2,
       "fill-tool variant=replace-color tolerance=5",
       {{1, 1}},
       Qt::RightButton,
       true,
       [&] { p.TrackBar3->setValue(5); }},
      {"filltool",
       0,
       "fill-tool gradient=1 tolerance=10",
       {{10, 10}},
       Qt::LeftButton,
       true,
       [&] {
         p.TrackBar3->setValue(10);
         child->doc.Canvas.GradientStyle = 1;
         child->doc.Canvas.GradientFill = true;
       }},
      {"StampTool",
       0,
       "clipart-library-tool stamp=" + clipA + ";" + clipB + " flow=0 order=1",
       {{4, 4}, {12, 8}, {22, 20}},
       Qt::LeftButton,
       true,
       [&] {
         form->StampFlowRate = 0;
         form->StampSelectMode = 1;
         // Loaded back from the files the step names, in the same order, so both sides stamp what
         // the clip-art format kept.
         std::vector<TBitmap32> list = {LoadClipartFile(clipA), LoadClipartFile(clipB)};
         SetClipart(list);
       }},
      {"StampTool",
       0,
       "clipart-library-tool stamp=" + clipA + " continuous=1 flow=3",
       {{4, 4}, {26, 10}},
       Qt::LeftButton,
       true,
       [&] {
         form->StampFlowRate = 3;
         form->StampContinuousFlow = true;
         SetClipart({LoadClipartFile(clipA)});
       }},
      {"NeedleTool", 0, "color-extracter-tool", {{6, 12}}, Qt::LeftButton, false},
      {"MagnifyTool", 0, "magnify-tool", {{6, 12}}, Qt::LeftButton, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // The first case ends in "points=6,12 color=#2060c0 color2=#e0a020". The button is named only
    // when it is the right one.
    const std::string step = c.step + " " + PointsKey(c.points) + " color=" + Hex(kPrimary) +
                             " color2=" + Hex(kSecondary) + (c.mouse == Qt::RightButton ? " button=right" : "");
    // Each step starts from the file again, so the cases do not build on one another, just as Load
    // resets the window's side.
    const Pixels expected = Paint(dir, start, {step}).pixels;
    Load(picture);
    Defaults();
    c.set();
    // The magnifier changes the zoom, while View and ViewY count on kZoom.
    child->SetMagnification(kZoom);
    Choose(c.button, c.tag);
    Stroke(c.points, c.mouse);
    // An exact match, which also holds for the tools that must leave the canvas alone.
    EXPECT_EQ(Differ(Canvas(), expected), 0);
    EXPECT_FALSE(ToolNotAvailableShown());
    if (!c.changes) {
      EXPECT_FALSE(child->doc.CanUndo());
      continue;
    }
    // Without this, a stroke that did nothing would pass the undo check below.
    EXPECT_NE(Canvas(), picture);
    ASSERT_TRUE(child->doc.CanUndo());
    // One Undo must bring back the whole start picture and leave nothing more to undo, however
    // many points the stroke had.
    form->MenuItem("Undo2")->trigger();
    EXPECT_EQ(Canvas(), picture);
    EXPECT_FALSE(child->doc.CanUndo()) << "more than one undo step";
  }
}

// The colour extractor picks the button's colour or the paper colour; on a cursor the third
// variant sets the hot spot of the image shown only, and of the document, and blinks the pixel.
TEST_F(FillToolsWindowTest, TheColourExtractorPicksAndSetsTheHotSpotOfTheCurrentImageOnly) {
  Pixels picture = Picture();
  Load(picture);
  Defaults();
  Choose("NeedleTool", 0);
  Stroke({{3, 3}}, Qt::RightButton);
  // The picked colour is made opaque: (3, 3) is 0xBA766E78 in the picture and arrives as
  // 0xFF766E78.
  EXPECT_EQ(child->SecondaryColor, picture[3 * kSide + 3] | 0xFF000000u);
  Stroke({{20, 20}});
  EXPECT_EQ(child->PrimaryColor, 0xFF30B060u);
  Choose("NeedleTool", 1);
  Stroke({{5, 1}});
  // For (5, 1) this is 0xBE6A7378, with the alpha of 190 still in it.
  EXPECT_EQ(form->PaperColor, picture[1 * kSide + 5]) << "the paper colour keeps the alpha";

  child->doc.AddImage(kSide, kSide, 32);
  // Both images start at the same hot spot, so a write to the wrong one would show.
  child->doc.Images[0]->HotSpotX = child->doc.Images[1]->HotSpotX = 2;
  child->doc.Images[0]->HotSpotY = child->doc.Images[1]->HotSpotY = 2;
  child->LoadImageIntoCanvas(1);
  Choose("NeedleTool", 2);
  // Cleared after the setup, so that only the stroke can account for the flag checked below.
  child->doc.Modified = false;
  Stroke({{7, 9}});
  EXPECT_EQ(child->doc.Images[1]->HotSpotX, 7);
  EXPECT_EQ(child->doc.Images[1]->HotSpotY, 9);
  EXPECT_EQ(child->doc.Images[0]->HotSpotX, 2);
  EXPECT_EQ(child->doc.HotSpotX, 7);
  EXPECT_EQ(child->doc.HotSpotY, 9);
  EXPECT_TRUE(child->doc.Modified);
  EXPECT_EQ(child->FlashingPixel(), QPoint(7, 9));
  EXPECT_FALSE(ToolNotAvailableShown());
}

// A click zooms one step (the right button out) and brings the clicked point to the middle;
// at 30 the left button stays at 30 and still re-centres.
TEST_F(FillToolsWindowTest, TheMagnifierStepsAndCentresTheClickedPoint) {
  child->parentWidget()->resize(500, 400);
  QApplication::processEvents();
  Choose("MagnifyTool", 0);
  // The last row is the lower end: at 1 the right button has no step left and stays at 1.
  struct Case {
    int from;
    Qt::MouseButton button;
    int to;
  } cases[] = {{4, Qt::LeftButton, 5}, {4, Qt::RightButton, 3}, {30, Qt::LeftButton, 30}, {1, Qt::RightButton, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    child->SetMagnification(c.from);
    // With no scroll, a view position is simply the image pixel times the zoom.
    child->ImgView321->SetScroll(0, 0);
    QApplication::processEvents();
    const int at = 20;
    // The middle of image pixel 20 at the zoom before the click: at 4 that is 20 * 4 + 2 = 82.
    child->PaintBox1MouseDown(c.button, 0, at * c.from + c.from / 2, at * c.from + c.from / 2);
    child->PaintBox1MouseUp(c.button, 0, at * c.from + c.from / 2, at * c.from + c.from / 2);
    EXPECT_EQ(child->slider1->value(), c.to);
    EXPECT_EQ(child->ImgView321->Scale(), c.to);
    const QScrollBar* h = child->ImgView321->horizontalScrollBar();
    // The whole image pixels that fit across the view at the new zoom. If the view were 480 wide,
    // 16 would fit at 30, and the scroll that puts pixel 20 in the middle would be (20 - 8) * 30 =
    // 360. The clamp covers zooms where the image has no room to scroll that far.
    const int w = child->ImgView321->viewport()->width() / c.to;
    EXPECT_EQ(child->ImgView321->ScrollX(), std::clamp((at - w / 2) * c.to, 0, h->maximum()));
  }
  EXPECT_FALSE(child->doc.CanUndo());
}

// The press sets the main timer going at the flow rate x 10 - 9 ms (at least 1 ms: a rate of 0
// with idle stamping ticks as fast as it can); with the rate at 0 and no idle stamping the
// timer stays off and every move stamps. Between moves a tick stamps again
// at the last point while the mouse rests (idle), or lets the next move stamp.
TEST_F(FillToolsWindowTest, TheMainTimerCarriesTheClipArtFlow) {
  Load(Pixels(kSide * kSide, 0xFFFFFFFFu));
  Defaults();
  // Each stamp marks a single pixel, and neither picture is white, so a stamp shows whichever of
  // the two is picked.
  SetClipart({Solid(1, 1, 0xFFFF0000u), Solid(1, 1, 0xFF0000FFu)});
  Choose("StampTool", 0);
  struct Case {
    int rate;
    bool idle;
    int interval;
    // The intervals follow from the rates: 1 * 10 - 9 = 1, 40 * 10 - 9 = 391, and 0 gives -9,
    // which is raised to 1.
    bool running;
  } cases[] = {{1, false, 1, true}, {40, false, 391, true}, {0, true, 1, true}};
  for (const Case& c : cases) {
    form->StampFlowRate = c.rate;
    form->StampWhileIdle = c.idle;
    // Stopped first, so that a running timer below was started by this press.
    form->Timer1->stop();
    child->PaintBox1MouseDown(Qt::LeftButton, 0, View(2), ViewY(2));
    EXPECT_EQ(form->Timer1->interval(), c.interval) << c.rate;
    EXPECT_EQ(form->Timer1->isActive(), c.running) << c.rate;
    child->PaintBox1MouseUp(Qt::LeftButton, 0, View(2), ViewY(2));
  }
  // Rate 0 without idle: the timer is off and every move stamps.
  Load(Pixels(kSide * kSide, 0xFFFFFFFFu));
  form->StampFlowRate = 0;
  form->StampWhileIdle = false;
  child->PaintBox1MouseDown(Qt::LeftButton, 0, View(2), ViewY(2));
  EXPECT_FALSE(form->Timer1->isActive());
  // The handlers are called directly, with no event processing in between, so these stamps cannot
  // come from a timer tick.
  for (int x : {5, 8, 11}) child->PaintBox1MouseMove(Qt::NoModifier, View(x), ViewY(2));
  child->PaintBox1MouseUp(Qt::LeftButton, 0, View(11), ViewY(2));
  for (int x : {2, 5, 8, 11}) EXPECT_NE(child->doc.Canvas.Pixel(x, 2), 0xFFFFFFFFu) << x;
  // A tick while the mouse rests: idle stamps at the last point, otherwise the next move may.
  Load(Pixels(kSide * kSide, 0xFFFFFFFFu));
  form->StampFlowRate = 5;
  form->StampWhileIdle = false;
  // The press itself stamps at (2, 2); the checks that follow are about the moves after it.
  child->PaintBox1MouseDown(Qt::LeftButton, 0, View(2), ViewY(2));
  child->PaintBox1MouseMove(Qt::NoModifier, View(6), ViewY(2));
  EXPECT_EQ(child->doc.Canvas.Pixel(6, 2), 0xFFFFFFFFu) << "no tick yet";
  // Called by hand, so the test decides when a tick falls instead of waiting for the real
  // interval.
  form->Timer1Timer();
  child->PaintBox1MouseMove(Qt::NoModifier, View(9), ViewY(2));
  EXPECT_NE(child->doc.Canvas.Pixel(9, 2), 0xFFFFFFFFu) << "the tick let this move stamp";
  form->StampWhileIdle = true;
  // Painted white again, because a second stamp on a marked pixel could not be told from the
  // first.
  child->doc.Canvas.SetPixel(9, 2, 0xFFFFFFFFu);
  form->Timer1Timer();
  EXPECT_NE(child->doc.Canvas.Pixel(9, 2), 0xFFFFFFFFu) << "stamped again where the mouse rests";
  child->PaintBox1MouseUp(Qt::LeftButton, 0, View(9), ViewY(2));
  const Pixels after = Canvas();
  // Idle stamping is still on here, so the release alone has to end the flow.
  form->Timer1Timer();
  EXPECT_EQ(Canvas(), after) << "no stamps once the button is up";
}
