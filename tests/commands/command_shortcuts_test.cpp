// Keyboard shortcuts of the main window's document commands work as soon as what they act on
// exists: no menu has to be opened first to bring the items' enabled state up to date.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <map>

#include "commands/clipboard_access.h"
#include "commands/document_commands.h"
#include "commands/formats_bridge.h"
#include "commands/image_transform_commands.h"
#include "commands/main_form_commands.h"
#include "editor/add_frame_form.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/img_view32.h"
#include "platform/imageio/image_file_types.h"
#include "platform/imageio/raster_image.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/commands/tool_button_click.h"
#include "tests/formats/pil_pictures.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct ShortcutWindow {
  ScriptedMessages messages;
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;
  std::vector<std::string> saveRequests;  // the documents the save dialog was asked for
  std::string answer;                     // what the save dialog answers
  std::vector<std::string> dialogs;       // the document dialogs shown (the palette question)

  ShortcutWindow() {
    form->DontSaveSettings = true;
    SetDocumentDialogRunner([this](QDialog& d) {
      dialogs.push_back(d.windowTitle().toStdString());
      return int(mrOk);
    });
    commands = &InstallDocumentCommands(*form);
    commands->ChooseSaveAsFile = [this](TChildForm& child) {
      saveRequests.push_back(child.Caption().toStdString());
      return answer;
    };
    form->resize(1000, 760);
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form, kTestPatienceMs));
    QApplication::processEvents();
  }
  ~ShortcutWindow() {
    SetDocumentDialogRunner(nullptr);
    for (DocumentWindow* d : form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }

  // A user looking through the File menu before anything is open.
  void BrowseFileMenu() {
    QMenu* file = form->Menu("File1");
    file->popup(form->mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    file->hide();
    QApplication::processEvents();
  }

  TChildForm* Active() { return dynamic_cast<TChildForm*>(form->ActiveDocument()); }

  void DrawStroke(TChildForm& child) {
    form->LineWidth = 1;
    child.SetMagnification(1);
    child.PaintBox1MouseDown(Qt::LeftButton, 0, 2, 2);
    child.PaintBox1MouseMove(Qt::NoModifier, 9, 2);
    child.PaintBox1MouseUp(Qt::LeftButton, 0, 9, 2);
    QApplication::processEvents();
  }

  void Press(Qt::Key key) {
    QTest::keyClick(form, key, Qt::ControlModifier);
    QApplication::processEvents();
  }
};

}  // namespace

TEST(CommandShortcuts, CtrlSSavesAFreshlyDrawnDocumentAndCtrlEClosesIt) {
  TempDir dir;
  ShortcutWindow w;
  w.BrowseFileMenu();  // Save and Close have nothing to act on yet
  w.form->MenuItem("New1ImageFavicon1")->trigger();
  TChildForm* child = w.Active();
  ASSERT_NE(child, nullptr);
  w.DrawStroke(*child);
  ASSERT_TRUE(child->DocumentModified());

  w.answer = dir.File("drawn.ico");
  w.Press(Qt::Key_S);
  ASSERT_EQ(w.saveRequests.size(), 1u);
  EXPECT_EQ(w.dialogs, std::vector<std::string>{"Save Options"}) << "a paletted icon asks for its palette";
  EXPECT_TRUE(fs::exists(w.answer));
  EXPECT_FALSE(child->DocumentModified());

  // Saved and unchanged: Ctrl+S has nothing to do, Ctrl+E closes the window.
  w.Press(Qt::Key_S);
  EXPECT_EQ(w.saveRequests.size(), 1u);
  w.Press(Qt::Key_E);
  EXPECT_EQ(w.form->MDIChildCount(), 0);

  // With the last window gone the shortcuts are dead again, without a menu shown.
  EXPECT_FALSE(w.form->MenuItem("Save1")->isEnabled());
  EXPECT_FALSE(w.form->MenuItem("Close2")->isEnabled());
}

