// tess-toolbox-gallery: the main window's tool box and every variant menu side by side, for
// review. With --grab FILE it writes the picture to a PNG and ends; otherwise it shows it.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <cstdio>
#include <cstring>
#include <set>

#include "shell/main_form.h"
#include "shell/tool_box.h"
#include "shell/tool_box_table.h"

namespace {

QImage Grab(QWidget& w) {
  w.ensurePolished();
  w.adjustSize();
  return w.grab().toImage();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* grab = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--grab") == 0) grab = argv[i + 1];

  TMainForm form({"tessarine"});
  form.DontSaveSettings = true;
  form.show();
  QApplication::processEvents();
  std::vector<QImage> pictures{form.EPanel2->grab().toImage()};
  std::set<std::string> menus;
  for (const ToolVariantItem& v : ToolVariantItems())
    if (menus.insert(v.tool).second) pictures.push_back(Grab(*form.ToolBox->VariantMenu(v.tool)));

  // The tool box on the left, the menus in rows of four beside it.
  const int gap = 12, columns = 4;
  int width = pictures[0].width() + gap, rowHeight = 0, x = width, y = gap, height = pictures[0].height();
  std::vector<QPoint> places{QPoint(gap / 2, gap)};
  for (size_t i = 1; i < pictures.size(); ++i) {
    if ((i - 1) % columns == 0 && i > 1) {
      y += rowHeight + gap;
      x = pictures[0].width() + gap;
      rowHeight = 0;
    }
    places.push_back(QPoint(x, y));
    x += pictures[i].width() + gap;
    rowHeight = std::max(rowHeight, pictures[i].height());
    width = std::max(width, x);
    height = std::max(height, y + rowHeight);
  }
  QImage sheet(width + gap, height + 2 * gap, QImage::Format_ARGB32);
  sheet.fill(QColor(236, 236, 236));
  QPainter painter(&sheet);
  for (size_t i = 0; i < pictures.size(); ++i) painter.drawImage(places[i], pictures[i]);
  painter.end();

  if (grab) {
    if (!sheet.save(grab)) {
      std::fprintf(stderr, "cannot write %s\n", grab);
      return 1;
    }
    return 0;
  }
  QLabel view;
  view.setPixmap(QPixmap::fromImage(sheet));
  view.show();
  return app.exec();
}
