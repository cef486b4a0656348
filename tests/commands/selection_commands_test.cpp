// The Edit commands on the selection in the main window: Extract/Place, Replicate, Select All,
// Delete, the spinners, and Cut, Copy and the pastes through a clipboard held in memory.

#include "commands/selection_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>

#include "browse/selector_dialog.h"
#include "browse/skin_picture_dialog.h"
#include "commands/clipboard_access.h"
#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "commands/formats_bridge.h"
#include "commands/main_form_commands.h"
#include "common/bitmap32_qt.h"
#include "common/four_way_spinner.h"
#include "editor/child_form.h"
#include "editor/tools/band_tool.h"
#include "editor/tools/scissor_tool.h"
#include "editor/tools/selection_commands.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "tests/commands/tool_button_click.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Runs the selection commands on a real main window and reads back the canvas, the undo count, the
// clipboard and the state of the document window. A test draws an outline with mouse calls, runs a
// command by its name and checks where the pixels went. An outline is held in Selection, and
// lifted or pasted pixels are held in FloatLayer, so many checks ask which of the two is null. The
// fixture starts with one white 40 x 30 document at magnification 1, where view and image pixels
// are the same. Pending events are processed after the steps, before results are read.
constexpr TColor32 kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

class SelectionCommandsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The memory clipboard goes in before the window is made and is taken out only after the
    // window is deleted, so the window does not touch the desktop's clipboard at any point of its
    // life.
    SetClipboardAccess(&clipboard);
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 700);
    form->show();
    // An empty menu runner keeps a click on a tool button from stopping in a popup that waits for
    // a user; Choose passes the variant through the button's Tag instead.
    form->ToolBox->RunMenu = [](QMenu&, QPoint) {};
    child = NewDocument("doc");
    form->OptionPanels->trackbar5->setValue(255);
    // A grey that occurs nowhere in the white, red and blue test pictures, so a hole can be told
    // from untouched pixels.
    Host().Tools().PaperColor = 0xFF808080u;
  }
  void TearDown() override {
    // A document still marked changed would raise the question about saving when the window goes.
    // Only documents listed in children are covered, so a test that calls NewFile itself has to
    // add its document there.
    for (TChildForm* c : children) c->doc.Modified = false;
    delete form;
    QApplication::processEvents();
    SetClipboardAccess(nullptr);
  }
  // Adds a document but leaves the fixture's child pointing at the first one. The canvas is
  // cleared directly, not by a command, so the new content is stored right afterwards. A test that
  // wants commands to act on the added document calls Activate first.
  TChildForm* NewDocument(const char* name) {
    auto* c = dynamic_cast<TChildForm*>(form->NewFile(name, 40, 30, 4, 0));
    EXPECT_NE(c, nullptr);
    QApplication::processEvents();
    c->SetMagnification(1);
    c->doc.Canvas.Clear(kWhite);
    c->doc.StoreCurrentImage();
    children.push_back(c);
    return c;
  }
  void Activate(TChildForm* c) {
    // The MDI area deals in the subwindows that wrap the documents, so it is the parent widget
    // that gets activated.
    form->MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(c->parentWidget()));
    QApplication::processEvents();
  }
  void Choose(const char* tool, int tag) {
    QToolButton* b = form->ToolBoxButtons[tool];
    // The variant has to be on the button before the click, so that the click selects the tool
    // together with that variant.
    b->setProperty("Tag", tag);
    ClickToolButton(b);
  }
  // A selection dragged with the Scissor tool from (x1, y1) to (x2, y2) inclusive.
  void Select(int variant, int x1, int y1, int x2, int y2, TChildForm* c = nullptr) {
    // With no document given, the fixture's own is used. Both corners belong to the selection: 2,
    // 2 to 11, 7 at magnification 1 gives 10 x 6 pixels.
    c = c ? c : child;
    Choose("SelectorTool", variant);
    c->PaintBox1MouseDown(Qt::LeftButton, 0, x1, y1);
    c->PaintBox1MouseMove(0, x2, y2);
    c->PaintBox1MouseUp(Qt::LeftButton, 0, x2, y2);
    QApplication::processEvents();
    ASSERT_NE(c->Selection, nullptr);
  }
  // Unlike in Select, x2 and y2 are left out: filling 0, 0, 10, 10 covers the same pixels as
  // selecting 0, 0, 9, 9.
  void Fill(TChildForm* c, int x1, int y1, int x2, int y2, TColor32 color) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) c->doc.Canvas.SetPixel(x, y, color);
    c->doc.StoreCurrentImage();
  }
  void Run(const char* command) {
    form->RunCommand(command);
    QApplication::processEvents();
  }

  TMemoryClipboard clipboard;
  TMainForm* form = nullptr;
  TDocumentCommands* commands = nullptr;
  TChildForm* child = nullptr;
  std::vector<TChildForm*> children;
};

