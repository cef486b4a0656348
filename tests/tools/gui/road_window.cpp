// The main window as the program shows it, with the document commands installed, opening the
// files named on the command line. Once the first document shows, one line on standard
// output gives where its canvas lies on the screen:
//   CANVAS <left> <top> <magnification>
// so a script can point the mouse at image pixels.

#include <QApplication>
#include <QMdiSubWindow>
#include <QTimer>
#include <cstdio>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "common/dialog_message_service.h"
#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "shell/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv, argv + argc);
  DialogMessageService messages;
  SetMessageService(&messages);
  TMainForm form(args);
  form.DontSaveSettings = true;
  messages.CreateAlertDialog(&form);
  InstallDocumentCommands(form);
  form.resize(1100, 800);
  form.move(0, 0);
  form.show();
  auto* poll = new QTimer(&form);
  QObject::connect(poll, &QTimer::timeout, [&form, poll] {
    auto* child = dynamic_cast<TChildForm*>(form.ActiveDocument());
    if (!child || !child->ImgView321->isVisible()) return;
    QPoint origin = child->ImgView321->viewport()->mapToGlobal(QPoint(0, 0));
    std::printf("CANVAS %d %d %d\n", origin.x(), origin.y(), child->ImgView321->Scale());
    std::fflush(stdout);
    poll->stop();
  });
  poll->start(200);
  int rc = app.exec();
  SetMessageService(nullptr);
  return rc;
}