TEST(CommandShortcuts, CtrlSSavesAnOpenedFileOnceItIsDrawnOn) {
  TempDir dir;
  const std::string file = dir.File("opened.ico");
  Document made;
  made.AddImage(16, 16, 32);
  WriteDocumentFile(made, file);
  const std::vector<uint8_t> before = ReadBytes(file);

  ShortcutWindow w;
  w.BrowseFileMenu();
  w.form->OpenImageFile(file, std::vector<int>(901, -1));
  QApplication::processEvents();
  TChildForm* child = w.Active();
  ASSERT_NE(child, nullptr);
  // Just opened: nothing to save.
  EXPECT_FALSE(w.form->MenuItem("Save1")->isEnabled());
  EXPECT_TRUE(w.form->MenuItem("Close2")->isEnabled());

  w.DrawStroke(*child);
  EXPECT_TRUE(w.form->MenuItem("Save1")->isEnabled());
  w.messages.defaultAnswer = mrYes;  // "Replace existing" when the save prompt is on
  w.Press(Qt::Key_S);
  EXPECT_TRUE(w.saveRequests.empty()) << "a titled document saves in place";
  EXPECT_FALSE(child->DocumentModified());
  EXPECT_NE(ReadBytes(file), before);
  EXPECT_TRUE(w.messages.alerts.empty());
}

// Ctrl+S over an icon or a cursor asks before replacing it, as every other type does: No keeps
// the file and the changes, Yes writes them (checked by Pillow).
TEST(CommandShortcuts, CtrlSAsksBeforeReplacingAnIconOrACursor) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  for (const char* name : {"opened.ico", "opened.cur"}) {
    SCOPED_TRACE(name);
    const std::string file = dir.File(name);
    Document made;
    made.AddImage(16, 16, 32);
    WriteDocumentFile(made, file);
    const std::vector<uint8_t> before = ReadBytes(file);

    ShortcutWindow w;
    w.form->OpenImageFile(file, std::vector<int>(901, -1));
    QApplication::processEvents();
    TChildForm* child = w.Active();
    ASSERT_NE(child, nullptr);
    w.DrawStroke(*child);

    w.messages.Answer(mrNo);
    w.Press(Qt::Key_S);
    ASSERT_EQ(w.messages.questions.size(), 1u);
    EXPECT_EQ(w.messages.questions[0].caption, "Save");
    EXPECT_EQ(w.messages.questions[0].text, "Replace existing: " + file + "?");
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(child->DocumentModified());

    w.messages.Answer(mrYes);
    w.Press(Qt::Key_S);
    EXPECT_EQ(w.messages.questions.size(), 2u);
    EXPECT_FALSE(child->DocumentModified());
    std::string pixel;
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + file +
                             "').convert('RGBA'); print(im.size, im.getpixel((5, 2)))\"",
                         &pixel),
              0);
    EXPECT_EQ(pixel, "(16, 16) (0, 0, 0, 255)\n");
    EXPECT_TRUE(w.messages.alerts.empty());
  }
}

TEST(CommandShortcuts, UndoShortcutFollowsTheStrokesAndTheSwitchBetweenDocuments) {
  ShortcutWindow w;
  w.BrowseFileMenu();
  w.form->MenuItem("New1ImageFavicon1")->trigger();
  TChildForm* drawn = w.Active();
  ASSERT_NE(drawn, nullptr);
  w.DrawStroke(*drawn);
  const TColor32 stroke = drawn->doc.Canvas.Pixel(5, 2);
  ASSERT_EQ(stroke, 0xFF000000u);

  // A second, untouched document: Ctrl+Z has nothing to undo there.
  w.form->MenuItem("New1ImageFavicon1")->trigger();
  TChildForm* clean = w.Active();
  ASSERT_NE(clean, drawn);
  EXPECT_FALSE(w.form->MenuItem("Undo2")->isEnabled());
  EXPECT_FALSE(w.form->MenuItem("Save1")->isEnabled());

  // Back to the drawn one: Ctrl+Z takes the stroke away.
  w.form->MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(drawn->parentWidget()));
  QApplication::processEvents();
  EXPECT_TRUE(w.form->MenuItem("Save1")->isEnabled());
  w.Press(Qt::Key_Z);
  EXPECT_NE(drawn->doc.Canvas.Pixel(5, 2), stroke);
}