TEST_F(SelectionCommandsWindow, CopyOfAnEllipseThenPasteIntoAnotherDocument) {
  Fill(child, 0, 0, 40, 30, kBlue);
  Select(svCircle, 5, 5, 24, 14);
  Run("Copy1");
  // The number after the first comma is the shape code, 3 here and 0 for the plain floating
  // picture copied at the end. Then come width and height: 5 to 24 is 20 pixels and 5 to 14 is 10.
  EXPECT_EQ(clipboard.Text().toStdString(), "KELMask30,3,20,10,");
  ASSERT_FALSE(clipboard.Image().isNull());
  EXPECT_EQ(clipboard.Image().size(), QSize(20, 10));
  EXPECT_FALSE(clipboard.Image().hasAlphaChannel()) << "no transparency travels with the picture";
  ASSERT_NE(child->FloatLayer, nullptr) << "the selection floats after a copy";
  EXPECT_EQ(child->Selection, nullptr);
  EXPECT_TRUE(form->ClipboardHasBitmap());

  TChildForm* other = NewDocument("other");
  Activate(other);
  Run("Pasteasnewselection1");
  ASSERT_NE(other->FloatLayer, nullptr);
  const TBitmap32& pasted = *other->FloatLayer->Bitmap;
  EXPECT_EQ(pasted.Width(), 20);
  // The picture on the clipboard has no alpha, so a clear corner shows that the paste restores the
  // ellipse and does not just take over the 20 x 10 rectangle.
  EXPECT_EQ(pasted.Pixel(0, 0) >> 24, 0u) << "the ellipse's corners are clear";
  EXPECT_EQ(pasted.Pixel(10, 5), kBlue);
  EXPECT_EQ(Host().Tools().Tool, PointerTool);
  // Copied again there: a new floating picture carries no shape code.
  Run("Copy1");
  EXPECT_EQ(clipboard.Text().toStdString(), "KELMask30,0,20,10,");
}

TEST_F(SelectionCommandsWindow, CutFillsTheHoleWithExactlyThePaperColour) {
  Host().Tools().PaperColor = kRed;
  Fill(child, 0, 0, 40, 30, kBlue);
  // Counted after Fill and before the drag, so the one step more at the end stands for selecting
  // and cutting together.
  const size_t steps = child->doc.Undo.Size();
  Select(svRectangle, 2, 2, 11, 7);
  Run("Cut1");
  EXPECT_EQ(child->FloatLayer, nullptr) << "the cut pixels live on in the clipboard only";
  EXPECT_EQ(child->doc.Canvas.Pixel(5, 5), kRed);
  // Column 12 is the first one right of the selection, which ends at 11, so blue here shows that
  // the paper stops at the edge.
  EXPECT_EQ(child->doc.Canvas.Pixel(12, 5), kBlue);
  EXPECT_EQ(clipboard.Image().size(), QSize(10, 6));
  EXPECT_EQ(clipboard.Image().pixel(3, 3), QColor(Qt::blue).rgb());
  EXPECT_EQ(child->doc.Undo.Size(), steps + 1);
}

TEST_F(SelectionCommandsWindow, ATextOnlyClipboardPastesNothingButDropsTheSelection) {
  clipboard.SetText("just words");
  Select(svRectangle, 2, 2, 11, 7);
  EXPECT_FALSE(form->ClipboardHasBitmap());
  Run("Pasteasnewselection1");
  EXPECT_EQ(child->Selection, nullptr);
  EXPECT_EQ(child->FloatLayer, nullptr);
}

TEST_F(SelectionCommandsWindow, TransparentPasteKeysTheCornerOrThePaperColour) {
  // All pixels but (2, 2) are white like the corner, so keying the corner colour must leave one
  // red pixel. Keyed pixels become 0 in all four channels, not white with alpha 0.
  TBitmap32 picture(6, 4);
  picture.Clear(kWhite);
  picture.SetPixel(2, 2, kRed);
  clipboard.SetImage(ConstImageOf(picture).copy());
  Run("Pastetrans");
  ASSERT_NE(child->FloatLayer, nullptr);
  EXPECT_EQ(child->FloatLayer->Bitmap->Pixel(0, 0), 0u) << "white, as the corner, became transparent black";
  EXPECT_EQ(child->FloatLayer->Bitmap->Pixel(5, 3), 0u);
  EXPECT_EQ(child->FloatLayer->Bitmap->Pixel(2, 2), kRed);

  // The first paste is dropped so that the layer checked below can only be the second one. The
  // clipboard still holds the same picture, and with red paper as the key the result turns round:
  // the red pixel goes clear and the white corner stays.
  Run("Delete1");
  form->MenuItem("Usepapercolor")->trigger();
  ASSERT_TRUE(form->MenuItem("Usepapercolor")->isChecked());
  Host().Tools().PaperColor = kRed;
  Run("Pastetrans");
  ASSERT_NE(child->FloatLayer, nullptr);
  EXPECT_EQ(child->FloatLayer->Bitmap->Pixel(2, 2), 0u) << "the paper colour is the key now";
  EXPECT_EQ(child->FloatLayer->Bitmap->Pixel(0, 0), kWhite);
}

