// The icon test: the file it writes, the pointer it makes of it, the wallpaper, and that the
// file goes when the window closes.

#include "editor/test_icon_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>

#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/editor_host.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/screen_cursors.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_support.h"

TEST(TestIconForm, ACursorKeepsItsHotSpotAndAnAnimationItsFramesAndRates) {
  TempDir dir;
  Document cursor;
  cursor.AddImage(48, 48, 32).Image.Clear(0xFF102030u);
  cursor.LoadImageIntoCanvas(0);
  // Set after the image is loaded, as an edit in the open document. The pointer has to show it
  // without the document being saved first.
  cursor.HotSpotX = 5;
  cursor.HotSpotY = 6;
  cursor.Modified = true;
  std::string file;
  TCursorFrames made = PrepareCursorTest(cursor, dir.Path(), file);
  EXPECT_EQ(std::filesystem::path(file).parent_path().string(), dir.Path());
  ASSERT_EQ(made.Frames.size(), 1u);
  EXPECT_EQ(made.Frames[0].hotSpot(), QPoint(5, 6));
  EXPECT_EQ(made.Frames[0].pixmap().width(), 48);
  EXPECT_EQ(made.Frames[0].pixmap().toImage().pixel(10, 10), 0xFF102030u);
  // Making the test file is not a save: a modified document stays modified, and the animation
  // below stays unmodified.
  EXPECT_TRUE(cursor.Modified);

  Document anim;
  anim.DocKind = dkAnimation;
  for (int delay : {6, 30, 60}) anim.AddImage(32, 32, 16).Delay = delay;
  anim.LoadImageIntoCanvas(0);
  TCursorFrames frames = PrepareCursorTest(anim, dir.Path(), file);
  // The delays count sixtieths of a second: 6 * 1000 / 60 = 100 ms, 30 gives 500 and 60 gives
  // 1000.
  EXPECT_EQ(frames.RatesMs, (std::vector<int>{100, 500, 1000}));
  EXPECT_FALSE(anim.Modified);
}

TEST(TestIconForm, ThePointerCoversTheProgramWhileShownAndCycles) {
  TTestIconForm form;
  TCursorFrames frames;
  QImage a(16, 16, QImage::Format_ARGB32), b(16, 16, QImage::Format_ARGB32);
  a.fill(Qt::red);
  b.fill(Qt::blue);
  // The hot spots differ, so reading one back tells which frame is in use.
  frames.Frames = {QCursor(QPixmap::fromImage(a), 1, 2), QCursor(QPixmap::fromImage(b), 3, 4)};
  frames.RatesMs = {10, 10};
  form.SetTestCursor(frames);
  EXPECT_EQ(ScreenCursor(TTestIconForm::kTestCursorId).hotSpot(), QPoint(1, 2));
  form.show();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(1, 2));
  // The frame changes on a timer, so the test lets events run until it has moved and does not
  // count on a fixed delay.
  ASSERT_TRUE(WaitForEvents([&] { return form.CursorFrame() != 0; }));
  EXPECT_EQ(form.CursorFrame(), 1);
  EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(3, 4));
  form.hide();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(TestIconForm, TheWindowShowsTheWallpaperAndItsFileGoesWhenItCloses) {
  TempDir dir;
  EXPECT_EQ(DesktopWallpaper(), "");
  QImage wall(20, 10, QImage::Format_RGB32);
  wall.fill(Qt::green);
  ASSERT_TRUE(wall.save(QString::fromStdString(dir.File("wall.png"))));
  {
    RegIniFile desktop("control panel");
    desktop.WriteString("Desktop", "Wallpaper", dir.File("wall.png"));
  }
  EditorHost host;
  SetEditorHost(&host);
  ScriptedMessages messages;
  auto* form = new TChildForm();
  form->doc.AddImage(48, 48, 16);
  form->ShowDocument(0);
  std::string testFile;
  int shown = 0;
  // Stands in for showing the dialog. The test file exists just while the window is open, so its
  // path has to be picked up inside this call.
  SetDocumentDialogRunner([&](QDialog& d) {
    // The cast is to a reference, so a dialog of another class throws and cannot pass unnoticed.
    auto& f = dynamic_cast<TTestIconForm&>(d);
    ++shown;
    EXPECT_EQ(f.windowTitle(), "Test (32x32)");
    EXPECT_EQ(f.Background->pixmap().width(), 20);
    for (const auto& entry : std::filesystem::directory_iterator(UserTempFolder()))
      if (entry.path().extension() == ".cur") testFile = entry.path().string();
    return int(mrOk);
  });
  form->TestBtnClick();
  // The runner refers to local variables of this test and must not outlive them.
  SetDocumentDialogRunner(nullptr);
  EXPECT_EQ(shown, 1);
  // Without this the next check would prove nothing, because an empty path does not exist either.
  ASSERT_FALSE(testFile.empty());
  EXPECT_FALSE(std::filesystem::exists(testFile));
  EXPECT_TRUE(messages.alerts.empty());
  {
    RegIniFile desktop("control panel");
    // The setting is outside this test's objects, so it is removed by hand; the test itself starts
    // by expecting no wallpaper.
    desktop.DeleteKey("Desktop", "Wallpaper");
  }
  form->doc.Modified = false;
  delete form;
  SetEditorHost(nullptr);
}
