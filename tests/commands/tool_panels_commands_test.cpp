// The option panels and the colour bar working on real document windows through the main
// window's tool state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QToolButton>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "common/mf_button.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "shell/brush_controls.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "tests/support/test_support.h"
#include "tests/commands/tool_button_click.h"

namespace {

class ToolPanelsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    commands = &InstallDocumentCommands(*form);
    form->show();
    for (auto [name, depth] : {std::pair{"true colour", 4}, std::pair{"two colours", 0}, std::pair{"palette", 2}}) {
      auto* child = dynamic_cast<TChildForm*>(form->NewFile(name, 16, 16, depth, 0));
      ASSERT_NE(child, nullptr);
      children.push_back(child);
    }
    QApplication::processEvents();
  }
  void TearDown() override {
    for (TChildForm* c : children) c->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }
  void Activate(TChildForm* child) {
    form->MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    QApplication::processEvents();
  }
  static void Click(QToolButton* b) { ClickToolButton(b); }
  ScriptedMessages messages;
  TMainForm* form = nullptr;
  TDocumentCommands* commands = nullptr;
  std::vector<TChildForm*> children;
};

TEST_F(ToolPanelsCommandsTest, PanelsFollowTheToolInEveryDocument) {
  form->ToolBoxButtons["RectangleTool"]->setProperty("Tag", 1);
  Click(form->ToolBoxButtons["RectangleTool"]);
  TOptionPanels& panels = *form->OptionPanels;
  EXPECT_EQ(panels.ShownPanels(), (std::vector<std::string>{"TransPanel", "RRPanel", "Shadowpanel"}));
  for (TChildForm* c : children) EXPECT_EQ(c->CurrentTool, int(RectangleTool));

  form->ToolBoxButtons["EraseTool"]->setProperty("Tag", 2);
  Click(form->ToolBoxButtons["EraseTool"]);
  EXPECT_FALSE(panels.Channelpanel->isHidden());
  // The channel source goes to the active document.
  TChildForm* active = children.back();
  Activate(active);
  active->doc.Canvas.Clear(0xFF102030u);
  panels.Tool = EraseTool;
  panels.Tag = 2;
  panels.ComboBox3->setCurrentIndex(0);
  panels.ComboBox3Change();
  EXPECT_EQ(active->Source().Width(), 16);
}

TEST_F(ToolPanelsCommandsTest, ATwoColourDocumentTakesBlackAndWhiteOnActivation) {
  TChildForm* two = children[1];
  Activate(children[2]);
  two->PrimaryColor = 0xFF123456u;
  two->SecondaryColor = 0xFF654321u;
  Activate(two);
  EXPECT_EQ(two->PrimaryColor, 0xFF000000u);
  EXPECT_EQ(two->SecondaryColor, 0xFFFFFFFFu);
  TColorBar& bar = *form->ColorBar;
  EXPECT_TRUE(bar.PaintBox2->isHidden());
  EXPECT_TRUE(bar.Image1->isHidden());
  EXPECT_TRUE(bar.NeoBtn("NeoBtn2")->isHidden());

  // A quick colour goes to the active document only.
  Activate(children[2]);
  EXPECT_FALSE(bar.PaintBox2->isHidden());
  bar.NeoBtn8MouseUp(5, Qt::LeftButton);
  EXPECT_EQ(children[2]->PrimaryColor, bar.QuickColorShown(5));
  EXPECT_EQ(two->PrimaryColor, 0xFF000000u);
}

TEST_F(ToolPanelsCommandsTest, TheMaskComesBackOnTheActiveImage) {
  TChildForm* child = children[0];
  Activate(child);
  child->doc.Canvas.Clear(0x00FFFFFFu);
  child->doc.Canvas.SetPixel(3, 4, 0xFF00FF00u);
  form->OptionPanels->Maskclick();
  child->doc.Canvas.Clear(0xFF0000FFu);
  form->OptionPanels->SpeedButton22Click();
  EXPECT_EQ(child->doc.Canvas.Pixel(3, 4), 0xFF0000FFu);
  EXPECT_EQ(child->doc.Canvas.Pixel(0, 0) >> 24, 0u);
  // The image itself holds the restored mask, not only the canvas.
  EXPECT_EQ(child->doc.Images.Head()->Image.Pixel(0, 0) >> 24, 0u);
}

TEST_F(ToolPanelsCommandsTest, BrushSizeZeroMakesTheSmallestTip) {
  Activate(children[0]);
  form->OptionPanels->Edit7->setText("0");
  form->BrushControls->Edit7Change();
  EXPECT_EQ(form->LineWidth, 0);
  EXPECT_EQ(Host().Tools().LineWidth, 0);
  EXPECT_EQ(children[0]->Tip().Width(), 1);
  form->OptionPanels->Edit7->setText("450");
  form->BrushControls->Edit7Change();
  EXPECT_EQ(Host().Tools().LineWidth, 300);
}