TEST_F(SelectionCommandsWindow, ExtractThenPlaceFromTheMenuAndTheEnterKey) {
  Fill(child, 0, 0, 10, 10, kRed);
  Select(svRectangle, 0, 0, 9, 9);
  Run("Extract1");
  ASSERT_NE(child->FloatLayer, nullptr);
  // Cut fills its hole with opaque paper, while Extract keeps only the paper's RGB: 0xFF808080
  // becomes 0x00808080.
  EXPECT_EQ(child->doc.Canvas.Pixel(4, 4), 0x00808080u) << "the hole: paper RGB at alpha 0";
  EXPECT_TRUE(child->doc.Modified);
  EXPECT_EQ(Host().Image322.Width(), 10) << "the unrotated copy for the rotation commands";
  // The rotation slider's panel joins the row beside the shown panels, covering none of them.
  QWidget* rotate = form->OptionPanels->RotatePanel;
  ASSERT_FALSE(rotate->isHidden());
  for (const std::string& name : form->OptionPanels->ShownPanels()) {
    QWidget* panel = form->OptionPanels->Panel(name);
    if (panel != rotate) EXPECT_FALSE(panel->geometry().intersects(rotate->geometry())) << name;
  }
  // The block was lifted from 0, 0 and now lies at 20, 10, so its pixel (5, 5) must land on (25,
  // 15). Red there shows that placing follows the moved layer and not the spot the pixels came
  // from.
  child->FloatLayer->SetLocation({20, 10, 30, 20});
  // Enter in the window runs Extract/Place through the installed selection commands.
  SelectionCommands().ExtractPlace();
  QApplication::processEvents();
  EXPECT_EQ(child->FloatLayer, nullptr);
  EXPECT_EQ(child->doc.Canvas.Pixel(25, 15), kRed);
  EXPECT_TRUE(form->CutPanel->isHidden());
  EXPECT_EQ(Host().Tools().Tool, SelectorTool);
}

TEST_F(SelectionCommandsWindow, ReplicateStampsTwiceAndKeepsFloating) {
  Fill(child, 0, 0, 4, 4, kBlue);
  Select(svRectangle, 0, 0, 3, 3);
  Choose("PointerTool", 0);
  // The first run turns the outline into a floating copy and leaves the pixels under it alone.
  // Each later run stamps the layer where it lies and keeps it floating, so moving it between runs
  // gives two separate copies.
  Run("ReplicateSelectedArea1");
  ASSERT_NE(child->FloatLayer, nullptr);
  EXPECT_EQ(child->doc.Canvas.Pixel(1, 1), kBlue) << "no hole";
  for (float x : {10.0f, 20.0f}) {
    child->FloatLayer->SetLocation({x, 10, x + 4, 14});
    Run("ReplicateSelectedArea1");
    ASSERT_NE(child->FloatLayer, nullptr);
  }
  EXPECT_EQ(child->doc.Canvas.Pixel(11, 11), kBlue);
  EXPECT_EQ(child->doc.Canvas.Pixel(21, 11), kBlue);
}

TEST_F(SelectionCommandsWindow, SelectAllThenDeleteAndTheSpinners) {
  child->SetMagnification(4);
  Run("SelectAll1");
  ASSERT_NE(child->Selection, nullptr);
  EXPECT_EQ(child->Selection->Kind, bkRectangle);
  // Location is in view pixels: 40 image pixels at magnification 4 make 160.
  EXPECT_EQ(child->Selection->Location().Right, 160.0f);
  EXPECT_EQ(Host().Tools().Tool, PointerTool);

  auto* resize = form->findChild<TFourWaySpinner*>("OvcFourWaySpinner2");
  auto* move = form->findChild<TFourWaySpinner*>("OvcFourWaySpinner1");
  ASSERT_NE(resize, nullptr);
  ASSERT_NE(move, nullptr);
  // A spinner step is one image pixel, so at this magnification the edges land on 4: Down on the
  // resize spinner brings Top there, and Right on the move spinner brings Left there.
  emit resize->Clicked(SpinDirection::Down);
  EXPECT_EQ(child->Selection->Location().Top, 4.0f);
  emit move->Clicked(SpinDirection::Right);
  EXPECT_EQ(child->Selection->Location().Left, 4.0f);

  Run("Delete1");
  EXPECT_EQ(child->Selection, nullptr);
}

TEST_F(SelectionCommandsWindow, NudgeFromThePenPanelAndItsCentre) {
  auto* nudge = form->findChild<TFourWaySpinner*>("NudgeSpinner");
  ASSERT_NE(nudge, nullptr);
  EXPECT_TRUE(nudge->HasCentre());
  child->doc.Canvas.SetPixel(5, 5, kRed);
  const size_t steps = child->doc.Undo.Size();
  emit nudge->Clicked(SpinDirection::Left);
  EXPECT_EQ(child->doc.Canvas.Pixel(4, 5), kRed);
  // Moving the image left uncovers its last column, 39. It is filled with the paper's RGB at alpha
  // 0; had the first column wrapped round, this pixel would be white.
  EXPECT_EQ(child->doc.Canvas.Pixel(39, 5), 0x00808080u);
  // The first nudge has already marked the document, so the flag is cleared to show that the
  // centre sets it by itself. The red pixel stays where it is, yet the centre press adds an undo
  // step like the other one, which makes two.
  child->doc.Modified = false;
  emit nudge->Clicked(SpinDirection::Centre);
  EXPECT_EQ(child->doc.Canvas.Pixel(4, 5), kRed);
  EXPECT_TRUE(child->doc.Modified);
  EXPECT_EQ(child->doc.Undo.Size(), steps + 2);
}

