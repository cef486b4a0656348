// The clip-art tool on real document windows: the library window (a fake) run from the tool
// box's arrow, a floating region turned into the stamp, and the clip-art panel reaching the
// active document's stamp.

#include "commands/clipart_commands.h"

// Ahead of Qt's headers, whose "slots" keyword is a member's name there.
// clang-format off
#include "formats/icon_library.h"
// clang-format on

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "common/merge_image_form.h"
#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "editor/tools/floating_layer.h"
#include "formats/clipart_file.h"
#include "paint/bitmap_layer.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/clipart_controls.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The clip-art library window: puts pictures of the given widths into the clip-art list and
// answers with the scripted result.
struct FakeLibrary : FakeMainWindow {
  std::vector<int> results;
  std::vector<int> widths{12, 9};
  std::vector<bool> skipDuringWindow;
  TChildForm* active = nullptr;
  TClipartList* list = nullptr;
  int ShowClipartLibrary(QWidget*) override {
    skipDuringWindow.push_back(active && active->SkipFocusSync);
    const int r = results.front();
    results.erase(results.begin());
    if (r == 1 || r == 3) {
      list->clear();
      for (int w : widths) list->push_back({TBitmap32(w, w), 0});
    }
    return r;
  }
};

class ClipartTool : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    form->BrushTipFile = dir.File("brush.bmp");
    form->ClipArtDir = dir.File("clip");
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    for (const char* name : {"a", "b", "c"}) {
      commands->NewFile(name, 16, 16, 4, 0);
      QApplication::processEvents();
    }
    for (QMdiSubWindow* sub : form->MDIArea()->subWindowList())
      docs.push_back(qobject_cast<TChildForm*>(sub->widget()));
    active = commands->ActiveChild();
  }
  void TearDown() override {
    for (TChildForm* d : docs) d->doc.Modified = false;
    form->MDIArea()->closeAllSubWindows();
    QApplication::processEvents();
    delete form;
    QApplication::processEvents();
  }
  void ClickArrow() {
    QToolButton* b = form->ToolBox->Arrow("SpeedButton14");
    b->setEnabled(true);
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
  }

  TempDir dir;
  ScriptedMessages messages;
  TMainForm* form = nullptr;
  TDocumentCommands* commands = nullptr;
  std::vector<TChildForm*> docs;
  TChildForm* active = nullptr;
};

TEST_F(ClipartTool, TheLibraryWindowsChoiceBecomesTheStampOfTheActiveDocument) {
  FakeLibrary library;
  library.active = active;
  library.list = &form->Bitmap32List2;
  library.results = {2, 1, 3};
  active->CustomStamp = true;
  form->StampImageIndex = 4;
  form->UseTablet = true;
  form->OptionPanels->trackbar5->setValue(0);

  // The brush preview under the pointer goes before the library window opens.
  form->ShowShadow = true;
  form->ToolBoxButtons["DrawingTool"]->setChecked(true);
  active->PaintBox1MouseMove(0, 5, 5);
  ASSERT_TRUE(active->BrushCursorShown());
  ClickArrow();  // cancelled: the stamp stays as it was
  EXPECT_FALSE(active->BrushCursorShown());
  EXPECT_EQ(form->StampImageIndex, 4);
  EXPECT_TRUE(active->CustomStamp);
  EXPECT_TRUE(active->StampLayer.Empty());
  EXPECT_EQ(form->OptionPanels->trackbar5->value(), 255);  // the pen starts from full intensity

  ClickArrow();  // OK
  EXPECT_EQ(form->StampImageIndex, 0);
  EXPECT_EQ(active->StampLayer.Width(), 12);
  EXPECT_TRUE(active->StampLayerShown);
  EXPECT_FALSE(active->CustomStamp);
  EXPECT_EQ(form->ClipartControls->StampLayer.Width(), 12);
  for (TChildForm* d : docs) {
    EXPECT_EQ(d->CurrentTool, 13) << d->Caption().toStdString();
    EXPECT_FALSE(d->SkipFocusSync);
    if (d != active) {
      EXPECT_TRUE(d->StampLayer.Empty());
    }
  }

  library.widths = {7};
  active->CustomStamp = true;
  ClickArrow();  // Edit: the same, the library itself is opened by the window's owner
  EXPECT_EQ(active->StampLayer.Width(), 7);
  EXPECT_FALSE(active->CustomStamp);
  EXPECT_EQ(library.skipDuringWindow, (std::vector<bool>{true, true, true}));
}

