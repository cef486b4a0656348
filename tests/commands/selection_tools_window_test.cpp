// The selection, text and 3D object tools on a document of the main window: the real option
// controls reach what the tools make, and the two menus of the pointer tool's layers.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <string>

#include "browse/skin_font_dialog.h"
#include "commands/main_form_commands.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "editor/tools/scissor_tool.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "tests/support/test_support.h"
#include "tests/commands/tool_button_click.h"

namespace {

// Each test gets a fresh main window holding a white document, kSide pixels square, and drives it
// as a user would: a tool button is clicked, mouse handlers are called with a stroke, and options
// or menu actions follow. The tests then read what the tools leave on the document window, namely
// its Selection, its FloatLayer, the stamp or the canvas. Options have to be set before the stroke
// or tool change meant to use them, and changing to another tool puts a floating area down.
constexpr int kSide = 40;

class SelectionToolsMainWindow : public ::testing::Test {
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
    child->SetMagnification(1);
    // Replaced by a function that does nothing, so a tool box menu cannot hold the test waiting
    // for a choice.
    form->ToolBox->RunMenu = [](QMenu&, QPoint) {};
    child->doc.Canvas.Clear(0xFFFFFFFF);
    child->doc.StoreCurrentImage();
    // Known starting values for full intensity, colour similarity 0 and home position off; the
    // similarity and text checks move away from these.
    form->OptionPanels->trackbar5->setValue(255);
    form->OptionPanels->TrackBar3->setValue(0);
    form->OptionPanels->SRCheckBox3->SetChecked(false);
  }
  void TearDown() override {
    // Cleared first so that the window goes away without unsaved changes in the document.
    child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }
  // The button's Tag carries the tool's variant, such as svRectangle, so it is set before the
  // click.
  void Choose(const char* tool, int tag) {
    QToolButton* b = form->ToolBoxButtons[tool];
    b->setProperty("Tag", tag);
    ClickToolButton(b);
  }
  // Press at the first point, a move to each later one, release at the last. A single point gives
  // a click without moves; the list must not be empty. Points are view coordinates, which equal
  // image pixels only at magnification 1.
  void Stroke(std::initializer_list<std::pair<int, int>> points) {
    auto it = points.begin();
    child->PaintBox1MouseDown(Qt::LeftButton, 0, it->first, it->second);
    for (++it; it != points.end(); ++it) child->PaintBox1MouseMove(0, it->first, it->second);
    auto last = *(points.end() - 1);
    child->PaintBox1MouseUp(Qt::LeftButton, 0, last.first, last.second);
    QApplication::processEvents();
  }
  // The right and bottom edges are exclusive: Fill(5, 5, 15, 13, c) colours 10 by 8 pixels.
  void Fill(int x1, int y1, int x2, int y2, TColor32 c) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) child->doc.Canvas.SetPixel(x, y, c);
    child->doc.StoreCurrentImage();
  }
  QMenu* Menu(const char* name) const { return form->findChild<QMenu*>(name); }

  TMainForm* form = nullptr;
  TChildForm* child = nullptr;
};

}  // namespace