TEST_F(SelectionCommandsWindow, ShowClipboardStartsTheSettingOrPreviewsOrAlerts) {
  TSelectionCommandSet* set = InstalledSelectionCommands();
  ASSERT_NE(set, nullptr);
  std::string started;
  bool starts = false;
  // Both ways out of the command are replaced, so no program runs and no preview opens. The answer
  // is read from starts at each call, which lets the test change it later. While it is false the
  // command falls back on a preview if the clipboard holds a picture, and on an alert if it holds
  // only text.
  set->StartProgram = [&](const std::string& program) {
    started = program;
    return starts;
  };
  QImage previewed;
  set->ShowPreview = [&](const QImage& image) { previewed = image; };
  ScriptedMessages messages;

  clipboard.SetText("nothing to see");
  Run("ShowClipboard1");
  EXPECT_EQ(started, "CLIPBRD.EXE");
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Cannot Run Program");

  TBitmap32 picture(3, 2);
  picture.Clear(kRed);
  clipboard.SetImage(ConstImageOf(picture).copy());
  Run("ShowClipboard1");
  EXPECT_EQ(previewed.size(), QSize(3, 2));
  EXPECT_FALSE(previewed.hasAlphaChannel());

  // The program's name is taken from this setting; before it was set, the command asked for
  // CLIPBRD.EXE. The preview is emptied before the run, so a null image afterwards means that none
  // was shown, and the single alert is still the one from the first run.
  form->Clipboard = "my-viewer";
  starts = true;
  previewed = {};
  Run("ShowClipboard1");
  EXPECT_EQ(started, "my-viewer");
  EXPECT_TRUE(previewed.isNull());
  EXPECT_EQ(messages.alerts.size(), 1u);
}

