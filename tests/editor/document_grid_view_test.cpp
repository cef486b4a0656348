// The library grid view of a document window, driven through its handlers offscreen.

#include "editor/document_grid_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>

#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/image_strip.h"
#include "editor/img_view32.h"
#include "platform/messages.h"

namespace {

// Brings up a document window without a main window: the host is installed before a form is made,
// and an MDI area gives the forms a shown parent. `area` is declared last, so it and whatever
// windows it still holds are destroyed while `host` and `messages` exist.
struct GridWindows {
  EditorHost host;
  ScriptedMessages messages;
  QMdiArea area;
  GridWindows() {
    SetEditorHost(&host);
    area.resize(900, 700);
    area.show();
  }
  ~GridWindows() {
    for (QMdiSubWindow* sub : area.subWindowList()) {
      // Clearing Modified before the close leaves the document with no changes to save.
      if (auto* f = qobject_cast<TChildForm*>(sub->widget())) f->doc.Modified = false;
      sub->close();
    }
    // Pending close events run here, while the host is still installed.
    QApplication::processEvents();
    SetEditorHost(nullptr);
  }
  // A library of `count` 32 x 32 icons named by their index, its grid shown 200 pixels wide.
  TChildForm* Library(int count, std::vector<int> groups = {}) {
    auto* form = new TChildForm();
    form->doc.DocKind = dkLibrary;
    for (int i = 0; i < count; ++i) {
      // Only icon 0 is made at 32 bits, so tests can tell its size label from the others.
      tMultiRec& r = form->doc.AddImage(32, 32, i == 0 ? 32 : 16);
      r.Image.Clear(0xFF00FF00u);
      r.Name = std::to_string(i);
      // Icons beyond the end of `groups` get 0. Icons given the same nonzero number act as one
      // group in the tests below.
      r.UniqueId = i < int(groups.size()) ? groups[size_t(i)] : 0;
    }
    form->SetCaption("/tmp/lib.icl");
    // The subwindow becomes the form's parent, so tests use the returned pointer but never delete
    // it.
    area.addSubWindow(form)->show();
    form->ShowDocument(0);
    // Image1Click switches between canvas and grid; this first call leaves the grid showing.
    form->Image1Click();
    QApplication::processEvents();
    // At 200 pixels a row holds four icons, with left edges at 10, 52, 94 and 136. A fifth would
    // end at 178 + 32 = 210, so icon 4 starts the second row.
    form->ViewerPanel->PaintBox5->setFixedWidth(200);
    QApplication::processEvents();
    return form;
  }
};

// The image has the paint box's size, so pixel coordinates match those given to the mouse
// handlers. It starts uninitialised: only pixels the handler paints have a defined value. Some
// tests drop the result and call this just to have a paint run before their checks.
QImage Painted(TDocumentGridView& view) {
  QImage image(view.PaintBox5->size(), QImage::Format_ARGB32);
  QPainter p(&image);
  view.PaintBox5Paint(p);
  return image;
}

// One digit per image in document order: "100010" means icons 0 and 4 are selected.
std::string Selection(const Document& doc) {
  std::string s;
  for (const auto& r : doc.Images) s += r->Selected ? '1' : '0';
  return s;
}

}  // namespace

TEST(DocumentGridView, CollapsingTheStripShowsTheGridAndExpandingLoadsTheSelection) {
  GridWindows w;
  TChildForm* form = w.Library(5);
  TDocumentGridView* view = form->ViewerPanel;
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(form->ImgView321->isVisible());
  EXPECT_EQ(form->StripPanel->width(), 12);
  EXPECT_EQ(view->EditBtn->toolTip(), "Edit the selected icon");
  EXPECT_EQ(view->SpeedButton9->toolTip(), "Duplicate the selected icon ");
  // x = 100 falls within icon 2, which spans 94 to 125.
  view->PaintBox5MouseDown(Qt::LeftButton, false, 100, 15);
  view->PaintBox5MouseUp(Qt::LeftButton, false, 100, 15);
  EXPECT_EQ(view->GridIndex, 2);
  view->EditBtn->click();
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(form->ImgView321->isVisible());
  EXPECT_EQ(form->StripPanel->width(), 104);
  EXPECT_EQ(form->doc.CurrentIndex(), 2);
  EXPECT_EQ(form->GaugeBar1->value(), 2);
}

