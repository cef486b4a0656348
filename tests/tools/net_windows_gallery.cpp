// tess-net-gallery OUTDIR: the e-mail window, the download dialog and the download progress
// window filled with sample contents, each saved as a picture for tests/shell/screenshot_net.sh.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdio>
#include <filesystem>

#include "platform/binary_file.h"
#include "platform/registry.h"
#include "shell/email_lists.h"
#include "shell/http_form.h"
#include "shell/int_wait_form.h"
#include "shell/smtp_form.h"

namespace {

bool Save(QWidget& w, const std::string& path) {
  w.show();
  QApplication::processEvents();
  bool ok = w.grab().save(QString::fromStdString(path));
  std::printf("%s %s\n", ok ? "saved" : "FAILED", path.c_str());
  return ok;
}

}  // namespace

// Exits with 2 when OUTDIR is missing, 1 when a picture could not be saved and 0 otherwise.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tess-net-gallery OUTDIR\n");
    return 2;
  }
  const std::string out = argv[1];
  std::filesystem::create_directories(out);
  // Sample lists in a store of their own, never the user's.
  Registry store(out + "/gallery-registry.conf");
  EmailLists lists;
  lists.to = {{"friend@example.org", "studio@example.org"}, 0};
  lists.from = {{"painter@example.org"}, 0};
  lists.servers = {{"smtp.example.org:587"}, 0};
  // The lists are written before the mail window is built on the same store. The mail host and the
  // download window receive its address, so store is declared ahead of both and outlives them.
  SaveEmailLists(store, lists);
  const std::string icon = out + "/smile.ico";
  // Puts a real four-byte file on disk for AddAttachment to take; it is removed at the end.
  WriteFileAtomically(icon, std::vector<uint8_t>{0, 0, 1, 0});

  bool ok = true;
  TSmtpFormHost host = DefaultSmtpFormHost();
  host.Store = &store;
  TSmtpForm mail(host);
  mail.subject->setText("New icons for the toolbar");
  mail.Messagememo->setPlainText("Here are the icons we talked about.\nAll sizes are inside.");
  mail.AddAttachment(icon);
  mail.SMTPTrace("250 ok queued");
  // Unlike a short-circuiting &&, &= still calls Save after an earlier failure, so each window
  // gets its attempt and its printed line, while one failure keeps ok false to the end.
  ok &= Save(mail, out + "/email_window.png");

  Thttpform http(nullptr, &store);
  http.Edit1->setText("http://www.example.org/images");
  ok &= Save(http, out + "/http_form.png");

  TIntWaitform wait;
  wait.Label2->setText("www.example.org/images/sample.bmp");
  wait.Label3->setText("bytes received: 48128 out of 96 KB");
  ok &= Save(wait, out + "/download_progress.png");
  // The sample lists and the attachment are deleted only after the last picture, when the windows
  // no longer need them.
  std::filesystem::remove(out + "/gallery-registry.conf");
  std::filesystem::remove(icon);
  return ok ? 0 : 1;
}