TEST_F(SelectionCommandsWindow, ThePasteShortcutsAndThePasteFromSubmenu) {
  EXPECT_EQ(form->MenuItem("Pasteasnewselection1")->shortcut(), QKeySequence("Ctrl+V"));
  EXPECT_EQ(form->MenuItem("Pastetrans")->shortcut(), QKeySequence("Ctrl+T"));
  EXPECT_EQ(form->MenuItem("PasteasnewImage1")->shortcut(), QKeySequence("Ctrl+I"));
  // Qt triggers neither of two enabled actions that share a shortcut, so Ctrl+V on this item too
  // would break the key for Pasteasnewselection1.
  EXPECT_TRUE(form->MenuItem("Paste1")->shortcut().isEmpty());
  QMenu* from = form->MenuItem("PasteFrom1")->menu();
  ASSERT_NE(from, nullptr);
  QStringList items;
  for (QAction* a : from->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Image - Standard", "Image - Transparent"}));
}

TEST_F(SelectionCommandsWindow, AutoCutLiftsWhenThePointerIsChosenAndEscapeDeletes) {
  Fill(child, 0, 0, 10, 10, kRed);
  form->MenuItem("AutoCrop1")->setChecked(true);
  Choose("SelectorTool", svRectangle);
  // The drag is spelled out here because Select insists on an outline afterwards, and Auto Cut may
  // already have turned it into a floating layer.
  child->PaintBox1MouseDown(Qt::LeftButton, 0, 0, 0);
  child->PaintBox1MouseMove(0, 9, 9);
  child->PaintBox1MouseUp(Qt::LeftButton, 0, 9, 9);
  QApplication::processEvents();
  // The lift may come with the release of the button or with the change to the pointer, and the
  // test accepts either. The pointer is chosen only if nothing floats yet.
  if (!child->FloatLayer) Choose("PointerTool", 0);
  ASSERT_NE(child->FloatLayer, nullptr) << "Auto Cut lifted the selection";
  EXPECT_EQ(child->Selection, nullptr);
  EXPECT_EQ(child->doc.Canvas.Pixel(4, 4), 0x00808080u);
  form->MenuItem("AutoCrop1")->setChecked(false);
  // 27 is the code of the Escape key.
  child->FormKeyPress(27, "");
  QApplication::processEvents();
  EXPECT_EQ(child->FloatLayer, nullptr);
  EXPECT_EQ(child->doc.Canvas.Pixel(4, 4), 0x00808080u) << "Delete drops the pixels; the hole stays";
}

// Paste From... > Image - Transparent: the picture floats with its corner colour clear and the
// folder is kept; Image - Standard with something floating places that instead.
TEST_F(SelectionCommandsWindow, PasteFromAFile) {
  TempDir dir;
  QImage picture(6, 4, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  picture.setPixel(2, 2, qRgb(255, 0, 0));
  ASSERT_TRUE(picture.save(QString::fromStdString(dir.File("pic.png"))));
  // The chooser starts in this folder, so pic.png can be found without browsing to it.
  commands->ImageDir = dir.Path();
  std::vector<std::string> titles;
  // The runner takes the place of the dialog's modal loop: it gets the dialog, works it and hands
  // back its result. A dialog of another type, or a list without the file, counts as cancelled, so
  // the test fails on the missing layer and does not hang.
  SetFileChooserRunner([&titles](QDialog& d) {
    auto* chooser = qobject_cast<TspOpenPictureDlgForm*>(&d);
    if (!chooser) return int(QDialog::Rejected);
    titles.push_back(chooser->windowTitle().toStdString());
    chooser->show();
    // The list may still be filling when the dialog appears, so the row is looked up only after
    // the wait.
    chooser->FileList->WaitForListing(kTestPatienceMs);
    const int row = chooser->FileList->FindItem("pic.png");
    if (row < 0) return int(QDialog::Rejected);
    chooser->FileList->SelectItem(row);
    chooser->OpenButton->click();
    return chooser->result();
  });
  form->MenuItem("PasteFrom1")->menu()->findChild<QAction*>("Transparent1")->trigger();
  QApplication::processEvents();
  ASSERT_NE(child->FloatLayer, nullptr);
  EXPECT_EQ(child->FloatLayer->Bitmap->Width(), 6);
  EXPECT_EQ(child->FloatLayer->Bitmap->Pixel(0, 0), 0u);
  EXPECT_EQ(child->FloatLayer->Bitmap->Pixel(2, 2), kRed);
  EXPECT_EQ(titles, (std::vector<std::string>{"Select an Icon"}));

  // The layer now starts at 10, 10, so the picture's red pixel (2, 2) must land on (12, 12). Its
  // clear corner falls on (10, 10) and lets the white canvas stay.
  child->FloatLayer->SetLocation({10, 10, 16, 14});
  form->MenuItem("PasteFrom1")->menu()->findChild<QAction*>("Normal")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(child->FloatLayer, nullptr) << "what floated was placed, nothing pasted";
  EXPECT_EQ(child->doc.Canvas.Pixel(12, 12), kRed);
  EXPECT_EQ(child->doc.Canvas.Pixel(10, 10), kWhite);
  // The runner holds a reference to titles, so it is removed before that goes out of scope.
  SetFileChooserRunner(nullptr);
}

// Paste From... offers icons and cursors in its file list and pastes them: a 28 x 28 32-bit
// icon or cursor (left half clear, right half red, one green pixel) comes in whole with its
// transparency, through either selector and either item.
TEST_F(SelectionCommandsWindow, PasteFromAnIconOrACursor) {
  TempDir dir;
  fixtures::BmpImage image(28, 28, 32);
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 28; ++x) {
      // The single green pixel fixes the orientation. Icon bitmaps store their rows bottom up, and
      // a picture turned upside down would show it at (20, 22), a mirrored one at (7, 5).
      image.pixels.push_back(x < 14 ? 0x00000000u : (x == 20 && y == 5 ? 0xFF00FF00u : 0xFFFF0000u));
      image.andBits.push_back(x < 14 ? 1 : 0);
    }
  // The first argument of IconFile is the file type, 1 for icons and 2 for cursors. The two
  // numbers after the image share one place in the directory entry: planes and bits per pixel for
  // the icon (1, 32), the hot spot for the cursor (3, 5).
  WriteBytes(dir.File("icon.ico"), fixtures::IconFile(1, {fixtures::MakeEntry(image, 1, 32)}));
  WriteBytes(dir.File("arrow.cur"), fixtures::IconFile(2, {fixtures::MakeEntry(image, 3, 5)}));
  // Another program reads the fixtures as the icon and the cursor they are meant to be.
  for (const char* name : {"icon.ico", "arrow.cur"}) {
    std::string seen;
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + dir.File(name) +
                             "').convert('RGBA'); print(im.size, im.getpixel((20, 5)), im.getpixel((3, 3)))\"",
                         &seen),
              0);
    EXPECT_EQ(seen, "(28, 28) (0, 255, 0, 255) (0, 0, 0, 0)\n") << name;
  }

  // Normal is tried in all four pairings of dialog and file. Transparent1 gets two, which between
  // them still cover both dialogs and both files.
  const struct {
    bool selector;  // the Enhanced Style selector, else the picture dialog
    const char* item;
    const char* file;
  } kCases[] = {
      {false, "Normal", "icon.ico"},       {true, "Normal", "icon.ico"},        {false, "Normal", "arrow.cur"},
      {true, "Normal", "arrow.cur"},       {false, "Transparent1", "icon.ico"}, {true, "Transparent1", "arrow.cur"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.file + (c.selector ? " selector" : " dialog"));
    form->UseMFStyle = c.selector;
    commands->ImageDir = dir.Path();
    // Made anew for each case, so an alert found below belongs to the case named in the trace.
    ScriptedMessages messages;
    SetFileChooserRunner([&c](QDialog& d) {
      // One runner serves both dialogs and tells them apart by type: the selector takes a typed
      // name, the picture dialog a chosen row.
      if (auto* open = dynamic_cast<TOpenSelectorDialog*>(&d)) {
        open->show();
        open->FName->setText(c.file);
        open->accept();
        return open->result();
      }
      auto* chooser = qobject_cast<TspOpenPictureDlgForm*>(&d);
      if (!chooser) return int(QDialog::Rejected);
      chooser->show();
      chooser->FileList->WaitForListing(kTestPatienceMs);
      const int row = chooser->FileList->FindItem(c.file);
      if (row < 0) return int(QDialog::Rejected);
      chooser->FileList->SelectItem(row);
      chooser->OpenButton->click();
      return chooser->result();
    });
    form->MenuItem("PasteFrom1")->menu()->findChild<QAction*>(c.item)->trigger();
    QApplication::processEvents();
    SetFileChooserRunner(nullptr);
    EXPECT_TRUE(messages.alerts.empty()) << (messages.alerts.empty() ? "" : messages.alerts.front().text);
    ASSERT_NE(child->FloatLayer, nullptr) << "nothing was pasted";
    const TBitmap32& pasted = *child->FloatLayer->Bitmap;
    EXPECT_EQ(pasted.Width(), 28);
    EXPECT_EQ(pasted.Height(), 28);
    EXPECT_EQ(pasted.Pixel(20, 5), 0xFF00FF00u);
    EXPECT_EQ(pasted.Pixel(25, 20), kRed);
    EXPECT_EQ(pasted.Pixel(3, 3) >> 24, 0u) << "the clear half stays clear";
    // The next paste starts from nothing floating: Escape drops the pasted picture.
    child->FormKeyPress(27, "");
    QApplication::processEvents();
    ASSERT_EQ(child->FloatLayer, nullptr);
  }
  form->UseMFStyle = false;
}

