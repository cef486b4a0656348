/*
 * Walks through the viewer's list as a user would, selecting each row and saving what the window
 * then shows. The results go to list.txt and to numbered files beside it.
 */
#include "viewer/viewer_test_hook.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <fstream>

#include "viewer/viewer_form.h"

void RecordingMessages::Alert(const std::string& caption, const std::string& text) {
  ScriptedMessages::Alert(caption, text);
  std::string flat = text;
  for (size_t at = flat.find('\n'); at != std::string::npos; at = flat.find('\n', at + 2)) flat.replace(at, 1, "\\n");
  // The temporary stream closes at the end of the statement, so each alert is in the file before
  // the program goes on.
  std::ofstream(path_, std::ios::app) << caption << '|' << flat << '\n';
}

// Returns 2 if list.txt cannot be opened. Three lines for caption, status and buttons come before
// the entry lines.
int DumpViewerForTests(TForm1& form, const QString& folder) {
  QFile list(folder + "/list.txt");
  if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 2;
  QTextStream out(&list);
  out << "caption|" << form.windowTitle() << "\n";
  out << "status|" << form.StatusPanel->text() << "\n";
  out << "buttons|" << (form.SpeedButton1->isHidden() ? "" : "Export ")
      << (form.SpeedButton2->isHidden() ? "" : "Print ") << "\n";
  form.Image1->pixmap().toImage().save(folder + "/icon.png");
  for (int i = 0; i < form.ListBox1->count(); ++i) {
    form.ListBox1->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
    // Pending events are handled before the view is read, so that it has caught up with the new
    // selection.
    QApplication::processEvents();
    const QString view = form.ShownView();
    out << form.ListBox1->item(i)->text() << "|" << view << "|" << form.spSkinStdLabel1->text() << "\n";
    if (view == "text") {
      // File numbers are list rows counted from 0, and rows whose view is "none" leave a gap.
      QFile text(folder + QString("/entry%1.txt").arg(i));
      if (text.open(QIODevice::WriteOnly)) text.write(form.Memo1->toPlainText().toUtf8());
    } else if (view != "none") {
      form.ShownPicture().save(folder + QString("/entry%1.png").arg(i));
    }
  }
  return 0;
}
