// The Effects items and the "Effects" tool button of the real main window: enabled with a
// document open, opening the dialog on their page, and writing an OK back into the document
// as one undo step.

#include "effects/effects_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "effects/effect_registry.h"
#include "effects/effects_form.h"
#include "effects/effects_menu.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

namespace {

// A real main window with the document and Effects commands installed, whose dialog is swapped for
// a function that records each request and returns a prepared answer. The installed function holds
// a pointer to this object, so the object must stay where it was built for as long as the window
// lives.
struct EffectsWindow {
  ScriptedMessages messages;
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;
  std::vector<EffectsDialogRequest> requests;
  // Left empty, it stands for a cancelled dialog.
  std::optional<EffectsDialogAnswer> answer;  // what the stand-in dialog answers
  bool standIn = true;

  EffectsWindow() {
    form->DontSaveSettings = true;
    commands = &InstallDocumentCommands(*form);
    InstallEffectsCommands(*form, *commands, [this](const EffectsDialogRequest& r) {
      requests.push_back(r);
      // Cleared in the stored copy only; r still carries the picture for the real dialog below.
      // Keeping the pointer would leave it dangling after the call.
      requests.back().source = nullptr;  // the picture lives only during the call
      return standIn ? answer : RunEffectsDialog(form, r);
    });
    form->resize(1000, 760);
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form, kTestPatienceMs));
    QApplication::processEvents();
  }
  ~EffectsWindow() {
    // Marks every document as unmodified, so that no unsaved changes are left to deal with when
    // the window is deleted.
    for (DocumentWindow* d : form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
    // Deleted in the destructor body, while the members, the scripted messages among them, still
    // exist. The events left over are then handled before those go too.
    delete form;
    QApplication::processEvents();
  }
  TChildForm* Active() { return dynamic_cast<TChildForm*>(form->ActiveDocument()); }
  // The result is null when the active document is not a TChildForm, so callers check it first.
  TChildForm* NewDocument() {
    form->MenuItem("New1ImageFavicon1")->trigger();
    QApplication::processEvents();
    return Active();
  }
};

TEST(EffectsCommands, ItemsAndToolButtonWaitForADocument) {
  EffectsWindow w;
  QToolButton* button = w.form->ToolButton(12);
  ASSERT_NE(button, nullptr);
  // The states are brought up to date by hand before they are read, here and again after the
  // document is made.
  w.form->RefreshCommandStates();
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(w.form->MenuItem("Color1")->isEnabled());
  ASSERT_NE(w.NewDocument(), nullptr);
  w.form->RefreshCommandStates();
  EXPECT_TRUE(button->isEnabled());
  // Every item whose effect the program has; the others wait for their effect.
  for (const EffectMenuEntry& e : EffectMenuEntries())
    EXPECT_EQ(w.form->MenuItem(e.item)->isEnabled(), EffectRegistry::Instance().Find(e.page) != nullptr) << e.item;
  for (const char* submenu : {"Color1", "Frame1", "Frame11", "Special1"})
    EXPECT_TRUE(w.form->MenuItem(submenu)->isEnabled()) << submenu;
}

TEST(EffectsCommands, ItemsOpenTheirPageWithTheDocumentsPicture) {
  EffectsWindow w;
  TChildForm* child = w.NewDocument();
  ASSERT_NE(child, nullptr);
  w.form->TextureDir = "/textures";
  w.form->PluginDir = "/plugins";
  w.form->MenuItem("Tilemaker1")->trigger();
  w.form->MenuItem("GammaCorrection1")->trigger();
  QTest::mouseClick(w.form->ToolButton(12), Qt::LeftButton);
  ASSERT_EQ(w.requests.size(), 3u);
  EXPECT_EQ(w.requests[0].page, "Tile Maker");
  EXPECT_EQ(w.requests[1].page, "Gamma Correction");
  EXPECT_EQ(w.requests[2].page, "Brightness");
  EXPECT_EQ(w.requests[0].textureDir, "/textures");
  EXPECT_EQ(w.requests[0].pluginDir, "/plugins");
  // Cancelled every time: nothing changed.
  EXPECT_FALSE(child->doc.Modified);
  EXPECT_FALSE(child->doc.CanUndo());
}

