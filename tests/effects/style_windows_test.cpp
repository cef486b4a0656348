// The tool bar's "Brush" and "Style" buttons on the real main window: disabled until their
// windows are installed, and what the windows answer reaches the tool box, the active
// document and its drawing objects selected for editing.

#include "effects/style_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "effects/fill_palette.h"
#include "effects/line_width_palette.h"
#include "paint/bitmap_layer.h"
#include "platform/messages.h"
#include "shell/brush_bitmaps.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "tests/commands/tool_button_click.h"
#include "tests/support/test_support.h"

namespace {

// Drives the real main form with its two pop-up windows replaced by lambdas that act as the user:
// they check the values a window opens with, move its controls and return 1 to accept or 2 to
// cancel. Each test builds the form, calls InstallStyleWindows, which enables both buttons and
// returns the object holding the hooks, and then opens a document. A button's click() returns
// after its hook has run, so the checks on tools, canvas and layers follow directly.
struct StyleWindow {
  ScriptedMessages messages;
  TempDir dir;
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;

  StyleWindow() {
    form->DontSaveSettings = true;
    form->BrushDir = dir.File("Brushes");
    form->TextureDir = dir.File("Patterns");
    // Inside the temporary directory, so the tip that a test accepts is written there and can be
    // read back.
    form->BrushTipFile = dir.File("tip.bmp");
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
  }
  // The form is deleted in the body, while messages and dir still exist, since members are
  // destroyed only afterwards. Clearing Modified first leaves no document with unsaved changes
  // when the form goes.
  ~StyleWindow() {
    for (DocumentWindow* d : form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }
  TChildForm* NewDocument() { return commands->NewFile("styled", 16, 16, 4, 0); }
};

}  // namespace

TEST(StyleWindows, ButtonsWaitForTheirWindowsAndTheBrushReachesTheDocument) {
  StyleWindow w;
  TOptionPanels& panels = *w.form->OptionPanels;
  EXPECT_FALSE(panels.LineWidthButton->isEnabled());
  EXPECT_FALSE(panels.FillPatternButton->isEnabled());
  TStyleWindows& windows = InstallStyleWindows(*w.form, *w.commands);
  EXPECT_TRUE(panels.LineWidthButton->isEnabled());
  EXPECT_TRUE(panels.FillPatternButton->isEnabled());

  TChildForm* child = w.NewDocument();
  ASSERT_NE(child, nullptr);
  ToolBoxState& tools = Host().Tools();
  w.form->ToolBoxButtons.at("EraseTool")->click();
  w.form->LineWidth = 4;
  w.form->OptionPanels->Edit7->setText("4");
  child->BrushShape = 2;
  int shown = 0;
  TBitmap32 tip;
  // SkipFocusSync has to be true while the window is up and false again once click() has returned.
  // The presets are the width 4 and shape 2 set above.
  windows.PopupLineWidth = [&](TLineWidthPalette& p, QPoint) {
    ++shown;
    EXPECT_TRUE(child->SkipFocusSync);
    EXPECT_EQ(p.GaugeBar1->value(), 4);
    EXPECT_TRUE(p.ShapeButtons[2]->isChecked());
    p.GaugeBar1->setValue(7);
    p.GaugeBar2->setValue(100);
    p.Checkbox1->setChecked(true);
    p.ShapeButtons[1]->click();
    tip.Assign(p.Tip);
    return 1;
  };
  panels.LineWidthButton->click();
  ASSERT_EQ(shown, 1);
  EXPECT_FALSE(child->SkipFocusSync);
  EXPECT_EQ(tools.LineWidth, 7);
  EXPECT_EQ(child->doc.Canvas.linewidth, 7);
  EXPECT_TRUE(child->doc.Canvas.RandomRotate);
  EXPECT_EQ(child->Context().Alpha, 100);
  EXPECT_EQ(panels.trackbar5->value(), 100);
  EXPECT_EQ(child->BrushShape, 1);
  EXPECT_EQ(tools.PenStyle, 1);
  EXPECT_EQ(panels.Edit7->text(), "7");
  EXPECT_TRUE(Bitmap32List1(0).EqualsBitmap(&tip));
  TBitmap32 saved;
  saved.LoadPictureFile(w.form->BrushTipFile);
  EXPECT_EQ(saved.Width(), 100);

  // With the chalk brush down its own tip becomes the current brush, shape 7.
  QToolButton* brush = w.form->ToolBoxButtons.at("DrawingTool");
  // Tag carries the brush variant, so it is set before the click and the ApplyToolChange that
  // bring it into tools.Variant.
  brush->setProperty("Tag", int(bvChalk));
  brush->click();
  child->ApplyToolChange();
  ASSERT_EQ(tools.Variant, bvChalk);
  // This hook accepts without touching a control, so the changes checked below come from the chalk
  // variant alone.
  windows.PopupLineWidth = [](TLineWidthPalette&, QPoint) { return 1; };
  panels.LineWidthButton->click();
  EXPECT_TRUE(Bitmap32List1(0).EqualsBitmap(&Bitmap32List1(6)));
  EXPECT_EQ(child->BrushShape, 7);
}

TEST(StyleWindows, FillStyleReachesTheCanvasAndTheSelectedObjects) {
  StyleWindow w;
  TStyleWindows& windows = InstallStyleWindows(*w.form, *w.commands);
  TOptionPanels& panels = *w.form->OptionPanels;
  TChildForm* child = w.NewDocument();
  ASSERT_NE(child, nullptr);
  TBitmap32& canvas = child->doc.Canvas;
  canvas.GradientFill = true;
  canvas.GradientStyle = 9;
  canvas.GradientAngle = 30;
  child->PrimaryColor = 0xFFFF0000;
  auto& edited = child->ObjectLayers().Add<TBitmapLayer>();
  edited.SetEditing(true);
  auto& other = child->ObjectLayers().Add<TBitmapLayer>();
  other.SetEditing(false);

  // Captured by reference, so one hook serves both clicks. Its preset checks run again on the
  // second click and fail if the cancelled one had changed the style or angle.
  int answer = 2;
  windows.ShowFillStyle = [&](TFillPalette& f) {
    // Preset from the canvas.
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_EQ(f.FillStyle, 9);
    EXPECT_EQ(f.Trackbar4->value(), 30);
    // The button index is not the style number: style 9 checks the button at index 5.
    EXPECT_TRUE(f.StyleButtons[5]->isChecked());
    EXPECT_EQ(f.FillColor, 0xFFFF0000u);
    f.StyleButtonClick(8);
    f.Trackbar4->setValue(45);
    // The clicked point becomes the gradient centre unclamped: 20, 30 lies outside the 16 by 16
    // canvas and is still expected back unchanged.
    f.PreviewClick(20, 30);
    f.RadioButton2->setChecked(true);
    return answer;
  };
  panels.FillPatternButton->click();  // cancelled: nothing changes
  EXPECT_EQ(canvas.GradientStyle, 9);
  EXPECT_FALSE(canvas.Hollow);
  answer = 1;
  panels.FillPatternButton->click();
  EXPECT_TRUE(canvas.GradientFill);
  EXPECT_EQ(canvas.GradientStyle, 8);
  EXPECT_EQ(canvas.GradientAngle, 45);
  EXPECT_EQ(canvas.GradientCenterX, 20);
  EXPECT_EQ(canvas.GradientCenterY, 30);
  EXPECT_TRUE(canvas.Hollow);
  EXPECT_TRUE(panels.radiobutton2->isChecked());
  EXPECT_TRUE(edited.Bitmap->Hollow);
  EXPECT_EQ(edited.Bitmap->GradientStyle, 8);
  EXPECT_TRUE(edited.Bitmap->GradientFill);
  EXPECT_FALSE(other.Bitmap->Hollow);
}

// Gradients switched on in the Fill tool's Style window, then the Line tool with a colour
// picked from the colour bar: the line is drawn in the colour the bar shows, each time a new
// one is picked, as it was before the gradient was on.
TEST(StyleWindows, AfterAGradientFillTheLineIsDrawnInThePickedColour) {
  StyleWindow w;
  TStyleWindows& windows = InstallStyleWindows(*w.form, *w.commands);
  TChildForm* child = w.commands->NewFile("lines", 24, 24, 4, 0);
  ASSERT_NE(child, nullptr);
  // A menu opened by a tool button would wait for a choice; this stub returns at once.
  w.form->ToolBox->RunMenu = [](QMenu&, QPoint) {};
  child->doc.Canvas.Clear(0xFFFFFFFFu);
  child->doc.StoreCurrentImage();
  auto choose = [&](const char* tool) {
    QToolButton* b = w.form->ToolBoxButtons[tool];
    b->setProperty("Tag", 0);
    ClickToolButton(b);
  };
  // Draws from x 2 to x 20 on row y and returns the colour at x 10, inside the stroke, with alpha
  // masked off. Callers use rows 4, 10 and 16, so an earlier line can't satisfy a later check.
  auto line = [&](int y) {
    child->PaintBox1MouseDown(Qt::LeftButton, 0, 2, y);
    child->PaintBox1MouseMove(0, 20, y);
    child->PaintBox1MouseUp(Qt::LeftButton, 0, 20, y);
    QApplication::processEvents();
    return child->doc.Canvas.Pixel(10, y) & 0x00FFFFFFu;
  };
  child->SetMagnification(1);
  constexpr int kGreen = 9, kYellow = 15;  // the colour bar's quick colours
  choose("LineTool");
  w.form->ColorBar->NeoBtn8MouseUp(kGreen, Qt::LeftButton);
  EXPECT_EQ(line(4), 0x00FF00u);

  choose("filltool");
  windows.ShowFillStyle = [](TFillPalette& f) {
    f.CheckBox1->setChecked(true);
    return 1;
  };
  w.form->OptionPanels->FillPatternButton->click();
  ASSERT_TRUE(child->doc.Canvas.GradientFill);

  choose("LineTool");
  w.form->ColorBar->NeoBtn8MouseUp(kYellow, Qt::LeftButton);
  // Tells picking from drawing: if this holds and the next check fails, the colour was picked but
  // not used for the line.
  ASSERT_EQ(child->PrimaryColor & 0x00FFFFFFu, 0xFFFF00u);
  EXPECT_EQ(line(10), 0xFFFF00u);
  w.form->ColorBar->NeoBtn8MouseUp(kGreen, Qt::LeftButton);
  EXPECT_EQ(line(16), 0x00FF00u);
}