// Sending a copy to another open window changes that window, not which one is active: the
// sender keeps its Undo (button, menu item and Ctrl+Z) at once.
TEST(CommandShortcuts, UndoStaysWithTheSenderAfterSendingACopy) {
  ShortcutWindow w;
  w.form->MenuItem("New1ImageFavicon1")->trigger();
  TChildForm* target = w.Active();
  w.form->MenuItem("New1ImageFavicon1")->trigger();
  TChildForm* sender = w.Active();
  ASSERT_NE(target, nullptr);
  ASSERT_NE(sender, target);
  w.DrawStroke(*sender);
  const TColor32 stroke = sender->doc.Canvas.Pixel(5, 2);
  ASSERT_EQ(stroke, 0xFF000000u);
  ASSERT_TRUE(w.form->MenuItem("Undo2")->isEnabled());

  QString offered;
  SetDocumentDialogRunner([&](QDialog& d) {
    auto* chooser = dynamic_cast<TAddframeform*>(&d);
    if (!chooser) return int(mrCancel);
    const int row = chooser->ComboBox3->findData(QVariant::fromValue<QObject*>(target));
    if (row < 0) return int(mrCancel);
    chooser->ComboBox3->setCurrentIndex(row);
    offered = chooser->ComboBox3->currentText();
    return int(mrOk);
  });
  w.messages.Answer(mrYes);  // the same size is there already: replace it
  ASSERT_TRUE(sender->SpeedButton3->isVisible());
  QTest::mouseClick(sender->SpeedButton3, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_FALSE(offered.isEmpty()) << "the Send chooser did not run";
  ASSERT_EQ(target->doc.Canvas.Pixel(5, 2), stroke) << "the copy did not arrive";
  ASSERT_EQ(w.Active(), sender);

  EXPECT_TRUE(w.form->MenuItem("Undo2")->isEnabled());
  EXPECT_TRUE(w.form->ToolButton(5)->isEnabled()) << "the Undo button";
  w.Press(Qt::Key_Z);
  EXPECT_NE(sender->doc.Canvas.Pixel(5, 2), stroke) << "Ctrl+Z did not take the stroke away";
  EXPECT_EQ(target->doc.Canvas.Pixel(5, 2), stroke);
}

// Image > Skew/Shear's Ctrl+W acts while a document window has the focus: no document's own
// window menu claims a key the menus use, with one document or several.
TEST(CommandShortcuts, NoKeyIsClaimedTwiceAndCtrlWSkews) {
  ShortcutWindow w;
  int skews = 0;
  InstallTransformDialogs(*w.form, *w.commands,
                          {{}, [&skews](const TBitmap32&, const TBitmap32&) -> std::optional<TBitmap32> {
                             ++skews;
                             return {};
                           },
                           {}});
  for (int i = 0; i < 2; ++i) w.form->MenuItem("New1ImageFavicon1")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(w.form->MDIChildCount(), 2);

  std::map<QKeySequence, std::vector<std::string>> claims;
  for (QAction* a : w.form->findChildren<QAction*>())
    for (const QKeySequence& key : a->shortcuts())
      claims[key].push_back(a->objectName().isEmpty() ? a->text().toStdString() : a->objectName().toStdString());
  for (const auto& [key, actions] : claims)
    EXPECT_EQ(actions.size(), 1u) << key.toString().toStdString() << " is claimed by " << ::testing::PrintToString(actions);

  TChildForm* child = w.Active();
  ASSERT_NE(child, nullptr);
  child->setFocus();
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.form, Qt::Key_W, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(skews, 1);
}

// Ctrl+F4 closes the active document, from its canvas too, and leaves the other one open.
TEST(CommandShortcuts, CtrlF4ClosesTheActiveDocument) {
  ShortcutWindow w;
  w.form->MenuItem("New1ImageFavicon1")->trigger();
  TChildForm* first = w.Active();
  w.form->MenuItem("New1ImageFavicon1")->trigger();
  TChildForm* second = w.Active();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, first);
  QPointer<TChildForm> closed(second);
  second->ImgView321->setFocus();
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.form, Qt::Key_F4, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(closed.isNull());
  ASSERT_EQ(w.form->MDIChildCount(), 1);
  EXPECT_EQ(w.Active(), first);
}

