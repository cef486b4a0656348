// The option panels and the colour bar working on real document windows through the main
// window's tool state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QToolButton>

#include "commands/main_form_commands.h"
#include "common/mf_button.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "shell/brush_controls.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "tests/support/test_support.h"

namespace {

class ToolPanelsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    InstallDocumentCommands(*form);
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
  // A press and release on a tool button, as the tool box takes them.
  static void Click(QToolButton* b) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
    QApplication::processEvents();
  }
  ScriptedMessages messages;
  TMainForm* form = nullptr;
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

}  // namespace