// In the grid view the left column is a bare border: none of its labels, buttons or preview
// shows a sliver beside the grid. With the canvas back they come back, except one that was
// hidden before.
TEST(DocumentGridView, TheLeftColumnKeepsNoSliversOfItsControls) {
  GridWindows w;
  TChildForm* form = w.Library(3);
  // A failed ASSERT leaves only this lambda, not the test; the SCOPED_TRACE around each call tells
  // which showing failed.
  auto expectBareColumn = [&] {
    ASSERT_TRUE(form->ViewerPanel->isVisible());
    ASSERT_EQ(form->EPanel1->width(), 6);
    for (QWidget* child : form->EPanel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      EXPECT_FALSE(child->isVisible()) << child->objectName().toStdString();
    // The form is grabbed, not the column alone, so the picture holds what the window really shows
    // in that area.
    const QImage column = form->grab(form->EPanel1->geometry()).toImage();
    ASSERT_FALSE(column.isNull());
    // The corner pixel stands for the bare face colour, and each pixel that differs from it counts
    // as a sliver.
    const QRgb face = column.pixel(0, 0);
    int odd = 0;
    for (int y = 0; y < column.height(); ++y)
      for (int x = 0; x < column.width(); ++x) odd += column.pixel(x, y) != face;
    EXPECT_EQ(odd, 0) << "pixels of the column's controls show beside the grid";
  };
  {
    SCOPED_TRACE("first shown");
    expectBareColumn();
  }

  form->Image1Click();
  QApplication::processEvents();
  EXPECT_EQ(form->EPanel1->width(), 82);
  for (QWidget* w : {static_cast<QWidget*>(form->Label1), form->PaintBox2, static_cast<QWidget*>(form->slider1),
                     static_cast<QWidget*>(form->TestBtn)})
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();

  form->Label1->setText("4");
  // Hidden while the canvas is showing, so going to the grid and back has to remember it. Simply
  // showing each child again would fail the last check.
  form->TestBtn->hide();
  form->Image1Click();
  QApplication::processEvents();
  {
    SCOPED_TRACE("shown again");
    expectBareColumn();
  }
  form->Image1Click();
  QApplication::processEvents();
  EXPECT_TRUE(form->Label1->isVisible());
  EXPECT_TRUE(form->PaintBox2->isVisible());
  EXPECT_FALSE(form->TestBtn->isVisible()) << "a control hidden before the grid stays hidden";
}

TEST(DocumentGridView, ClicksShiftClicksAndFrames) {
  GridWindows w;
  TChildForm* form = w.Library(6, {0, 8, 8, 8});
  TDocumentGridView* view = form->ViewerPanel;
  // Press and release at the same point, so no drag comes between them.
  auto click = [&](int x, int y, bool shift) {
    view->PaintBox5MouseDown(Qt::LeftButton, shift, x, y);
    view->PaintBox5MouseUp(Qt::LeftButton, shift, x, y);
  };
  click(15, 15, false);
  EXPECT_EQ(Selection(form->doc), "100000");
  click(15, 60, true);  // icon 4 added
  EXPECT_EQ(Selection(form->doc), "100010");
  click(15, 60, true);  // a Shift-click on a selected icon removes it
  EXPECT_EQ(Selection(form->doc), "100000");
  click(100, 15, false);  // icon 2 alone, its group framed in blue
  EXPECT_EQ(Selection(form->doc), "001000");
  QImage painted = Painted(*view);
  // Icon 2 starts at x = 94 and its red frame lies 4 pixels outside, at 90. The blue group frames
  // lie 3 pixels outside, so icon 1's is at 52 - 3 = 49.
  EXPECT_EQ(painted.pixel(94 - 4, 20), qRgb(255, 0, 0));   // red frame of icon 2
  EXPECT_EQ(painted.pixel(52 - 3, 20), qRgb(0, 0, 255));   // blue frame of icon 1
  EXPECT_EQ(painted.pixel(136 - 3, 20), qRgb(0, 0, 255));  // and of icon 3
  // Icon 0 is not in group 8, so it gets no blue frame.
  EXPECT_NE(painted.pixel(10 - 3, 20), qRgb(0, 0, 255));
  EXPECT_EQ(view->Label5->text(), "32x32x16");
  EXPECT_EQ(view->Edit1->text(), "2");
  // Renaming names the whole group.
  view->Edit1->setText("arrows");
  // Only icon 2 is selected, so icons 1 and 3 can get the name only through their shared UniqueId;
  // icon 4 has 0 and keeps its own.
  EXPECT_EQ(form->doc.Images.At(1)->Name, "arrows");
  EXPECT_EQ(form->doc.Images.At(3)->Name, "arrows");
  EXPECT_EQ(form->doc.Images.At(4)->Name, "4");
  click(15, 15, false);
  Painted(*view);
  EXPECT_EQ(view->Label5->text(), "32x32x16M (32 bit XP)");
}

TEST(DocumentGridView, DraggingTheSelectionMovesItsGroupWhole) {
  GridWindows w;
  TChildForm* form = w.Library(6, {0, 8, 8, 0});
  TDocumentGridView* view = form->ViewerPanel;
  view->PaintBox5MouseDown(Qt::LeftButton, false, 60, 15);
  view->PaintBox5MouseUp(Qt::LeftButton, false, 60, 15);  // icon 1 and its group
  Painted(*view);
  // The first click selected icon 1; pressing again on the selected icon is what arms the move.
  view->PaintBox5MouseDown(Qt::LeftButton, false, 60, 15);
  EXPECT_TRUE(view->GridMoveArmed);
  view->PaintBox5MouseMove(60, 60);  // over icon 5
  EXPECT_TRUE(view->GridDropShown);
  EXPECT_FALSE(view->PaintBox7->isHidden());
  view->PaintBox5MouseUp(Qt::LeftButton, false, 60, 60);
  std::string order;
  for (const auto& r : form->doc.Images) order += r->Name;
  // Icons 1 and 2 leave 0345 and go in behind icon 5, the one under the pointer: 034512. Insertion
  // before it would give 034125.
  EXPECT_EQ(order, "034512");
  EXPECT_TRUE(form->doc.Modified);
  EXPECT_TRUE(view->PaintBox7->isHidden());
}

TEST(DocumentGridView, EmptyLibrariesDoNothing) {
  GridWindows w;
  TChildForm* form = w.Library(1);
  TDocumentGridView* view = form->ViewerPanel;
  // Emptied after the grid was shown, so the handlers below run with a view that was set up for
  // one icon.
  form->doc.Images.Clear();
  Painted(*view);
  EXPECT_FALSE(view->EditBtn->isEnabled());
  view->PaintBox5MouseDown(Qt::LeftButton, false, 15, 15);
  view->PaintBox5MouseUp(Qt::LeftButton, false, 15, 15);
  view->OvcFourWaySpinner1Click(SpinDirection::Right);
  EXPECT_EQ(form->doc.ImageCount(), 0);
  EXPECT_FALSE(view->GridMoveArmed);
}

TEST(DocumentGridView, DropsComeOnlyFromOpenWindowsOfThisProgram) {
  GridWindows w;
  TChildForm* source = w.Library(3);
  TChildForm* target = w.Library(1);
  source->doc.Images.At(1)->Selected = 1;
  // A nonzero hot spot, so the check after the drop proves that it came across with the image.
  source->doc.Images.At(1)->HotSpotX = 6;
  std::unique_ptr<QMimeData> mime(DocumentGridMimeData(*source));
  EXPECT_EQ(DocumentGridDragSource(mime.get()), source);
  // A window refuses a payload made from itself, so the count of 2 below comes from the other
  // window's drop alone.
  EXPECT_FALSE(target->ViewerPanel->PaintBox5DragDrop(std::unique_ptr<QMimeData>(DocumentGridMimeData(*target)).get()));
  ASSERT_TRUE(target->ViewerPanel->PaintBox5DragDrop(mime.get()));
  ASSERT_EQ(target->doc.ImageCount(), 2);
  EXPECT_EQ(target->doc.Images.At(1)->Name, "1");
  EXPECT_EQ(target->doc.Images.At(1)->HotSpotX, 6);
  // The added image has UniqueId -1, not the source's 0.
  EXPECT_EQ(target->doc.Images.At(1)->UniqueId, -1);

  // Another process's payload, or a bare number, names no window.
  QMimeData foreign;
  foreign.setData(kDocumentGridMimeType, "1:1");
  EXPECT_EQ(DocumentGridDragSource(&foreign), nullptr);
  QMimeData bare;
  bare.setData(kDocumentGridMimeType, "12345");
  EXPECT_EQ(DocumentGridDragSource(&bare), nullptr);

  // The source closed before the drop: nothing is added.
  source->doc.Modified = false;
  source->parentWidget()->close();
  QApplication::processEvents();
  // processEvents does not deliver deferred deletes here, so they are sent explicitly. After this
  // `source` is dangling and must not be used.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The same payload found its window earlier; the lookup has to notice that the window is gone.
  EXPECT_EQ(DocumentGridDragSource(mime.get()), nullptr);
  EXPECT_FALSE(target->ViewerPanel->PaintBox5DragDrop(mime.get()));
  EXPECT_EQ(target->doc.ImageCount(), 2);
}
