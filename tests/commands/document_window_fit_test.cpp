// A new or opened document's window lies inside the main window's work area, and its first
// zoom is the zoom new views take, lowered only as far as the whole magnified image needs to
// fit that area.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include "commands/formats_bridge.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "shell/mru_file_list.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kNewViewZoom = 9;

struct FitWindow {
  ScriptedMessages messages;
  TMainForm* form = new TMainForm({"tessarine"});
  FitWindow() {
    form->DontSaveSettings = true;
    InstallDocumentCommands(*form);
    form->Magnify = kNewViewZoom;
    form->AutoResize = false;
    form->MaxImage = false;
    form->resize(1024, 768);
    form->show();
    QApplication::processEvents();
  }
  ~FitWindow() {
    for (DocumentWindow* d : form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }
  TChildForm* Active() { return dynamic_cast<TChildForm*>(form->ActiveDocument()); }
};

// Checks the window of `child` showing a side x side image. Pictures of the small X and
// handheld formats open in a window of their own size, which need not show them whole.
void ExpectFitted(FitWindow& w, TChildForm& child, int side, bool sizedToImage = true) {
  QApplication::processEvents();
  auto* frame = qobject_cast<QMdiSubWindow*>(child.parentWidget());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  const QRect workspace = w.form->MDIArea()->viewport()->rect();
  EXPECT_TRUE(workspace.contains(frame->geometry()))
      << "window " << frame->geometry().x() << "," << frame->geometry().y() << " " << frame->width() << "x"
      << frame->height() << " in a work area of " << workspace.width() << "x" << workspace.height();

  const int zoom = int(child.Magnification);
  EXPECT_EQ(child.slider1->value(), zoom);
  EXPECT_GE(zoom, 1);
  EXPECT_LE(zoom, kNewViewZoom);
  // What the window needs besides the canvas, and the most canvas the work area can hold.
  const QSize panels = frame->size() - child.ImgView321->maximumViewportSize();
  const QSize room = workspace.size() - panels;
  if (zoom > 1 && sizedToImage) {
    // Shown whole: the window is large enough for the magnified image.
    EXPECT_LE(side * zoom, child.ImgView321->maximumViewportSize().width());
    EXPECT_LE(side * zoom, child.ImgView321->maximumViewportSize().height());
  }
  if (zoom < kNewViewZoom && sizedToImage) {
    // The largest that fits: one step more would not.
    EXPECT_TRUE(side * (zoom + 1) > room.width() || side * (zoom + 1) > room.height()) << "zoom " << zoom;
  }
  // The zoom new views take is the user's, not this window's.
  EXPECT_EQ(w.form->Magnify, kNewViewZoom);
}

}  // namespace

TEST(DocumentWindowFit, NewDocumentsFitTheWorkArea) {
  struct Case {
    int side;
    int zoom;  // 0: whatever fits between 1 and the new-view zoom
  };
  for (const Case c :
       {Case{16, kNewViewZoom}, Case{32, kNewViewZoom}, Case{48, kNewViewZoom}, Case{256, 0}, Case{1024, 1}}) {
    SCOPED_TRACE(c.side);
    FitWindow w;
    auto* child = dynamic_cast<TChildForm*>(w.form->NewFile("fit", c.side, c.side, 4, 2));
    ASSERT_NE(child, nullptr);
    ExpectFitted(w, *child, c.side);
    if (c.zoom) EXPECT_EQ(int(child->Magnification), c.zoom);
    if (c.side == 256) EXPECT_GT(int(child->Magnification), 1) << "a 256-pixel image fits at 2 in 1024 x 768";
  }
}

TEST(DocumentWindowFit, OpenedLargePicturesFitAndASmallOneAfterThemOpensAtTheUsualZoom) {
  TempDir dir;
  const std::string large = dir.File("large.ico"), pixmap = dir.File("large.xpm"), small = dir.File("small.ico");
  for (auto [file, side] : {std::pair{large, 256}, std::pair{pixmap, 256}, std::pair{small, 16}}) {
    Document made;
    made.AddImage(side, side, 32);
    WriteDocumentFile(made, file);
  }
  FitWindow w;
  w.form->OpenImageFile(large, std::vector<int>(901, -1));
  ASSERT_NE(w.Active(), nullptr);
  ExpectFitted(w, *w.Active(), 256);
  const int iconZoom = int(w.Active()->Magnification);
  EXPECT_LT(iconZoom, kNewViewZoom);
  // The same picture as a pixmap opens in its own kind of window, at the same zoom.
  w.form->OpenImageFile(pixmap, std::vector<int>(901, -1));
  ASSERT_NE(w.Active(), nullptr);
  ASSERT_EQ(w.Active()->Caption().toStdString(), pixmap);
  ExpectFitted(w, *w.Active(), 256, false);
  EXPECT_EQ(int(w.Active()->Magnification), iconZoom);

  w.form->OpenImageFile(small, std::vector<int>(901, -1));
  ASSERT_NE(w.Active(), nullptr);
  ExpectFitted(w, *w.Active(), 16);
  EXPECT_EQ(int(w.Active()->Magnification), kNewViewZoom);
}

// "Open Icons into a full screen (maximized) editing window" was read only by the import
// window and the Create Icon assistant: File > Open, the recent list and the command line
// opened a normal window.
TEST(DocumentWindowFit, TheFullScreenOptionHoldsForEveryRoadAFileComesIn) {
  TempDir dir;
  const std::string icon = dir.File("one.ico"), other = dir.File("two.ico");
  for (const std::string& file : {icon, other}) {
    Document made;
    made.AddImage(32, 32, 32);
    WriteDocumentFile(made, file);
  }
  auto maximised = [](TChildForm* child) {
    QApplication::processEvents();
    auto* frame = child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
    return frame && frame->isMaximized();
  };
  for (bool option : {false, true}) {
    SCOPED_TRACE(option ? "ticked" : "not ticked");
    {
      FitWindow w;
      w.form->MaxImage = option;
      w.form->OpenImageFile(icon, std::vector<int>(101, -1));  // what File > Open runs
      EXPECT_EQ(maximised(w.Active()), option) << "File > Open";
      for (QMdiSubWindow* sub : w.form->MDIArea()->subWindowList()) sub->showNormal();
      emit w.form->MRUFileList1->MRUItemClick(QString::fromStdString(other));
      ASSERT_NE(w.Active(), nullptr);
      EXPECT_EQ(w.Active()->doc.FileName, other);
      EXPECT_EQ(maximised(w.Active()), option) << "recent list";
    }
    ScriptedMessages messages;
    auto* form = new TMainForm({"tessarine", icon});
    form->DontSaveSettings = true;
    form->MaxImage = option;
    form->ShowCreateIcon = false;
    InstallDocumentCommands(*form);
    form->show();
    form->FormActivate();
    auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(maximised(child), option) << "command line";
    child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }
}