// The pen band with the width control comes with the first document, whatever made it, and
// a width chosen there paints that wide.
// A new window starts with the paint brush and hands it to the tool box: the option row shows
// the brush's options, the very row choosing the brush by hand shows, whatever tool was down.
TEST_F(ToolPanelsCommandsTest, ANewWindowsToolBringsItsOwnOptions) {
  commands->AskNewImage = [](const std::string&, int& w, int& h, int& depth) {
    w = h = 32;
    depth = 2;
    return true;
  };
  // A press on a tool opens neither its variant menu nor the clip-art library.
  form->ToolBox->RunMenu = [](QMenu&, QPoint) {};
  form->ToolBox->OpenClipartLibrary = [] {};
  TOptionPanels& panels = *form->OptionPanels;
  struct Case {
    const char* tool;
    int tag;
  };
  for (const Case& c : {Case{"CloneTool", 0}, Case{"filltool", 0}, Case{"EraseTool", 2}, Case{"StampTool", 0},
                        Case{"RectangleTool", 1}}) {
    form->ToolBoxButtons[c.tool]->setProperty("Tag", c.tag);
    Click(form->ToolBoxButtons[c.tool]);
    const std::vector<std::string> before = panels.ShownPanels();
    form->RunCommand("NewIcon1");
    QApplication::processEvents();
    TChildForm* fresh = commands->ActiveChild();
    ASSERT_NE(fresh, nullptr) << c.tool;
    children.push_back(fresh);
    ASSERT_TRUE(form->ToolBoxButtons["DrawingTool"]->isChecked()) << c.tool;
    EXPECT_EQ(panels.Tool, int(DrawingTool)) << c.tool;
    const std::vector<std::string> shown = panels.ShownPanels();
    EXPECT_NE(shown, before) << c.tool;
    Click(form->ToolBoxButtons["DrawingTool"]);
    EXPECT_EQ(shown, panels.ShownPanels()) << c.tool;
  }
}

TEST(ToolPanelsWithDocuments, TheWidthControlShowsOnceADocumentIsOpenAndPaintsThatWide) {
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->resize(1000, 700);
  form->show();
  QApplication::processEvents();
  QLineEdit* width = form->OptionPanels->Edit7;
  EXPECT_FALSE(width->isVisible()) << "no document yet";

  auto* child = dynamic_cast<TChildForm*>(form->NewFile("doc", 64, 64, 4, 0));
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  // Another tool, then the brush's normal variant, as the user picks them.
  form->ToolBoxButtons["RectangleTool"]->setProperty("Tag", 0);
  ClickToolButton(form->ToolBoxButtons["RectangleTool"]);
  form->ToolBoxButtons["DrawingTool"]->setProperty("Tag", 0);
  ClickToolButton(form->ToolBoxButtons["DrawingTool"]);
  ASSERT_EQ(child->CurrentTool, int(DrawingTool));
  EXPECT_TRUE(width->isVisible());
  EXPECT_TRUE(form->OptionPanels->PenPanel->isVisible());

  width->setFocus();
  width->selectAll();
  for (const char* key : {"1", "0"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (key[0] - '0'), Qt::NoModifier, key);
    QApplication::sendEvent(width, &press);
  }
  EXPECT_EQ(Host().Tools().LineWidth, 10);

  // A white canvas and a black stroke across it, left to right through the middle.
  child->doc.Canvas.Clear(0xFFFFFFFFu);
  child->PrimaryColor = 0xFF000000u;
  child->SetMagnification(4);
  auto view = [](int image) { return image * 4 + 2; };
  child->PaintBox1MouseDown(Qt::LeftButton, 0, view(8), view(32));
  for (int x = 12; x <= 56; x += 4) child->PaintBox1MouseMove(Qt::NoModifier, view(x), view(32));
  child->PaintBox1MouseUp(Qt::LeftButton, 0, view(56), view(32));
  for (int x : {24, 32, 40}) {
    int painted = 0;
    for (int y = 0; y < 64; ++y) painted += (child->doc.Canvas.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GE(painted, 8) << "column " << x;
    EXPECT_LE(painted, 12) << "column " << x;
  }

  // The last document closing takes the band away again.
  child->doc.Modified = false;
  for (QMdiSubWindow* sub : form->MDIArea()->subWindowList()) sub->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_EQ(form->MDIChildCount(), 0);
  EXPECT_FALSE(width->isVisible());
  delete form;
  QApplication::processEvents();
}

}  // namespace
