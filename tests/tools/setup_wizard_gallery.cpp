// tess-setup-wizard-gallery INSTALLER OUT.png: every page of the installer's wizard, each shown
// as the wizard starts on it, side by side in one picture for tests/apps/screenshot_setup_wizard.sh.
// Nothing is installed.
#include <QApplication>
#include <QPainter>
#include <cstdio>

#include "apps/setup/setup_session.h"
#include "apps/setup/setup_wizard.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: tess-setup-wizard-gallery INSTALLER OUT.png\n");
    return 2;
  }
  TInstallerImage image;
  try {
    image = ReadInstallerImage(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  TPrivateTempFolder temp;
  TSetupFolders folders = RunFolders(argv[1], temp.Path());
  TSetupSwitches switches;
  std::vector<QImage> pages;
  std::unique_ptr<QWidget> background(MakeSetupBackground(image));
  background->resize(640, 420);
  background->show();
  QApplication::processEvents();
  // The background is grabbed first, so it fills the top left cell and the count printed at the
  // end is one more than the number of wizard pages.
  pages.push_back(background->grab().toImage());
  // This wizard is never shown and only supplies the page ids. Each id then gets a new wizard,
  // since a QWizard takes its start id when it is first shown; no earlier page has to be filled in
  // to reach a later one.
  TSetupWizard probe(image, folders, switches);
  for (int id : probe.pageIds()) {
    TSetupWizard wizard(image, folders, switches);
    wizard.setStartId(id);
    wizard.resize(640, 420);
    wizard.show();
    QApplication::processEvents();
    pages.push_back(wizard.grab().toImage());
    wizard.hide();
  }
  // One cell size, the widest by the tallest picture, serves the whole grid, so no picture
  // overlaps its neighbour.
  int width = 0, height = 0;
  for (const QImage& p : pages) {
    width = std::max(width, p.width());
    height = std::max(height, p.height());
  }
  // Rounds up so that a part-filled last row is kept: 7 pictures give (7 + 2) / 3 = 3 rows, 6 give
  // 2.
  const int columns = 3, rows = (static_cast<int>(pages.size()) + columns - 1) / columns;
  QImage sheet(width * columns, height * rows, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  for (size_t i = 0; i < pages.size(); ++i)
    painter.drawImage(static_cast<int>(i % columns) * width, static_cast<int>(i / columns) * height, pages[i]);
  painter.end();
  if (!sheet.save(argv[2])) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu pages\n", pages.size());
  return 0;
}