// Paste From... takes an animated cursor as File > Open reads it: the first frame of a 2-frame
// 32 x 32 .ani comes in whole, as python3-pil reads that frame's icon chunk (left half clear,
// right half red, one green pixel; the second frame is all blue).
TEST_F(SelectionCommandsWindow, PasteFromAnAnimatedCursorTakesItsFirstFrame) {
  TempDir dir;
  const std::vector<uint8_t> ani =
      ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_ani/paste_two_frames_32.ani");
  WriteBytes(dir.File("walk.ani"), ani);
  // The first "icon" chunk of the RIFF file, read by python3-pil: every pixel as ARGB.
  std::string pil;
  // A RIFF chunk is a four-letter tag, a 32-bit little-endian length and then the data. The script
  // finds the first icon tag at i, reads n from the four bytes at i + 4 and opens the n bytes from
  // i + 8 as an icon file. It prints the size on one line and the 1024 pixels, row by row, on the
  // next.
  ASSERT_EQ(
      RunCommand("/usr/bin/python3 -c \"import io, sys; from PIL import Image; d = open(sys.argv[1], 'rb').read(); "
                 "i = d.index(b'icon'); n = int.from_bytes(d[i + 4:i + 8], 'little'); "
                 "im = Image.open(io.BytesIO(d[i + 8:i + 8 + n])).convert('RGBA'); print(im.size); "
                 "print(' '.join('%02x%02x%02x%02x' % (a, r, g, b) for (r, g, b, a) in im.getdata()))\" '" +
                     dir.File("walk.ani") + "'",
                 &pil),
      0)
      << pil;
  ASSERT_EQ(pil.substr(0, pil.find('\n')), "(32, 32)");
  // What follows the size line still ends in the newline that print adds, so the comparison below
  // appends one to its own text.
  const std::string pilPixels = pil.substr(pil.find('\n') + 1);

  // The name is typed without a folder, so the file has to lie in the folder the selector starts
  // in.
  commands->ImageDir = dir.Path();
  for (const char* item : {"Normal", "Transparent1"}) {
    SCOPED_TRACE(item);
    ScriptedMessages messages;
    // The file lists offer no .ani: its name is typed, as a user does, in the Enhanced Style selector.
    form->UseMFStyle = true;
    SetFileChooserRunner([](QDialog& d) {
      auto* open = dynamic_cast<TOpenSelectorDialog*>(&d);
      if (!open) return int(QDialog::Rejected);
      open->show();
      open->FName->setText("walk.ani");
      open->accept();
      return open->result();
    });
    form->MenuItem("PasteFrom1")->menu()->findChild<QAction*>(item)->trigger();
    QApplication::processEvents();
    SetFileChooserRunner(nullptr);
    EXPECT_TRUE(messages.alerts.empty()) << (messages.alerts.empty() ? "" : messages.alerts.front().text);
    ASSERT_NE(child->FloatLayer, nullptr) << "nothing was pasted";
    const TBitmap32& pasted = *child->FloatLayer->Bitmap;
    ASSERT_EQ(pasted.Width(), 32);
    ASSERT_EQ(pasted.Height(), 32);
    // Clear pixels are compared by their alpha alone.
    std::string ours;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const TColor32 p = pasted.Pixel(x, y);
        char text[10];
        // Eight hex digits and the terminator take nine bytes, which fit in text. A clear pixel is
        // written as 00000000 whatever colour it hides.
        std::snprintf(text, sizeof text, "%08x", AlphaOf(p) == 0 ? 0u : p);
        ours += (ours.empty() ? "" : " ") + std::string(text);
      }
    EXPECT_EQ(ours + "\n", pilPixels);
    child->FormKeyPress(27, "");
    QApplication::processEvents();
    ASSERT_EQ(child->FloatLayer, nullptr);
  }
  form->UseMFStyle = false;
}

