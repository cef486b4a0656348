// tess-prefs-gallery OUTDIR [BALLOON-COLOUR]: each page of the preferences dialog over a main
// window with its default settings (kept in OUTDIR, so the user's own are not touched), saved as
// pictures for tests/shell/screenshot_prefs.sh. BALLOON-COLOUR (hex, 0xBBGGRR as the setting
// stores it) is given to the balloons; the cursor page shows the library the build writes.
#include <QApplication>
#include <QTabWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/shared_helpers.h"
#include "platform/folders.h"
#include "platform/registry.h"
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
  Registry::SetUserFile(out + "/.gallery-settings.conf");
  if (argc > 2) RegIniFile("Software").WriteInteger("Marrowfine", "BalloonBknd", int(std::stoul(argv[2], nullptr, 16)));
  TMainForm main({"tessarine"});
  // The build writes the shipped libraries beside the program, two folders up from here.
  const std::string shipped =
      std::filesystem::path(JoinPath(ProgramFolder(), "../../bin/interface.cul")).lexically_normal().string();
  if (std::filesystem::is_regular_file(shipped)) main.InterfaceCursors = shipped;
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
