// The retouch, effects brush, distort and clone tools on a document of the main window: the
// option controls a user sets reach the strokes, and a stroke made through the document
// window's mouse handlers gives the pixels the tool operations of tess-paint give, one undo
// step that Undo takes back, and no "tool not available".

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "commands/main_form_commands.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "shell/brush_controls.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "tests/paint/tess_paint_run.h"
#include "tests/support/test_support.h"
#include "tests/commands/tool_button_click.h"

namespace {

using Points = std::vector<std::pair<int, int>>;
using Pixels = std::vector<TColor32>;

constexpr int kSide = 48;
constexpr int kZoom = 4;
constexpr TColor32 kPrimary = 0xFF2060C0u, kSecondary = 0xFFE0A020u;

// Columns and rows of different colours, every pixel opaque but for a band of half alpha, so
// moved, blurred, darkened or recoloured pixels all show.
Pixels Picture() {
  Pixels p;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const uint8_t a = y >= 40 ? 128 : 255;
      p.push_back(MakeColor32(uint8_t(40 + x * 4), uint8_t(200 - y * 3), uint8_t((x * 37 + y * 11) & 0xFF), a));
    }
  return p;
}

int Red(TColor32 c) { return RedOf(c); }

class RetouchToolsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    InstallDocumentCommands(*form);
    form->resize(1000, 700);
    form->show();
    child = dynamic_cast<TChildForm*>(form->NewFile("doc", kSide, kSide, 4, 0));
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();
    child->SetMagnification(kZoom);
    // A second click on the tool that is down opens its variant menu; the tests choose the
    // variant through the button's Tag and dismiss the menu.
    form->ToolBox->RunMenu = [](QMenu&, QPoint) {};
  }
  void TearDown() override {
    child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }

  // The picture on the canvas and in the image, with nothing to undo.
  void Load(const Pixels& p) {
    TBitmap32& c = child->doc.Canvas;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) c.SetPixel(x, y, p[size_t(y * kSide + x)]);
    child->doc.StoreCurrentImage();
    child->doc.ClearUndo();
    child->doc.Modified = false;
  }
  Pixels Canvas() const {
    const TBitmap32& c = child->doc.Canvas;
    return Pixels(c.Bits(), c.Bits() + kSide * kSide);
  }

  // The tool box button of a tool with a variant chosen, as the variant menu leaves it.
  void Choose(const char* tool, int tag) {
    QToolButton* b = form->ToolBoxButtons[tool];
    b->setProperty("Tag", tag);
    ClickToolButton(b);
  }
  void SetWidth(int width) {
    form->OptionPanels->Edit7->setText(QString::number(width));
    form->BrushControls->Edit7Change();
  }
  // Every control back at its default, the colours at kPrimary and kSecondary.
  void Defaults() {
    TOptionPanels& p = *form->OptionPanels;
    // tess-paint's brush: round, on white paper (the main window starts with the box brush on
    // grey paper).
    form->PenStyle = 0;
    child->BrushShape = 0;
    form->PaperColor = 0xFFFFFFFFu;
    form->brushedge = 255;
    SetWidth(8);
    p.trackbar5->setValue(255);
    p.GaugeBar2->setValue(0);
    p.SpinEdit11->setValue(100);
    p.SRCheckBox1->SetChecked(true);
    p.SpeedButton44->setChecked(false);
    // A quick colour on either button ends a transparent or inverted one.
    form->ColorBar->NeoBtn8MouseUp(0, Qt::LeftButton);
    form->ColorBar->NeoBtn8MouseUp(0, Qt::RightButton);
    child->PrimaryColor = kPrimary;
    child->SecondaryColor = kSecondary;
    child->TabSet1->setCurrentIndex(0);
    form->OptionPanels->RadioButton1->click();
    TBitmap32& c = child->doc.Canvas;
    c.TextureFill = c.GradientFill = false;
    c.Texture.reset();
  }

  int View(int image) const { return image * kZoom + kZoom / 2; }
  // A press at the first point, moves through the rest, the release at the last, on the
  // document window's own handlers; the program's random numbers start alike each time.
  void Stroke(const Points& points, Qt::MouseButton button = Qt::LeftButton) {
    ProgramRandom().SetSeed(1);
    child->PaintBox1MouseDown(button, 0, View(points.front().first), View(points.front().second));
    for (size_t i = 1; i < points.size(); ++i)
      child->PaintBox1MouseMove(Qt::NoModifier, View(points[i].first), View(points[i].second));
    child->PaintBox1MouseUp(button, 0, View(points.back().first), View(points.back().second));
    QApplication::processEvents();
  }
  bool ToolNotAvailableShown() const {
    return form->spSkinStatusBar1->currentMessage().contains("cannot draw on the canvas");
  }

  ScriptedMessages messages;
  TMainForm* form = nullptr;
  TChildForm* child = nullptr;
};