// Paste From... keeps a picture's alpha as far as the image can hold it, and an icon's pixels
// that invert the screen come into a 32-bit image clear. The pasted picture is placed, the
// document written as an icon, and python3-pil reads every column back (alpha, and the colour of
// each pixel it shows).
TEST_F(SelectionCommandsWindow, PasteFromKeepsAlphaAsTheImageHoldsIt) {
  TempDir dir;
  // Columns of eight: clear (hiding red), blue at alpha 128, green at alpha 20, opaque red.
  std::vector<uint32_t> png;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // The index is the column divided by eight: x = 17 gives 2, green at alpha 20. The first
      // entry hides red under alpha 0, so a paste that lost the alpha would show red there.
      static const uint32_t kColumns[] = {0x00FF0000u, 0x800000FFu, 0x1400FF00u, 0xFFFF0000u};
      png.push_back(kColumns[x / 8]);
    }
  WriteBytes(dir.File("columns.png"), fixtures::PngBytes(32, 32, png));
  // A 16-colour icon: left half inverting (AND 1 over white), right half opaque red.
  fixtures::BmpImage image(32, 32, 4);
  image.palette = {{0, 0, 0}, {255, 0, 0}, {255, 255, 255}};
  // A 4-bit image has 16 palette entries, so 13 black ones are added. The pixels use only entry 2,
  // white, and entry 1, red.
  image.palette.resize(16, {0, 0, 0});
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      image.pixels.push_back(x < 16 ? 2 : 1);
      image.andBits.push_back(x < 16 ? 1 : 0);
    }
  WriteBytes(dir.File("invert.ico"), fixtures::IconFile(1, {fixtures::MakeEntry(image, 1, 4)}));

  // A stripe reads as 0 when clear, else as alpha and colour. At depth index 4 the alphas 128 and
  // 20 come back unchanged. At index 2 a pixel is either shown or clear, so 128 becomes 255 and 20
  // becomes 0.
  const struct {
    const char* file;
    int depthIndex;
    const char* columns;  // per column of eight: r,g,b,a as python3-pil reads the written icon
  } kCases[] = {
      {"columns.png", 4, "0 128:0,0,255 20:0,255,0 255:255,0,0"},
      {"columns.png", 2, "0 255:0,0,255 0 255:255,0,0"},
      {"invert.ico", 4, "0 0 255:255,0,0 255:255,0,0"},
  };
  commands->ImageDir = dir.Path();
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " depth " + std::to_string(c.depthIndex));
    // NewDocument is not used because it fills the canvas with opaque white, which would show
    // through the clear stripes in the written icon. The document is added to children so that
    // TearDown marks it unchanged, and activated so that the paste goes into it.
    auto* target = dynamic_cast<TChildForm*>(form->NewFile("pasted", 32, 32, c.depthIndex, 0));
    ASSERT_NE(target, nullptr);
    children.push_back(target);
    Activate(target);
    ScriptedMessages messages;
    SetFileChooserRunner([&c](QDialog& d) {
      auto* chooser = qobject_cast<TspOpenPictureDlgForm*>(&d);
      if (!chooser) return int(QDialog::Rejected);
      chooser->show();
      chooser->FileList->WaitForListing(kTestPatienceMs);
      const int row = chooser->FileList->FindItem(c.file);
      if (row < 0) return int(QDialog::Rejected);
      chooser->FileList->SelectItem(row);
      chooser->OpenButton->click();
      return chooser->result();
    });
    form->MenuItem("PasteFrom1")->menu()->findChild<QAction*>("Normal")->trigger();
    QApplication::processEvents();
    SetFileChooserRunner(nullptr);
    EXPECT_TRUE(messages.alerts.empty()) << (messages.alerts.empty() ? "" : messages.alerts.front().text);
    ASSERT_NE(target->FloatLayer, nullptr) << "nothing was pasted";
    // The writer is given only the document, while the floating layer belongs to its window, so
    // the layer has to be merged into the image first.
    target->FlattenLayersForSave();
    const std::string out = dir.File(std::string("out") + std::to_string(c.depthIndex) + c.file + ".ico");
    WriteDocumentFile(target->doc, out);
    std::string seen;
    // For each stripe the script collects the distinct readings of its 256 pixels and joins them
    // with a bar. A uniform stripe gives one reading, so a single stray pixel adds a second one
    // and fails the comparison.
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                         "im = Image.open(sys.argv[1]).convert('RGBA'); "
                         "px = lambda p: str(p[3]) if p[3] == 0 else '%d:%d,%d,%d' % (p[3], p[0], p[1], p[2]); "
                         "cols = [set(px(im.getpixel((x, y))) for x in range(c, c + 8) for y in range(32)) "
                         "for c in range(0, 32, 8)]; "
                         "print(' '.join('|'.join(sorted(s)) for s in cols))\" '" +
                             out + "'",
                         &seen),
              0)
        << seen;
    EXPECT_EQ(seen, std::string(c.columns) + "\n");
  }
}