namespace {

// A 32 x 32 opaque white icon, opened in the window.
TChildForm* OpenWhiteIcon(ShortcutWindow& w, const std::string& file) {
  Document made;
  made.AddImage(32, 32, 32).Image.Clear(0xFFFFFFFFu);
  WriteDocumentFile(made, file);
  w.form->OpenImageFile(file, std::vector<int>(901, -1));
  QApplication::processEvents();
  TChildForm* child = w.Active();
  if (child) child->SetMagnification(1);
  return child;
}

// The file as Pillow reads it holds exactly the canvas, and the canvas is no longer plain
// white: what floated went in.
void ExpectSavedCanvas(const std::string& file, const TChildForm& child) {
  const TPilPicture saved = DecodeWithPil(file);
  ASSERT_TRUE(saved.Error.empty()) << saved.Error;
  const TBitmap32& canvas = child.doc.Canvas;
  ASSERT_EQ(saved.Rgba.Width(), canvas.Width());
  ASSERT_EQ(saved.Rgba.Height(), canvas.Height());
  int differing = 0, drawn = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      if (saved.Rgba.Pixel(x, y) != canvas.Pixel(x, y)) ++differing;
      if (saved.Rgba.Pixel(x, y) != 0xFFFFFFFFu) ++drawn;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(drawn, 0) << "nothing of what floated was written";
}

}  // namespace

