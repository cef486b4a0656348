// tess-prefs-gallery OUTDIR: each page of the preferences dialog over a main window with its
// default settings, saved as pictures for tests/shell/screenshot_prefs.sh.
#include <QApplication>
#include <QTabWidget>
#include <cstdio>
#include <filesystem>

#include "shell/main_form.h"
#include "shell/pref_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tess-prefs-gallery OUTDIR\n");
    return 2;
  }
  const std::string out = argv[1];
  std::filesystem::create_directories(out);
  TMainForm main({"tessarine"});
  TPrefForm form(main);
  form.FormCreate();
  form.show();
  bool ok = true;
  static const char* names[] = {"interface", "saving", "palette", "misc", "associations", "cursors"};
  for (int page = 0; page < form.PageControl1->count() && page < 6; ++page) {
    form.PageControl1->setCurrentIndex(page);
    QApplication::processEvents();
    const std::string path = out + "/prefs_" + std::to_string(page + 1) + "_" + names[page] + ".png";
    const bool saved = form.grab().save(QString::fromStdString(path));
    std::printf("%s %s\n", saved ? "saved" : "FAILED", path.c_str());
    ok &= saved;
  }
  return ok ? 0 : 1;
}
