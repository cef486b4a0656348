// The Rectangle, Circle and Line tools on a document of the main window: every option control
// a user sets, and Shift and Ctrl, reach the shape routine as they should; a drag through the
// document window's mouse handlers shows the band, draws what tess-paint's tool steps draw as
// one undo step, and a curved line waits for the pointer tool until the next tool change.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/main_form_commands.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "editor/tools/band_tool.h"
#include "paint/rubberband_layer.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "shell/brush_controls.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "tests/editor/recording_shapes.h"
#include "tests/paint/tess_paint_run.h"
#include "tests/support/test_support.h"
#include "tests/commands/tool_button_click.h"

namespace {

using namespace tess_paint_run;
using Points = std::vector<std::pair<int, int>>;
using Pixels = std::vector<TColor32>;

constexpr int kSide = 48;
constexpr int kZoom = 4;
constexpr TColor32 kPrimary = 0xFF2060C0u, kSecondary = 0xFFE0A020u;

// The pickers answer at once: shadow "Lower Right", fade "Reverse Single", 3D style 12.
struct Pickers : OptionPanelPickers {
  std::optional<int> FadeStyle(QPoint) override { return 2; }
  std::optional<int> ShadowStyle(QPoint) override { return 5; }
  bool HasButtonStyles() const override { return true; }
  std::optional<int> ButtonStyle(QPoint) override { return 12; }
};

std::string Hex(TColor32 c) {
  char s[16];
  std::snprintf(s, sizeof s, "#%06X", c & 0xFFFFFF);
  return s;
}

class ShapeToolsWindowTest : public ::testing::Test {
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
    form->ToolBox->RunMenu = [](QMenu&, QPoint) {};
    form->OptionPanels->SetPickers(&pickers);
  }
  void TearDown() override {
    form->OptionPanels->SetPickers(nullptr);
    child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }

  void White() {
    child->doc.Canvas.Clear(0xFFFFFFFF);
    child->doc.StoreCurrentImage();
    child->doc.ClearUndo();
    child->doc.Modified = false;
  }
  Pixels Canvas() const {
    const TBitmap32& c = child->doc.Canvas;
    return Pixels(c.Bits(), c.Bits() + kSide * kSide);
  }
  void Choose(const char* tool, int tag) {
    QToolButton* b = form->ToolBoxButtons[tool];
    b->setProperty("Tag", tag);
    ClickToolButton(b);
  }
  void SetWidth(int width) {
    form->OptionPanels->Edit7->setText(QString::number(width));
    form->BrushControls->Edit7Change();
  }
  // Every control at tess-paint's defaults, the colours at kPrimary and kSecondary.
  void Defaults() {
    TOptionPanels& p = *form->OptionPanels;
    form->PenStyle = 0;
    child->BrushShape = 0;
    form->PaperColor = 0xFFFFFFFFu;
    form->brushedge = 255;
    form->Shadevalue = 80;
    form->Polycount = 6;
    SetWidth(2);
    p.trackbar5->setValue(255);
    p.GaugeBar2->setValue(0);
    p.SpinEdit2->setValue(10);
    p.SpinEdit3->setValue(50);
    p.spSkinScrollBar1->setValue(50);
    p.SpeedButton23->setProperty("Tag", 0);
    p.SpeedButton26->setProperty("Tag", 0);
    p.ComboBox6->setCurrentIndex(3);
    p.SRCheckBox4->SetChecked(false);
    p.SRCheckBox3->SetChecked(false);
    p.RadioButton1->click();
    form->ColorBar->NeoBtn8MouseUp(0, Qt::LeftButton);
    form->ColorBar->NeoBtn8MouseUp(0, Qt::RightButton);
    child->PrimaryColor = kPrimary;
    child->SecondaryColor = kSecondary;
    TBitmap32& c = child->doc.Canvas;
    c.TextureFill = c.GradientFill = false;
    c.Texture.reset();
    c.ShadowDirection = 0;
    c.ShadowOffset = 2;
    c.GradientStyle = 0;
  }