// OK writes the result back as one step: colours from the result, the former alpha while
// the dialog kept the transparency (paper colour under alpha 0), opaque once it did not.
TEST(EffectsCommands, OkWritesTheResultBackAsOneUndoStep) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    EffectsWindow w;
    TChildForm* child = w.NewDocument();
    ASSERT_NE(child, nullptr);
    // A reference, so the checks after OK, Undo and Redo read the document's live canvas. The
    // copies before and after hold the fixed states to compare with.
    TBitmap32& canvas = child->doc.Canvas;
    // Three pixels, one for each alpha case: fully clear, half clear and opaque.
    canvas.SetPixel(0, 0, 0x00123456u);
    canvas.SetPixel(1, 0, 0x80FF0000u);
    canvas.SetPixel(2, 0, 0xFF00FF00u);
    child->PushUndo();  // the pixels as a drawing step
    child->StoreCurrentImage();
    const TBitmap32 before(canvas);
    EffectsDialogAnswer a;
    a.result.SetSize(canvas.Width(), canvas.Height());
    a.result.Clear(0xFF102030u);
    a.keepTransparency = keep;
    a.textureDir = "/t2";
    a.pluginDir = "/p2";
    w.answer = a;
    w.form->MenuItem("Blur1")->trigger();
    ASSERT_EQ(w.requests.size(), 1u);
    EXPECT_TRUE(child->doc.Modified);
    EXPECT_EQ(w.form->TextureDir, "/t2");
    EXPECT_EQ(w.form->PluginDir, "/p2");
    // The paper colour with its alpha set to 0. A clear pixel takes this instead of the result's
    // colour when transparency is kept, while the pixel with alpha 80 becomes 0x80102030.
    const TColor32 paper = 0x00FFFFFFu & w.form->PaperColor;
    EXPECT_EQ(canvas.Pixel(0, 0), keep ? paper : 0xFF102030u);
    EXPECT_EQ(canvas.Pixel(1, 0), keep ? 0x80102030u : 0xFF102030u);
    EXPECT_EQ(canvas.Pixel(2, 0), 0xFF102030u);
    const TBitmap32 after(canvas);
    child->Undo();
    // A single Undo has to restore all three pixels, which shows that the OK was stored as one
    // step. After one Redo nothing may be left to redo.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.Pixel(x, 0), before.Pixel(x, 0)) << x;
    child->Redo();
    EXPECT_EQ(canvas.Pixel(1, 0), after.Pixel(1, 0));
    EXPECT_FALSE(child->doc.CanRedo());
  }
}

TEST(EffectsCommands, F3OpensTheRealDialogOnGammaAndOkChangesTheCanvas) {
  EffectsWindow w;
  w.standIn = false;
  TChildForm* child = w.NewDocument();
  ASSERT_NE(child, nullptr);
  child->doc.Canvas.Clear(0xFF406080u);
  child->StoreCurrentImage();
  std::string page, listed;
  // Must be queued before the key press. The modal dialog runs its own event loop and holds up the
  // lines after it, so these clicks can only be made from inside that loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TEffectsForm*>(QApplication::activeModalWidget());
    // If the dialog did not open, page and listed stay empty and the comparisons below fail.
    if (!dialog) return;
    page = dialog->ActivePageName();
    if (dialog->ListBox1->currentItem()) listed = dialog->ListBox1->currentItem()->text().toStdString();
    dialog->ListBox1Click("Convert to Grays");
    // The order of the two clicks matters: BitBtn5 has to apply the effect before BitBtn2 accepts
    // it, as a session keeps OK disabled until an Apply has run.
    QTest::mouseClick(dialog->BitBtn5, Qt::LeftButton);
    QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
  });
  QTest::keyClick(w.form, Qt::Key_F3);
  QApplication::processEvents();
  EXPECT_EQ(page, "Gamma Correction");
  EXPECT_EQ(listed, "Gamma Correction");
  const TColor32 p = child->doc.Canvas.Pixel(3, 3);
  // Equal red, green and blue show that the grey conversion reached the canvas; the start colour
  // 406080 has three different ones.
  EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
  EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
  EXPECT_NE(p, 0xFF406080u);
  EXPECT_TRUE(child->doc.CanUndo());
}

}  // namespace