// The closing steps run also with nothing selected; with a tool other than the pointer down
// the tool change merges what Extract lifted back at once.
TEST_F(SelectionCommandsWindow, ExtractWithNothingSelectedAndWithAnotherToolDown) {
  child->doc.Modified = false;
  Run("Extract1");
  EXPECT_TRUE(child->doc.Modified) << "marked modified with nothing to lift";
  EXPECT_EQ(child->FloatLayer, nullptr);
  // Cleared again so that the flag seen next was set by Replicate and not left over from Extract.
  child->doc.Modified = false;
  Run("ReplicateSelectedArea1");
  EXPECT_TRUE(child->doc.Modified);

  Fill(child, 0, 0, 10, 10, kRed);
  Select(svRectangle, 0, 0, 9, 9);
  // The band stays while the tool box shows another tool (as the selection tools hand over).
  Host().HandBackTool(DrawingTool, bvPencil);
  ASSERT_EQ(Host().Tools().Tool, DrawingTool);
  Run("Extract1");
  EXPECT_EQ(child->FloatLayer, nullptr) << "merged back by the tool change";
  // The hole alone would read 0x00808080 here, so red means that the lifted pixels are back in the
  // image.
  EXPECT_EQ(child->doc.Canvas.Pixel(4, 4), kRed);
}

}  // namespace
// The selection panel's two spinners are wholly on screen in a narrow and a wide window, and
// a press on the parts of the second one scales and turns a region selection's outline, or
// resizes a rectangle by one image pixel.
TEST_F(SelectionCommandsWindow, BothSpinnersOfTheSelectionPanelAreReachable) {
  // Sends the mouse events themselves, where the tests above emit Clicked, so the spinner has to
  // work out from the position which part was hit. The release reports no button as still held, as
  // Qt does for a real one.
  auto press = [](QWidget* w, QPoint at) {
    QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
    QApplication::processEvents();
  };
  for (int width : {800, 1600}) {
    SCOPED_TRACE(width);
    form->resize(width, 700);
    QApplication::processEvents();
    child->SetMagnification(2);
    Choose("SelectorTool", svRegion);
    child->PaintBox1MouseDown(Qt::LeftButton, 0, 4, 4);
    // The outline runs from (4, 4) through these three points, a box of 20 by 16 drawn as a free
    // region. It must be of the region kind, because the spinner scales and turns a region but
    // resizes a rectangle.
    for (auto [x, y] : {std::pair{24, 4}, {24, 20}, {4, 20}}) child->PaintBox1MouseMove(0, x, y);
    child->PaintBox1MouseUp(Qt::LeftButton, 0, 4, 20);
    QApplication::processEvents();
    ASSERT_NE(child->Selection, nullptr);
    ASSERT_EQ(child->Selection->Kind, bkRegion);

    TFourWaySpinner* spinners[2] = {};
    for (int i = 0; i < 2; ++i) {
      const QString name = QString("OvcFourWaySpinner%1").arg(i + 1);
      // Searched for in the selection panel and not in the whole window, so a spinner placed
      // elsewhere would not be found.
      auto* s = spinners[i] = form->CutPanel->findChild<TFourWaySpinner*>(name);
      ASSERT_NE(s, nullptr) << name.toStdString();
      ASSERT_TRUE(s->isVisible()) << name.toStdString();
      // Nothing it sits in cuts it off, and nothing covers its middle.
      const QRect r(s->mapTo(form, QPoint(0, 0)), s->size());
      // In Qt a widget counts as visible even when a parent clips it, so the spinner's rectangle
      // is checked against each parent up to the window.
      for (QWidget* a = s->parentWidget(); a && a != form; a = a->parentWidget())
        EXPECT_TRUE(QRect(a->mapTo(form, QPoint(0, 0)), a->size()).contains(r))
            << name.toStdString() << " cut off by " << a->objectName().toStdString();
      // childAt gives the topmost widget at a point, so anything lying over the spinner's middle
      // would be returned in its place.
      EXPECT_EQ(form->childAt(r.center()), s) << name.toStdString();
    }
    EXPECT_NE(spinners[0]->toolTip(), spinners[1]->toolTip());

    // The angle is compared with its value before the presses. The scale must read 1.05 at both
    // window widths, so a new selection may not carry over the scale of the last one.
    const double angle = child->FloatAngle;
    TFourWaySpinner* resize = spinners[1];
    press(resize, QPoint(resize->width() / 2, 2));  // up: larger
    EXPECT_DOUBLE_EQ(child->FloatScale, 1.05);
    press(resize, QPoint(resize->width() - 2, resize->height() / 2));  // right: a degree on
    EXPECT_DOUBLE_EQ(child->FloatAngle, angle + 1);
    EXPECT_EQ(child->Selection->Kind, bkRegion);
    Run("Delete1");

    // A rectangle grows by one image pixel (the magnification in view pixels).
    Select(svRectangle, 4, 4, 20, 12);
    const float right = child->Selection->Location().Right;
    press(resize, QPoint(resize->width() - 2, resize->height() / 2));
    EXPECT_EQ(child->Selection->Location().Right, right + 2);
    Run("Delete1");
  }
}