// Ctrl+S while text is still typed: the text goes into the image and the file, typing ends;
// a shortcut key is never typed into the text.
TEST(CommandShortcuts, CtrlSWritesTheTypedTextAndNoShortcutIsTyped) {
  TempDir dir;
  const std::string file = dir.File("typed.ico");
  ShortcutWindow w;
  TChildForm* child = OpenWhiteIcon(w, file);
  ASSERT_NE(child, nullptr);
  ClickToolButton(w.form->ToolBoxButtons["TextTool"]);
  child->PaintBox1MouseDown(Qt::LeftButton, 0, 2, 2);
  child->PaintBox1MouseUp(Qt::LeftButton, 0, 2, 2);
  QApplication::processEvents();
  ASSERT_NE(child->FloatLayer, nullptr);
  child->ImgView321->setFocus();
  QApplication::processEvents();
  QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : child;
  QTest::keyClicks(keys, "Hi");
  EXPECT_EQ(child->TypedText, "Hi");
  // Keys held with Ctrl that no command takes are not typed either.
  QTest::keyClick(keys, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(keys, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(child->TypedText, "Hi");
  QApplication::processEvents();
  EXPECT_TRUE(w.form->MenuItem("Save1")->isEnabled()) << "the floating text is unsaved";
  EXPECT_TRUE(w.form->ToolButton(3)->isEnabled());

  w.messages.defaultAnswer = mrYes;  // "Replace existing" when the save prompt is on
  w.Press(Qt::Key_S);
  EXPECT_EQ(child->FloatLayer, nullptr);
  EXPECT_FALSE(child->Typing);
  EXPECT_FALSE(child->DocumentModified());
  EXPECT_FALSE(w.form->MenuItem("Save1")->isEnabled());
  ExpectSavedCanvas(file, *child);

  // Nothing is left to save: a second Ctrl+S neither writes nor types.
  const std::vector<uint8_t> written = ReadBytes(file);
  QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(child->TypedText.empty());
  EXPECT_EQ(ReadBytes(file), written);
  EXPECT_TRUE(w.saveRequests.empty());
  EXPECT_TRUE(w.messages.alerts.empty());
}

// A pasted picture still floating is saved with the image.
TEST(CommandShortcuts, CtrlSWritesAPastedPictureThatStillFloats) {
  TempDir dir;
  const std::string file = dir.File("pasted.ico");
  TMemoryClipboard clipboard;
  SetClipboardAccess(&clipboard);
  {
    ShortcutWindow w;
    TChildForm* child = OpenWhiteIcon(w, file);
    ASSERT_NE(child, nullptr);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    clipboard.SetImage(red);
    w.form->RunCommand("Pasteasnewselection1");
    QApplication::processEvents();
    ASSERT_NE(child->FloatLayer, nullptr);
    EXPECT_TRUE(w.form->MenuItem("Save1")->isEnabled()) << "the pasted picture is unsaved";

    w.messages.defaultAnswer = mrYes;
    w.Press(Qt::Key_S);
    EXPECT_EQ(child->FloatLayer, nullptr);
    EXPECT_FALSE(child->DocumentModified());
    ExpectSavedCanvas(file, *child);
    EXPECT_TRUE(w.messages.alerts.empty());
  }
  SetClipboardAccess(nullptr);
}

namespace {

// Text typed with the text tool at (2, 2), left floating: the tool stays down.
void TypeFloatingText(ShortcutWindow& w, TChildForm& child, const char* text) {
  ClickToolButton(w.form->ToolBoxButtons["TextTool"]);
  child.PaintBox1MouseDown(Qt::LeftButton, 0, 2, 2);
  child.PaintBox1MouseUp(Qt::LeftButton, 0, 2, 2);
  QApplication::processEvents();
  child.ImgView321->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &child, text);
  QApplication::processEvents();
}

// How many pixels of the file's first picture, as Pillow reads it, are not white.
int NonWhitePixels(const std::string& file) {
  const TPilPicture saved = DecodeWithPil(file);
  EXPECT_TRUE(saved.Error.empty()) << saved.Error;
  int drawn = 0;
  for (int y = 0; y < saved.Rgba.Height(); ++y)
    for (int x = 0; x < saved.Rgba.Width(); ++x)
      if ((saved.Rgba.Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++drawn;
  return drawn;
}

}  // namespace

// Save As of an animation writes the frames through the animation writers, which must take
// the text still typed over the current frame as the icon writers do.
TEST(CommandShortcuts, SaveAsOfAnAnimationWritesTheTypedText) {
  TempDir dir;
  const std::string opened = dir.File("frames.gif");
  RasterImage gif;
  gif.bitsPerPixel = 8;
  for (int i = 0; i < 2; ++i) {
    gif.frames.emplace_back(32, 32, 0xFFFFFFFFu);
    gif.frames.back().delay = 50;
  }
  WriteImageFile(opened, gif);

  ShortcutWindow w;
  w.form->OpenImageFile(opened, std::vector<int>(901, -1));
  QApplication::processEvents();
  TChildForm* child = w.Active();
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.DocKind, dkAnimation);
  ASSERT_EQ(child->doc.CurrentIndex(), 0);
  child->SetMagnification(1);
  TypeFloatingText(w, *child, "Hi");
  ASSERT_NE(child->FloatLayer, nullptr);
  ASSERT_EQ(child->TypedText, "Hi");

  w.answer = dir.File("saved.gif");
  w.messages.defaultAnswer = mrYes;
  EXPECT_TRUE(w.commands->ToolButton4Click());
  ASSERT_EQ(w.saveRequests.size(), 1u);
  EXPECT_EQ(child->FloatLayer, nullptr);
  EXPECT_FALSE(child->DocumentModified());
  ASSERT_TRUE(fs::exists(w.answer));
  EXPECT_GT(NonWhitePixels(w.answer), 0) << "the typed text was not written";
  EXPECT_TRUE(w.messages.alerts.empty());
}

// Closing asks to save whenever Save is enabled: with text still typed the window holds
// unsaved work even when the document's own flag is clear (as a save that wrote the images
// but left the text floating leaves it). Cancel keeps the window with the text unsaved, Yes
// writes the text and closes.
TEST(CommandShortcuts, ClosingWithTypedTextAsksToSaveIt) {
  TempDir dir;
  const std::string file = dir.File("typed.ico");
  ShortcutWindow w;
  TChildForm* child = OpenWhiteIcon(w, file);
  ASSERT_NE(child, nullptr);
  TypeFloatingText(w, *child, "Hi");
  ASSERT_NE(child->FloatLayer, nullptr);
  child->doc.Modified = false;
  EXPECT_TRUE(w.commands->File1Click().Save);
  EXPECT_TRUE(w.form->MenuItem("Save1")->isEnabled());

  QPointer<TChildForm> window(child);
  w.messages.Answer(mrCancel);
  w.commands->Close2Click();
  QApplication::processEvents();
  ASSERT_EQ(w.messages.questions.size(), 1u);
  EXPECT_NE(w.messages.questions[0].text.find("has been modified"), std::string::npos);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(child->DocumentModified()) << "the text is still unsaved work";
  EXPECT_EQ(NonWhitePixels(file), 0);

  w.messages.defaultAnswer = mrYes;  // save, and "Replace existing" when the save prompt is on
  w.commands->Close2Click();
  QApplication::processEvents();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(w.form->MDIChildCount(), 0);
  EXPECT_GT(NonWhitePixels(file), 0) << "the typed text was not written";
}