// What a stroke did, measured against the picture it started from.
struct Change {
  Pixels before, after;
  int Count() const {
    int n = 0;
    for (size_t i = 0; i < before.size(); ++i) n += before[i] != after[i];
    return n;
  }
  // Pixels changed within columns [x0, x1).
  int CountIn(int x0, int x1) const {
    int n = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) != Was(x, y);
    return n;
  }
  // Sum of the red channel's absolute change at one pixel row over columns [x0, x1).
  int RedShift(int y, int x0, int x1) const {
    int sum = 0;
    for (int x = x0; x < x1; ++x) sum += std::abs(Red(At(x, y)) - Red(Was(x, y)));
    return sum;
  }
  TColor32 At(int x, int y) const { return after[size_t(y * kSide + x)]; }
  TColor32 Was(int x, int y) const { return before[size_t(y * kSide + x)]; }
};

const Points kLine = {{6, 20}, {14, 20}, {22, 20}, {30, 20}, {42, 20}};

}  // namespace

// One control at a time moves away from its default; the stroke it gives differs from the
// default stroke as that control says it should.
TEST_F(RetouchToolsWindowTest, EachControlChangesTheStrokeAsItShould) {
  const Pixels picture = Picture();
  TOptionPanels& p = *form->OptionPanels;
  auto texture = [this] {
    TBitmap32& c = child->doc.Canvas;
    c.Texture = std::make_unique<TBitmap32>(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) c.Texture->SetPixel(x, y, (x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu);
  };
  struct Case {
    const char* control;
    const char* tool;
    int variant;
    Points points;
    std::function<void()> set;
    // Default stroke, then the stroke with the control set.
    std::function<void(const Change& plain, const Change& set)> check;
    std::function<void()> both = [] {};  // set up for both strokes
  };
  const Points click = {{20, 20}};
  const std::vector<Case> cases = {
      {"width", "SpecialTool", 4, kLine, [&] { SetWidth(3); },
       [](const Change& plain, const Change& set) {
         EXPECT_GT(plain.Count(), 0);
         EXPECT_LT(set.Count(), plain.Count() / 2);
       }},
      // The grey brush shows how much of the dab reaches each pixel.
      {"Intensity", "EffectTool", 3, click, [&] { p.trackbar5->setValue(60); },
       [](const Change& plain, const Change& set) {
         EXPECT_EQ(set.Count(), plain.Count()) << "the same pixels";
         EXPECT_LT(set.RedShift(20, 16, 24), plain.RedShift(20, 16, 24) / 3);
         EXPECT_GT(set.RedShift(20, 16, 24), 0);
       }},
      {"softness", "EffectTool", 3, click, [&] { form->brushedge = 1; },
       [](const Change& plain, const Change& set) {
         // A soft tip greys its rim less than the hard one, its middle fully.
         EXPECT_LT(set.RedShift(17, 16, 24), plain.RedShift(17, 16, 24) * 2 / 3);
         EXPECT_GT(set.RedShift(20, 16, 24), 0);
       }},
      // A pixel brush along one row gives every pixel one dab: the dab alpha drops a tenth
      // with every dab of a fading stroke, so the far end is greyed a little less.
      {"Fade",
       "EffectTool",
       3,
       {{2, 20}, {45, 20}},
       [&] {
         p.GaugeBar2->setValue(100);
         SetWidth(1);
       },
       [](const Change& plain, const Change& set) {
         EXPECT_EQ(set.At(2, 20), plain.At(2, 20));
         int weaker = 0;
         for (int x = 2; x <= 45; ++x) {
           const int was = Red(set.Was(x, 20));
           ASSERT_LE(std::abs(Red(set.At(x, 20)) - was), std::abs(Red(plain.At(x, 20)) - was)) << x;
           weaker += set.At(x, 20) != plain.At(x, 20);
         }
         EXPECT_GT(weaker, 0);
         EXPECT_GT(set.RedShift(20, 40, 46), 0);
       },
       [&] { SetWidth(1); }},
      // The colour bar's see-through colour: the stroke's pixels become transparent, the
      // inverted one leaves them at alpha 1.
      {"transparent", "SpecialTool", 4, kLine, [&] { form->ColorBar->TransBtnMouseUp(Qt::LeftButton); },
       [](const Change& plain, const Change& set) {
         EXPECT_EQ(set.Count(), plain.Count());
         for (size_t i = 0; i < set.after.size(); ++i)
           if (set.after[i] != set.before[i]) {
             ASSERT_EQ(AlphaOf(set.after[i]), 0) << i;
           }
       }},
      {"inverted", "SpecialTool", 4, kLine, [&] { form->ColorBar->InvBtnMouseUp(Qt::LeftButton); },
       [](const Change& plain, const Change& set) {
         EXPECT_EQ(set.Count(), plain.Count());
         for (size_t i = 0; i < set.after.size(); ++i)
           if (set.after[i] != set.before[i]) {
             ASSERT_EQ(AlphaOf(set.after[i]), 1) << i;
           }
       }},
      // The texture stage: a chequered texture over the darkening dab, then hollow, which lays
      // the picture under the dab in the texture's place.
      {"texture", "SpecialTool", 4, kLine, [&] { child->doc.Canvas.TextureFill = true; },
       [](const Change& plain, const Change& set) {
         EXPECT_TRUE(set.after != plain.after);
         EXPECT_GT(set.Count(), 0);
       },
       [&] { texture(); }},
      {"hollow", "SpecialTool", 4, kLine, [&] { p.radiobutton2->click(); },
       [](const Change& plain, const Change& set) { EXPECT_TRUE(set.after != plain.after); },
       [&] {
         texture();
         child->doc.Canvas.TextureFill = true;
       }},
      // The gradient colours the dabs that lay a colour of their own; a splatter dab lays the
      // button's colour in drops, which no gradient replaces.
      {"gradient", "SpecialTool", 0, kLine,
       [&] {
         child->doc.Canvas.Texture->GradientStyle = 1;
         child->doc.Canvas.GradientFill = true;
       },
       [](const Change& plain, const Change& set) {
         EXPECT_GT(set.Count(), 0);
         EXPECT_TRUE(set.after == plain.after);
       },
       [&] { texture(); }},
      {"SpinEdit11", "EffectTool", 0, kLine, [&] { p.SpinEdit11->setValue(5); },
       [](const Change& plain, const Change& set) {
         // Rippled only within five pixels of the press: the stroke's far end lays the picture
         // back as it was.
         EXPECT_GT(plain.CountIn(20, kSide), 0);
         EXPECT_EQ(set.CountIn(20, kSide), 0);
         EXPECT_GT(set.CountIn(0, 12), 0);
       }},
      {"Alpha Channel", "SpecialTool", 4, kLine, [&] { child->TabSet1->setCurrentIndex(1); },
       [](const Change& plain, const Change& set) {
         // Only the alpha darkens; the colours stay.
         EXPECT_GT(set.Count(), 0);
         for (size_t i = 0; i < set.after.size(); ++i) {
           ASSERT_EQ(set.after[i] & 0xFFFFFF, set.before[i] & 0xFFFFFF) << i;
           ASSERT_LE(AlphaOf(set.after[i]), AlphaOf(set.before[i])) << i;
         }
         EXPECT_TRUE(set.after != plain.after);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Load(picture);
    Defaults();
    c.both();
    Choose(c.tool, c.variant);
    Stroke(c.points);
    const Change plain{picture, Canvas()};
    Load(picture);
    Defaults();
    c.both();
    c.set();
    Choose(c.tool, c.variant);
    Stroke(c.points);
    const Change set{picture, Canvas()};
    c.check(plain, set);
    EXPECT_FALSE(ToolNotAvailableShown());
  }
}

// The clone options: Fixed Point starts every stroke at the marker's first place, the update
// toggle clones what was painted after the marker was placed.
TEST_F(RetouchToolsWindowTest, CloneOptionsReachTheStrokes) {
  Pixels picture(kSide * kSide, 0xFF0000FFu);
  picture[size_t(3 * kSide + 3)] = 0xFFFF0000u;
  picture[size_t(3 * kSide + 4)] = 0xFFFFFF00u;
  for (bool fixed : {true, false}) {
    Load(picture);
    Defaults();
    SetWidth(1);
    form->OptionPanels->SRCheckBox1->SetChecked(fixed);
    Choose("DrawingTool", 0);  // drops the marker of the round before
    Choose("CloneTool", 0);
    Stroke({{3, 3}});  // places the marker
    Stroke({{20, 20}, {21, 20}});
    Stroke({{20, 30}});
    EXPECT_EQ(child->doc.Canvas.Pixel(20, 30), fixed ? 0xFFFF0000u : 0xFFFFFF00u) << "fixed " << fixed;
  }
  for (bool update : {false, true}) {
    Load(picture);
    Defaults();
    SetWidth(1);
    form->OptionPanels->SpeedButton44->setChecked(update);
    Choose("DrawingTool", 0);
    Choose("CloneTool", 0);
    Stroke({{10, 10}});
    child->doc.Canvas.SetPixel(10, 10, 0xFFFF00FFu);
    Stroke({{40, 40}});  // with the toggle down its release takes the canvas as it is now
    Stroke({{30, 30}});
    EXPECT_EQ(child->doc.Canvas.Pixel(30, 30), update ? 0xFFFF00FFu : 0xFF0000FFu) << "update " << update;
  }
}

namespace {

using namespace tess_paint_run;

struct ToolCase {
  const char* button;  // the tool box button
  int tag;
  const char* operation;  // tess-paint's
  const char* variant;
  Points points;
  Qt::MouseButton mouse = Qt::LeftButton;
  bool changes = true;  // whether the stroke alters the opaque start picture
};

// Where two pictures differ, for the failure message.
std::string Differences(const Pixels& got, const Pixels& want) {
  int n = 0;
  std::string first;
  for (size_t i = 0; i < got.size() && i < want.size(); ++i)
    if (got[i] != want[i] && n++ < 4) {
      char s[80];
      std::snprintf(s, sizeof s, " (%d,%d) %08x not %08x", int(i % kSide), int(i / kSide), unsigned(got[i]),
                    unsigned(want[i]));
      first += s;
    }
  return std::to_string(n) + " pixels differ:" + first;
}

std::string PointsKey(const Points& points) {
  std::string s = "points=";
  for (size_t i = 0; i < points.size(); ++i)
    s += (i ? ";" : "") + std::to_string(points[i].first) + "," + std::to_string(points[i].second);
  return s;
}

std::string Hex(TColor32 c) {
  char s[16];
  std::snprintf(s, sizeof s, "#%06x", unsigned(c & 0xFFFFFF));
  return s;
}

}  // namespace

// Every tool through the document window's mouse handlers paints what tess-paint paints for the
// same stroke, as one undo step.
TEST_F(RetouchToolsWindowTest, TheWindowsStrokesMatchTessPaintAndUndoInOneStep) {
  TempDir dir;
  const std::string start = dir.File("start.png");
  ASSERT_EQ(
      RunTessPaint(dir, {"new:48x48:#ffffffff", start, "polygon points=5,5;42,8;36,44;4,36 color=#ff8020 antialias=1",
                         "polygon points=20,2;46,30;24,46 color=#2050c0 antialias=1"})
          .exitCode,
      0);
  const ImageFrame startFrame = ReadPngFile(start);
  const Pixels picture = startFrame.pixels;
  const Points line = {{4, 24}, {12, 22}, {20, 26}, {30, 24}, {44, 24}};
  const std::vector<ToolCase> cases = {
      {"SpecialTool", 2, "retouch-tool", "smudge", line},
      {"SpecialTool", 4, "retouch-tool", "darken", line, Qt::RightButton},
      {"SpecialTool", 0, "retouch-tool", "splatter", line},
      {"EffectTool", 0, "effects-brush-tool", "ripple", line},
      {"EffectTool", 2, "effects-brush-tool", "oil", line},
      {"EffectTool", 6, "effects-brush-tool", "emboss", line, Qt::RightButton},
      {"puttytool", 0, "distort-tool", "putty", line},
      {"puttytool", 3, "distort-tool", "swirl", {{24, 24}}},
      {"puttytool", 5, "distort-tool", "bulge", line},
      // The canvas's gradient angle is 0, which gives the deform's pinch no reach: its dabs repaint
      // the picture under them, the edge of the picture too.
      {"puttytool", 6, "distort-tool", "deform", line, Qt::LeftButton, false},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.variant);
    const std::string step = std::string(c.operation) + " variant=" + c.variant + " " + PointsKey(c.points) +
                             " width=8 color=" + Hex(kPrimary) + " color2=" + Hex(kSecondary) + " seed=1" +
                             (c.mouse == Qt::RightButton ? " button=right" : "");
    const ImageFrame expected = Paint(dir, start, {step});
    Load(picture);
    Defaults();
    Choose(c.button, c.tag);
    Stroke(c.points, c.mouse);
    EXPECT_TRUE(Canvas() == expected.pixels) << Differences(Canvas(), expected.pixels);
    if (c.changes)
      EXPECT_NE(Canvas(), picture);
    else
      EXPECT_TRUE(Canvas() == picture) << Differences(Canvas(), picture);
    EXPECT_FALSE(ToolNotAvailableShown());
    ASSERT_TRUE(child->doc.CanUndo());
    form->MenuItem("Undo2")->trigger();
    EXPECT_EQ(Canvas(), picture);
    EXPECT_FALSE(child->doc.CanUndo()) << "more than one undo step";
  }
}

// The clone tool across steps: the first click places the marker and paints nothing; the next
// stroke clones as tess-paint's does, and one Undo takes it back.
TEST_F(RetouchToolsWindowTest, CloneStrokesMatchTessPaintAndUndoInOneStep) {
  TempDir dir;
  const std::string start = dir.File("start.png");
  ASSERT_EQ(
      RunTessPaint(dir, {"new:48x48:#ffffffff", start, "polygon points=5,5;42,8;36,44;4,36 color=#ff8020 antialias=1"})
          .exitCode,
      0);
  const Pixels picture = ReadPngFile(start).pixels;
  for (bool fixed : {true, false}) {
    SCOPED_TRACE(fixed);
    const std::string own = std::string(" width=6 fixed-point=") + (fixed ? "1" : "0");
    const ImageFrame expected = Paint(dir, start,
                                      {"clone-tool points=10,12" + own, "clone-tool points=20,30;34,30" + own,
                                       "clone-tool points=24,40;30,40" + own});
    Load(picture);
    Defaults();
    SetWidth(6);
    form->OptionPanels->SRCheckBox1->SetChecked(fixed);
    Choose("DrawingTool", 0);
    Choose("CloneTool", 0);
    Stroke({{10, 12}});
    EXPECT_EQ(Canvas(), picture) << "the first click only places the marker";
    EXPECT_FALSE(child->doc.CanUndo());
    Stroke({{20, 30}, {34, 30}});
    const Pixels once = Canvas();
    Stroke({{24, 40}, {30, 40}});
    EXPECT_TRUE(Canvas() == expected.pixels) << Differences(Canvas(), expected.pixels);
    EXPECT_FALSE(ToolNotAvailableShown());
    form->MenuItem("Undo2")->trigger();
    EXPECT_EQ(Canvas(), once);
    form->MenuItem("Undo2")->trigger();
    EXPECT_EQ(Canvas(), picture);
  }
}