TEST_F(ClipartTool, AFloatingRegionBecomesTheStamp) {
  EXPECT_FALSE(SpeedButton15Click(*form, *commands));  // no floating region

  active->doc.Canvas.Clear(0xFFFFFFFF);
  active->PushUndo();
  // A region floating at twice its size.
  TBitmapLayer& region = NewFloatLayer(*active, *active, TFloatRect{2, 2, 10, 10}, 4, 4);
  region.Bitmap->Clear(0xFFFF0000);
  form->listbox1->addItem("x.bmp");
  form->listbox1->setCurrentIndex(0);
  form->OptionPanels->trackbar5->setValue(255);

  active->Tip() = TBitmap32(3, 3);  // a tip no brush of the tool box makes
  ASSERT_TRUE(SpeedButton15Click(*form, *commands));
  // The current brush is the tip again.
  TChildForm* other = docs[0] == active ? docs[1] : docs[0];
  other->RebuildBrush();
  ASSERT_EQ(active->Tip().Width(), other->Tip().Width());
  EXPECT_TRUE(std::equal(active->Tip().Bits(), active->Tip().Bits() + active->Tip().Width() * active->Tip().Height(),
                         other->Tip().Bits()));
  EXPECT_EQ(active->doc.Canvas.Pixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(active->doc.Canvas.Pixel(9, 9), 0xFFFF0000u);
  EXPECT_EQ(active->doc.Canvas.Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(active->doc.Canvas.Pixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(active->Stamp().Width(), 8);
  EXPECT_EQ(active->StampLayer.Width(), 8);
  EXPECT_TRUE(active->CustomStamp);
  EXPECT_EQ(active->CurrentTool, 13);
  EXPECT_EQ(active->FloatLayer, nullptr);
  EXPECT_EQ(form->listbox1->currentIndex(), -1);
  EXPECT_EQ(form->ClipartControls->StampLayer.Width(), 8);
  EXPECT_TRUE(form->ToolBox->Button("StampTool")->isChecked());
  // Placing the region can be undone.
  active->Undo();
  EXPECT_EQ(active->doc.Canvas.Pixel(2, 2), 0xFFFFFFFFu);
}

TEST_F(ClipartTool, ThePanelSavesAndLoadsTheActiveDocumentsStamp) {
  active->Stamp() = TBitmap32(5, 3);
  active->Stamp().Clear(0x80112233);
  messages.Answer(mrYes);
  form->ClipartControls->MFSpeedButton1Click();
  ASSERT_EQ(form->listbox1->currentIndex(), form->listbox1->count() - 1);
  const std::string file = form->listbox1->currentText().toStdString();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(active->InFocusSync);

  active->Stamp() = TBitmap32();
  active->CustomStamp = false;
  form->ClipartControls->listbox1Click();
  EXPECT_EQ(active->Stamp().Width(), 5);
  EXPECT_EQ(active->Stamp().Pixel(4, 2), 0x80112233u);
  EXPECT_EQ(active->StampLayer.Width(), 5);
  EXPECT_TRUE(active->CustomStamp);
}

// A clip-art library of one red 8 x 8 icon, named in the settings while it lives.
struct RedClipartLibrary {
  RedClipartLibrary() {
    fixtures::BmpImage icon(8, 8, 24);
    icon.pixels.assign(64, 0x00FF0000u);  // red, every pixel opaque
    icon.andBits.assign(64, 0);
    LibraryImage image;
    image.data = icon.Bytes();
    image.width = image.height = 8;
    image.colors = 257;
    image.bitCount = 24;
    WriteBytes(dir.File("clip.icl"), BuildDocumentLibrary({image}));
    RegIniFile(kCompanyKey).WriteString("Tessarine7", "LibraryFile", dir.File("clip.icl"));
  }
  ~RedClipartLibrary() { RegIniFile(kCompanyKey).DeleteKey("Tessarine7", "LibraryFile"); }
  TempDir dir;
};

// A fresh session stamps with the first icon of the clip-art library at once: the document
// window's preview (the picture the next dab lays) starts as the main window's current clip
// art, without the library window ever being opened.
TEST(ClipartFreshSession, TheFirstClickStampsTheLibrarysFirstIcon) {
  RedClipartLibrary library;

  ScriptedMessages messages;
  auto form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
  form->DontSaveSettings = true;
  TDocumentCommands& commands = InstallDocumentCommands(*form);
  form->resize(1000, 760);
  form->show();
  ASSERT_EQ(form->Bitmap32List2.size(), 1u);
  // The tool box's preview shows it too.
  EXPECT_EQ(form->ClipartControls->StampLayer.Width(), 8);
  commands.NewFile("fresh", 32, 32, 4, 0);
  QApplication::processEvents();
  TChildForm* child = commands.ActiveChild();
  ASSERT_NE(child, nullptr);
  child->doc.Canvas.Clear(0xFFFFFFFFu);
  child->doc.StoreCurrentImage();
  form->ToolBox->OpenClipartLibrary = [] {};  // the window a press on the arrow opens stays shut
  QToolButton* stampTool = form->ToolBoxButtons["StampTool"];
  const QPointF on(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, on, stampTool->mapToGlobal(on), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, on, stampTool->mapToGlobal(on), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(stampTool, &press);
  QApplication::sendEvent(stampTool, &release);
  QApplication::processEvents();
  ASSERT_EQ(child->CurrentTool, 13);

  child->SetMagnification(4);
  const int x = 16 * 4 + 2 - child->ImgView321->ScrollX(), y = 16 * 4 + 2 - child->ImgView321->ScrollY();
  child->PaintBox1MouseDown(Qt::LeftButton, 0, x, y);
  child->PaintBox1MouseUp(Qt::LeftButton, 0, x, y);
  // The 8 x 8 picture centred on (16, 16).
  for (int i : {12, 16, 19}) EXPECT_EQ(child->doc.Canvas.Pixel(i, i), 0xFFFF0000u) << i;
  for (int i : {11, 20}) EXPECT_EQ(child->doc.Canvas.Pixel(i, i), 0xFFFFFFFFu) << i;
  child->doc.Modified = false;
  form->MDIArea()->closeAllSubWindows();
  QApplication::processEvents();
}

// Before the library window was ever confirmed, the picture the panel shows follows the
// pointer over the canvas, and "Save Clipart to Clipart list" keeps it as a clip-art file.
TEST(ClipartFreshSession, ThePanelsPictureIsPreviewedAndCanBeAdded) {
  RedClipartLibrary library;
  ScriptedMessages messages;
  auto form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
  form->DontSaveSettings = true;
  form->ClipArtDir = library.dir.File("clipart");
  TDocumentCommands& commands = InstallDocumentCommands(*form);
  form->resize(1000, 760);
  form->show();
  TChildForm* child = commands.NewFile("fresh", 32, 32, 4, 0);
  QApplication::processEvents();
  ASSERT_EQ(commands.ActiveChild(), child);
  form->ToolBox->OpenClipartLibrary = [] {};
  QTest::mouseClick(form->ToolBoxButtons["StampTool"], Qt::LeftButton);
  ASSERT_EQ(child->CurrentTool, 13);
  child->SetMagnification(4);
  // The pointer moves over the canvas with no button down.
  QWidget* canvas = child->ImgView321->viewport();
  const QPointF over(10 * 4 + 2, 12 * 4 + 2);
  QMouseEvent move(QEvent::MouseMove, over, canvas->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  QApplication::processEvents();
  ASSERT_TRUE(child->StampPreviewAt().has_value());
  EXPECT_EQ(child->StampLayer.Width(), 8);

  messages.Answer(mrYes);
  QTest::mouseClick(form->ClipartControls->MFSpeedButton1, Qt::LeftButton);
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
  ASSERT_EQ(form->listbox1->count(), 1);
  // The file holds the picture's colours on the left and its alpha as grey on the right.
  const std::string saved = form->listbox1->itemText(0).toStdString();
  EXPECT_EQ(fs::path(saved).parent_path(), fs::path(form->ClipArtDir));
  std::string info;
  ASSERT_EQ(RunCommand(QuotedCommand("identify", {"-format", "%w %h %[pixel:p{2,2}] %[pixel:p{10,2}]", saved}), &info),
            0);
  EXPECT_EQ(info, "16 8 srgb(255,0,0) srgb(255,255,255)") << info;
  child->doc.Modified = false;
  form->MDIArea()->closeAllSubWindows();
  QApplication::processEvents();
}

// "Image Attributes" opens with the settings as they are: OK without a change changes nothing,
// emboss ticked there lights the picture the brush paints with, and emboss unticked again
// paints the picture as it is.
TEST(ImageAttributes, TheFormOpensWithTheCurrentSettingsAndEmbossComesAndGoes) {
  TempDir dir;
  TBitmap32 red(16, 16);
  red.Clear(0xFFFF0000u);
  red.SaveBmpFile(dir.File("red.bmp"));
  ScriptedMessages messages;
  auto form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
  form->DontSaveSettings = true;
  form->BrushTipFile = dir.File("brush.bmp");
  TDocumentCommands& commands = InstallDocumentCommands(*form);
  form->resize(1000, 760);
  form->show();
  TChildForm* child = commands.NewFile("picture", 16, 16, 4, 0);
  QApplication::processEvents();
  form->Edit7->setText("3");
  form->edit2->setEditText(QString::fromStdString(dir.File("red.bmp")));
  form->ToolBox->RunMenu = [](QMenu& menu, QPoint) {
    for (QAction* a : menu.actions())
      if (a->objectName() == "PaintwithImage1") a->trigger();
  };
  QTest::mouseClick(form->ToolBox->Arrow("SpeedButton7"), Qt::LeftButton);
  ASSERT_EQ(form->ToolBoxButtons["DrawingTool"]->property("Tag").toInt(), 4);
  child->SetMagnification(8);
  // One dab at (8, 8) on a white canvas; the colour it left there.
  auto paint = [&] {
    child->doc.Canvas.Clear(0xFFFFFFFFu);
    QWidget* canvas = child->ImgView321->viewport();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(8 * 8 + 4, 8 * 8 + 4));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(8 * 8 + 4, 8 * 8 + 4));
    QApplication::processEvents();
    return child->doc.Canvas.Pixel(8, 8);
  };
  // Opens "Image Attributes" with its button, notes whether emboss was ticked, sets it and OKs.
  auto attributes = [&](std::optional<bool> emboss) {
    bool shownTicked = false;
    QTimer::singleShot(0, [&] {
      auto* f = qobject_cast<TmergeImageForm*>(QApplication::activeModalWidget());
      ASSERT_NE(f, nullptr);
      shownTicked = f->CheckBox1->isChecked();
      if (emboss && *emboss != f->CheckBox1->isChecked()) QTest::mouseClick(f->CheckBox1, Qt::LeftButton);
      QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(form->OptionPanels->ImageAdvBtn, Qt::LeftButton);
    QApplication::processEvents();
    return shownTicked;
  };
  EXPECT_EQ(paint(), 0xFFFF0000u);
  EXPECT_FALSE(attributes(std::nullopt));
  EXPECT_EQ(paint(), 0xFFFF0000u) << "OK without a change changed the strokes";
  EXPECT_FALSE(attributes(true));
  EXPECT_NE(paint(), 0xFFFF0000u) << "emboss did not reach the strokes";
  EXPECT_TRUE(attributes(false));
  EXPECT_EQ(paint(), 0xFFFF0000u) << "the strokes stayed embossed";
  EXPECT_FALSE(attributes(std::nullopt));
  child->doc.Modified = false;
  form->MDIArea()->closeAllSubWindows();
  QApplication::processEvents();
}

}  // namespace
