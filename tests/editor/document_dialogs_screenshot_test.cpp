// Pictures of the library grid of a document window (selection and group frames, the ghost
// of a dragged selection), "Add icon to..." and the document dialogs, for review. Runs only
// when TESS_SCREENSHOT_DIR names the folder to write into (tests/editor/screenshot_lists.sh).

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <cstdlib>

#include "editor/add_frame_form.h"
#include "editor/author_form.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/document_grid_view.h"
#include "editor/editor_host.h"
#include "editor/hot_spot_form.h"
#include "editor/set_grid_form.h"
#include "editor/test_icon_form.h"
#include "platform/messages.h"

TEST(DocumentDialogs, Screenshot) {
  const char* out = std::getenv("TESS_SCREENSHOT_DIR");
  if (out == nullptr) GTEST_SKIP() << "TESS_SCREENSHOT_DIR not set";
  const QString dir = QString(out) + "/";
  EditorHost host;
  SetEditorHost(&host);
  ScriptedMessages messages;
  QMdiArea area;
  area.resize(700, 500);
  area.show();
  // Created with new because addSubWindow wraps the form in a sub-window that takes ownership of
  // it.
  auto* form = new TChildForm();
  form->doc.DocKind = dkLibrary;
  const TColor32 colours[] = {0xFFE04040u, 0xFF40A040u, 0xFF4060E0u, 0xFFE0C040u};
  for (int i = 0; i < 14; ++i) {
    // Icons 0, 4, 8 and 12 are 48 pixels wide and the others 32, so the grid has to place mixed
    // sizes in equal cells.
    const int side = i % 4 == 0 ? 48 : 32;
    tMultiRec& r = form->doc.AddImage(side, side, 16);
    r.Image.Clear(colours[i % 4]);
    r.Name = "Icon " + std::to_string(i);
    // Icons 2, 3 and 4 share one id and form a group. Zero leaves an icon on its own.
    r.UniqueId = i >= 2 && i <= 4 ? 77 : 0;
  }
  form->SetCaption("/home/user/icons.icl");
  QMdiSubWindow* sub = area.addSubWindow(form);
  sub->resize(640, 460);
  sub->show();
  form->ShowDocument(0);
  form->Image1Click();
  QApplication::processEvents();
  TDocumentGridView* view = form->ViewerPanel;
  const LibraryGrid grid = view->Layout();
  // Ten pixels in from the icon's corner, so that the press lands on the icon and not in the gap
  // beside it.
  auto cell = [&](int i) { return grid.IconOrigin(i) + QPoint(10, 10); };
  view->PaintBox5MouseDown(Qt::LeftButton, false, cell(3).x(), cell(3).y());
  view->PaintBox5MouseUp(Qt::LeftButton, false, cell(3).x(), cell(3).y());
  // Icon 3 belongs to the group and icon 8 to none, so the picture shows both kinds of frame.
  view->PaintBox5MouseDown(Qt::LeftButton, true, cell(8).x(), cell(8).y());
  view->PaintBox5MouseUp(Qt::LeftButton, true, cell(8).x(), cell(8).y());
  view->update();
  QApplication::processEvents();
  sub->grab().save(dir + "document_grid.png");
  view->PaintBox5MouseDown(Qt::LeftButton, false, cell(3).x(), cell(3).y());
  // The ghost exists only while the button is held, so the picture is taken between this move and
  // the release.
  view->PaintBox5MouseMove(cell(11).x(), cell(11).y());
  QApplication::processEvents();
  sub->grab().save(dir + "document_grid_ghost.png");
  view->PaintBox5MouseUp(Qt::LeftButton, false, cell(11).x(), cell(11).y());

  auto* other = new TChildForm();
  other->doc.AddImage(32, 32, 16);
  other->SetCaption("/home/user/pointer.ani");
  other->doc.DocKind = dkAnimation;
  area.addSubWindow(other)->show();
  other->ShowDocument(0);
  // Stands in for the modal loop, which would wait for a user. It takes the picture while the
  // dialog is up and answers Cancel, so no icon is added. The runner is reset right after the
  // click, so that later dialogs do not use it.
  SetDocumentDialogRunner([&](QDialog& d) {
    d.show();
    QApplication::processEvents();
    d.grab().save(dir + "add_icon_to.png");
    return int(mrCancel);
  });
  other->SpeedButton3Click();
  SetDocumentDialogRunner(nullptr);

  // Shows each dialog without a modal loop. Events are processed before the grab, so that layout
  // and painting are done.
  auto shoot = [&](QDialog& d, const char* name) {
    d.show();
    QApplication::processEvents();
    d.grab().save(dir + name);
    d.hide();
  };
  THotSpotForm hot;
  // Shown by hand, because no document stands behind this form to decide whether the box applies.
  hot.CheckBox1->show();
  shoot(hot, "hot_spot.png");
  TAuthorform author;
  author.Edit1->setText("Spinner");
  author.Edit2->setText("Someone");
  shoot(author, "author.png");
  TSetGridForm grid1;
  shoot(grid1, "set_grid.png");
  // A second form is needed, because UseAsCustomSize alters the one it is called on.
  TSetGridForm custom;
  custom.UseAsCustomSize();
  shoot(custom, "custom_size.png");
  TTestIconForm test;
  test.setWindowTitle("Test (32x32)");
  shoot(test, "icon_test.png");

  for (QMdiSubWindow* s : area.subWindowList()) {
    // A modified document asks before it closes, so the mark is cleared first and no question
    // comes up.
    if (auto* f = qobject_cast<TChildForm*>(s->widget())) f->doc.Modified = false;
    s->close();
  }
  QApplication::processEvents();
  SetEditorHost(nullptr);
}