  int View(int image) const { return image * kZoom + kZoom / 2; }
  // Press, moves and release on the document window's own handlers; `during` runs before the
  // release.
  void Drag(const Points& points, int pressKeys = 0, int releaseKeys = 0, const std::function<void()>& during = {}) {
    ProgramRandom().SetSeed(1);
    child->PaintBox1MouseDown(Qt::LeftButton, pressKeys, View(points.front().first), View(points.front().second));
    for (size_t i = 1; i < points.size(); ++i)
      child->PaintBox1MouseMove(pressKeys, View(points[i].first), View(points[i].second));
    if (during) during();
    child->PaintBox1MouseUp(Qt::LeftButton, releaseKeys, View(points.back().first), View(points.back().second));
    QApplication::processEvents();
  }
  bool ToolNotAvailableShown() const {
    return form->spSkinStatusBar1->currentMessage().contains("cannot draw on the canvas");
  }

  ScriptedMessages messages;
  Pickers pickers;
  TMainForm* form = nullptr;
  TChildForm* child = nullptr;
};

}  // namespace

// One control at a time moves away from its default; the routine the release calls takes what
// that control says, where the default stroke did not.
TEST_F(ShapeToolsWindowTest, EachControlReachesTheShapeRoutine) {
  TOptionPanels& p = *form->OptionPanels;
  struct Case {
    const char* control;
    const char* tool;
    int variant;
    std::function<void()> set;
    std::string expected;  // a part of the calls' record
    int pressKeys = 0, releaseKeys = 0;
  };
  const Points drag = {{4, 6}, {20, 18}, {30, 26}};
  const std::vector<Case> cases = {
      {"width", "RectangleTool", 0, [&] { SetWidth(5); }, "lw=5"},
      {"Intensity", "RectangleTool", 0, [&] { p.trackbar5->setValue(100); }, "alpha=100 radius"},
      {"softness", "RectangleTool", 4,
       [&] {
         form->brushedge = 100;
         SetWidth(1);
       },
       "blendedline 4,6,30,6"},
      {"transparent", "CircleTool", 2, [&] { form->ColorBar->TransBtnMouseUp(Qt::LeftButton); },
       "fill=FF000000 line=FF000000 points=10 radius=50 alpha=255"},
      {"inverted", "LineTool", 0, [&] { form->ColorBar->InvBtnMouseUp(Qt::LeftButton); }, "dab=1"},
      {"hollow", "RectangleTool", 0, [&] { p.radiobutton2->click(); }, "clear=1"},
      {"Fade", "RectangleTool", 0, [&] { p.GaugeBar2->setValue(30); }, "shade=30 kind=1"},
      {"Color Similarity", "RectangleTool", 5, [&] { p.TrackBar3->setValue(40); }, "tolerance=0.40 mode=7"},
      {"shadow and depth", "LineTool", 0,
       [&] {
         p.SpeedButton24->click();
         p.GaugeBar1->setValue(4);
       },
       "brushline 8,10,34,30 color=FF000000 dab=50"},
      {"# of Sides", "CircleTool", 1, [&] { p.SpinEdit2->setValue(5); }, "sides=5 alpha=255 start=0"},
      {"Radius %", "CircleTool", 2, [&] { p.SpinEdit3->setValue(30); }, "points=10 radius=30"},
      {"Curve", "RectangleTool", 1, [&] { p.spSkinScrollBar1->setValue(20); }, "round=20"},
      {"shade", "RectangleTool", 0, [&] { form->Shadevalue = 35; }, "amount=35"},
      // The style button waits for the styles window; the test's pickers stand in for it.
      {"3D style", "RectangleTool", 2,
       [&] {
         p.SpeedButton23->setEnabled(true);
         p.SpeedButton23->click();
       },
       "kind=4"},
      {"fade style", "RectangleTool", 3, [&] { p.SpeedButton26->click(); }, "fade=2"},
      {"Arrowhead Direction", "LineTool", 1, [&] { p.ComboBox6->setCurrentIndex(2); }, "direction=2"},
      {"Just Arrowhead", "LineTool", 1, [&] { p.SRCheckBox4->SetChecked(true); }, "head=1"},
      {"Use Home Position", "RectangleTool", 0, [&] { p.SRCheckBox3->SetChecked(true); }, "bevel 0,0,30,26"},
      // Shift at the press draws from the centre, at a circle's release smooths it; Ctrl squares.
      // The anchor is the reflection of the point before the last through the press point.
      {"Shift at the press", "LineTool", 0, [] {}, "brushline -12,-6,30,26", Qt::ShiftModifier},
      {"Shift at the release", "CircleTool", 0, [] {}, "resample 52x40 to 27x21", 0, Qt::ShiftModifier},
      {"Ctrl", "RectangleTool", 0, [] {}, "bevel 4,6,30,32", Qt::ControlModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    auto record = [&](bool set) {
      White();
      Defaults();
      if (set) c.set();
      Choose(c.tool, c.variant);
      RecordingShapes shapes(true);
      Drag(drag, set ? c.pressKeys : 0, set ? c.releaseKeys : 0);
      std::string all;
      for (const std::string& call : shapes.calls) all += call + "\n";
      return all;
    };
    const std::string plain = record(false), set = record(true);
    EXPECT_EQ(plain.find(c.expected), std::string::npos) << plain;
    EXPECT_NE(set.find(c.expected), std::string::npos) << set;
    EXPECT_FALSE(ToolNotAvailableShown());
  }
}

// The canvas's fill switches change the pixels of the shapes that take a fill style: the
// gradient outline takes the gradient, the bevelled rectangle the texture.
TEST_F(ShapeToolsWindowTest, TheFillSwitchesChangeTheShapes) {
  const struct {
    const char* name;
    const char* tool;
    int variant;
    std::function<void(TBitmap32&)> set;
  } cases[] = {
      {"gradient", "RectangleTool", 5, [](TBitmap32& c) { c.GradientStyle = 1; }},
      {"texture", "RectangleTool", 0,
       [](TBitmap32& c) {
         c.Texture = std::make_unique<TBitmap32>(4, 4);
         for (int y = 0; y < 4; ++y)
           for (int x = 0; x < 4; ++x) c.Texture->SetPixel(x, y, (x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu);
         c.TextureFill = true;
       }},
  };
  const Points drag = {{4, 6}, {30, 26}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    White();
    Defaults();
    Choose(c.tool, c.variant);
    Drag(drag);
    const Pixels plain = Canvas();
    White();
    Defaults();
    c.set(child->doc.Canvas);
    Choose(c.tool, c.variant);
    Drag(drag);
    EXPECT_NE(Canvas(), plain);
    EXPECT_NE(Canvas(), Pixels(size_t(kSide * kSide), 0xFFFFFFFFu));
  }
}

// Every variant through the window's mouse handlers draws what tess-paint's tool step draws for
// the same drag, as one undo step that Undo takes back.
TEST_F(ShapeToolsWindowTest, TheWindowsShapesMatchTessPaintAndUndoInOneStep) {
  TempDir dir;
  const Points drag = {{5, 7}, {20, 20}, {40, 36}};
  const struct {
    const char* tool;
    int tag;
    const char* step;
  } cases[] = {
      {"RectangleTool", 0, "rectangle-tool variant=rectangle"},
      {"RectangleTool", 1, "rectangle-tool variant=rounded-rectangle"},
      {"RectangleTool", 2, "rectangle-tool variant=3d-shapes"},
      {"RectangleTool", 3, "rectangle-tool variant=fuzzy-rectangle"},
      {"RectangleTool", 4, "rectangle-tool variant=border-rectangle"},
      {"RectangleTool", 5, "rectangle-tool variant=gradient-rectangle"},
      {"CircleTool", 0, "circle-tool variant=circle"},
      {"CircleTool", 1, "circle-tool variant=multi-sided-polygon"},
      {"CircleTool", 2, "circle-tool variant=star"},
      {"CircleTool", 3, "circle-tool variant=fuzzy-circle"},
      {"CircleTool", 4, "circle-tool variant=border-polygon"},
      {"LineTool", 0, "line-tool variant=line"},
      {"LineTool", 1, "line-tool variant=arrow"},
      {"LineTool", 4, "line-tool variant=gradient-line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const std::string step =
        std::string(c.step) + " points=5,7;20,20;40,36 width=2 color=" + Hex(kPrimary) + " color2=" + Hex(kSecondary);
    const ImageFrame expected = Paint(dir, "new:48x48:#ffffffff", {step});
    White();
    Defaults();
    Choose(c.tool, c.tag);
    bool bandShown = false;
    Drag(drag, 0, 0, [&] { bandShown = child->Selection && child->Selection->Visible(); });
    EXPECT_TRUE(bandShown);
    EXPECT_EQ(child->Selection, nullptr);
    EXPECT_TRUE(Canvas() == expected.pixels);
    EXPECT_NE(Canvas(), Pixels(size_t(kSide * kSide), 0xFFFFFFFFu));
    EXPECT_FALSE(ToolNotAvailableShown());
    ASSERT_TRUE(child->doc.CanUndo());
    form->MenuItem("Undo2")->trigger();
    EXPECT_EQ(Canvas(), Pixels(size_t(kSide * kSide), 0xFFFFFFFFu));
    EXPECT_FALSE(child->doc.CanUndo()) << "more than one undo step";
  }
}

// A curved line waits on its band with four handles for the pointer tool; choosing another tool
// draws it as tess-paint draws it at the end of its run, as one undo step.
TEST_F(ShapeToolsWindowTest, ACurvedLineIsKeptUntilTheToolChanges) {
  TempDir dir;
  const ImageFrame expected =
      Paint(dir, "new:48x48:#ffffffff",
            {"line-tool variant=curved-line points=5,7;20,20;40,36 width=2 color=" + Hex(kPrimary) +
             " color2=" + Hex(kSecondary)});
  White();
  Defaults();
  Choose("LineTool", 3);
  Drag({{5, 7}, {20, 20}, {40, 36}});
  ASSERT_NE(child->Selection, nullptr);
  EXPECT_EQ(child->Selection->Kind, bkCurve);
  EXPECT_TRUE(child->Selection->Editing);
  EXPECT_TRUE(form->ToolBoxButtons["PointerTool"]->isChecked());
  EXPECT_EQ(child->CurrentTool, PointerTool);
  EXPECT_FALSE(child->doc.CanUndo());
  EXPECT_EQ(Canvas(), Pixels(size_t(kSide * kSide), 0xFFFFFFFFu)) << "nothing drawn yet";
  Choose("DrawingTool", 0);
  EXPECT_EQ(child->Selection, nullptr);
  EXPECT_TRUE(Canvas() == expected.pixels);
  EXPECT_TRUE(child->doc.Modified);
  ASSERT_TRUE(child->doc.CanUndo());
  form->MenuItem("Undo2")->trigger();
  EXPECT_FALSE(child->doc.CanUndo()) << "more than one undo step";
}

// Pictures for a look by eye (tests/editor/screenshot_tools.sh): a rectangle band being dragged,
// and a kept curve with its handles.
TEST_F(ShapeToolsWindowTest, ScreenshotsOfABandAndAKeptCurve) {
  TempDir temp;
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  const QString dir = wanted && *wanted ? QString(wanted) : QString::fromStdString(temp.File("shots"));
  QDir().mkpath(dir);
  White();
  Defaults();
  Choose("RectangleTool", 0);
  Drag({{5, 7}, {30, 28}}, 0, 0, [&] {
    child->SetLayerViewFields();
    EXPECT_TRUE(child->ImgView321->RenderBuffer(kSide * kZoom, kSide * kZoom).save(dir + "/shape_band.png"));
  });
  Choose("LineTool", 3);
  Drag({{5, 7}, {20, 20}, {40, 36}});
  child->SetLayerViewFields();
  EXPECT_TRUE(child->ImgView321->RenderBuffer(kSide * kZoom, kSide * kZoom).save(dir + "/shape_curve.png"));
}