TEST_F(SelectionToolsMainWindow, TheFloatingLayersMenuAndTheSelectionsMenu) {
  QMenu* floating = Menu("PopupMenu2");
  QMenu* selection = Menu("PopupMenu3");
  ASSERT_NE(floating, nullptr);
  ASSERT_NE(selection, nullptr);
  QStringList items;
  // A disabled item gets a suffix, so the comparison below also fails when an item is present but
  // switched off.
  for (QAction* a : floating->actions()) items << a->text() + (a->isEnabled() ? "" : " (off)");
  EXPECT_EQ(items, (QStringList{"Place Region", "Replicate Region", "Crop Region", "Make Region a Brush",
                                "Scale to Fit Icon"}));
  items.clear();
  for (QAction* a : selection->actions()) items << (a->isSeparator() ? QString("-") : a->text());
  EXPECT_EQ(items, (QStringList{"Cut", "Copy", "Delete", "Select All", "-", "Add Point", "Delete Point"}));

  // The point items show for a region selection only.
  QAction* addPoint = selection->findChild<QAction*>("AddPoint1");
  for (int variant : {svRegion, svRectangle}) {
    Choose("SelectorTool", variant);
    Stroke({{4, 4}, {20, 4}, {20, 20}});
    ASSERT_NE(child->Selection, nullptr);
    // The handler is called directly with the right button and must return with the menu still
    // open, since its visibility is read next.
    child->SelectionMouseUp(*child->Selection, mbRight, 0, 0, 0);
    EXPECT_TRUE(selection->isVisible());
    EXPECT_EQ(addPoint->isVisible(), variant == svRegion) << variant;
    // Index 4 is the separator before the point items; it has to disappear with them.
    EXPECT_EQ(selection->actions()[4]->isVisible(), variant == svRegion);
    // Hidden again so that the next variant cannot pass on a menu left open by this one.
    selection->hide();
  }
  // A right release on the floating layer opens its menu.
  Fill(5, 5, 15, 15, 0xFF00FF00);
  Choose("SelectorTool", svByFilling);
  Stroke({{8, 8}});
  ASSERT_NE(child->FloatLayer, nullptr);
  child->LayerMouseUp(*child->FloatLayer, mbRight, 0, 0, 0);
  EXPECT_TRUE(floating->isVisible());
  floating->hide();
}

TEST_F(SelectionToolsMainWindow, MakeRegionABrushTurnsTheFloatingAreaIntoTheStamp) {
  Fill(5, 5, 15, 13, 0xFF00FF00);
  Choose("SelectorTool", svByFilling);
  Stroke({{8, 8}});
  ASSERT_NE(child->FloatLayer, nullptr);
  // Triggering the action consumes the floating layer: its 10 by 8 area becomes the custom stamp
  // and the stamp tool takes over.
  Menu("PopupMenu2")->findChild<QAction*>("MakeRegionaBrush1")->trigger();
  EXPECT_EQ(child->FloatLayer, nullptr);
  EXPECT_TRUE(child->CustomStamp);
  EXPECT_EQ(child->Stamp().Width(), 10);
  EXPECT_EQ(child->Stamp().Height(), 8);
  EXPECT_EQ(child->CurrentTool, StampTool);
  EXPECT_TRUE(form->ToolBox->Button("StampTool")->isChecked());
}

TEST_F(SelectionToolsMainWindow, ColorSimilarityHomePositionIntensityAndHollowReachTheResult) {
  // "Color Similarity:" widens the lifted area to the close colour beside it.
  Fill(5, 5, 15, 15, 0xFFFF0000);
  // This strip differs from the block only in red, 0xF0 against 0xFF. Similarity 0 stops the area
  // at x = 15, while 10 takes the strip in up to x = 20.
  Fill(15, 5, 20, 15, 0xFFF00000);
  for (auto [similarity, right] : {std::pair{0, 15.0f}, {10, 20.0f}}) {
    form->OptionPanels->TrackBar3->setValue(similarity);
    Choose("SelectorTool", svByFilling);
    Stroke({{8, 8}});
    ASSERT_NE(child->FloatLayer, nullptr);
    EXPECT_EQ(child->FloatLayer->Location().Right, right) << similarity;
    Choose("SelectorTool", svRectangle);  // merged back where it was
    EXPECT_EQ(child->FloatLayer, nullptr);
  }
  // "Use Home Position" anchors the selection at the image's corner.
  form->OptionPanels->SRCheckBox3->SetChecked(true);
  // The rectangle variant is still chosen from the loop's last step, so this drag makes a
  // selection; its first point is (0, 0) although the press was at (8, 8).
  Stroke({{8, 8}, {12, 12}});
  ASSERT_NE(child->Selection, nullptr);
  EXPECT_EQ(child->Selection->Points[0], (TPoint{0, 0}));
  form->OptionPanels->SRCheckBox3->SetChecked(false);

  // Typed text: hollow leaves no box of the second colour; "Intensity:" blends it in.
  Choose("TextTool", 0);
  Stroke({{2, 20}});
  ASSERT_NE(child->FloatLayer, nullptr);
  child->FormKeyPress('W', "W");
  // Copied by value, because the hollow switch changes the layer's picture and both versions are
  // compared.
  const TBitmap32 solid = *child->FloatLayer->Bitmap;
  form->OptionPanels->radiobutton2->click();
  QApplication::processEvents();
  const TBitmap32 hollow = *child->FloatLayer->Bitmap;
  EXPECT_FALSE(solid.EqualsBitmap(&hollow)) << "the hollow switch redraws the text at once";
  EXPECT_EQ(AlphaOf(hollow.Pixel(0, 0)), 0);
  EXPECT_EQ(AlphaOf(solid.Pixel(0, 0)), 255);
  form->OptionPanels->trackbar5->setValue(0);
  // Changing the tool puts the typed text down, now at intensity 0.
  Choose("SelectorTool", svRectangle);
  EXPECT_EQ(child->FloatLayer, nullptr);
  EXPECT_EQ(child->doc.Canvas.Pixel(2, 20), 0xFFFFFFFFu) << "at intensity 0 nothing shows";
  form->OptionPanels->RadioButton1->click();
}

TEST_F(SelectionToolsMainWindow, TheTextToolsArrowIsEnabledForTheFont) {
  QToolButton* arrow = form->ToolBox->Arrow("SpeedButton12");
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->isEnabled());
}

TEST_F(SelectionToolsMainWindow, ScreenshotsOfASelectionWithHandlesAndTextBeingTyped) {
  TempDir temp;
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  // Pictures go to the temporary directory unless the environment variable names another; an empty
  // value counts as unset.
  const QString dir = wanted && *wanted ? QString(wanted) : QString::fromStdString(temp.File("shots"));
  QDir().mkpath(dir);
  child->SetMagnification(4);
  Fill(4, 6, 24, 22, 0xFFE03020);
  Choose("SelectorTool", svByFilling);
  // At magnification 4 the view point (40, 40) is image pixel (10, 10), inside the filled block.
  Stroke({{40, 40}});
  ASSERT_NE(child->FloatLayer, nullptr);
  child->SetLayerViewFields();
  EXPECT_TRUE(child->ImgView321->RenderBuffer(kSide * 4, kSide * 4).save(dir + "/selection_handles.png"));
  Choose("TextTool", 0);
  Stroke({{8, 100}});
  ASSERT_NE(child->FloatLayer, nullptr);
  for (char c : std::string("Tess")) child->FormKeyPress(c, std::string(1, c));
  child->SetLayerViewFields();
  EXPECT_TRUE(child->ImgView321->RenderBuffer(kSide * 4, kSide * 4).save(dir + "/text_typing.png"));
}

TEST_F(SelectionToolsMainWindow, TheFontChosenWithTheTextToolsArrowReachesTheTypedText) {
  Choose("TextTool", 0);
  Stroke({{2, 2}});
  ASSERT_NE(child->FloatLayer, nullptr);
  child->FormKeyPress('W', "W");
  const TFloatRect small = child->FloatLayer->Location();
  // The font dialog answers with a bigger bold serif font.
  bool answered = false;
  // Queued before the click because the dialog holds up ClickToolButton until it is answered; the
  // timer fires from the dialog's own event loop. Capturing the local flag by reference works
  // since the click returns only afterwards.
  QTimer::singleShot(0, [&answered] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<TspFontDlgForm*>(w); dialog && dialog->isVisible()) {
        TFont font;
        font.Name = "DejaVu Serif";
        font.Size = 24;
        font.Style = fsBold;
        dialog->LoadFont(font);
        dialog->accept();
        answered = true;
      }
  });
  ClickToolButton(form->ToolBox->Arrow("SpeedButton12"));
  // Stops here if no visible font dialog was found, as the checks below would then only see the
  // old font.
  ASSERT_TRUE(answered);
  ASSERT_NE(child->FloatLayer, nullptr);
  const TBitmap32& picture = *child->FloatLayer->Bitmap;
  EXPECT_EQ(picture.Font.Name, "DejaVu Serif");
  EXPECT_EQ(picture.Font.Size, 24);
  EXPECT_EQ(picture.Font.Style, fsBold);
  const TFloatRect big = child->FloatLayer->Location();
  EXPECT_GT(big.Bottom - big.Top, small.Bottom - small.Top) << "the text was fitted again at once";
  // The larger text grows from the same left edge, so the refit must not shift the layer sideways.
  EXPECT_EQ(big.Left, small.Left);
}
