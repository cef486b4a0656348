/*
 * Builds a sheet of captioned window pictures and then either shows it or saves it, depending on
 * whether GrabArgument found a file name to hand to ShowOrGrab.
 */
#include "tests/tools/gallery_sheet.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cstdio>
#include <cstring>

void GalleryCaption(QWidget* parent, int x, int y, const char* text) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->move(x, y);
  l->adjustSize();
}

QSize PlaceWindowPicture(QWidget* parent, QWidget& window, int x, int y) {
  window.show();
  // Lets the pending layout and paint events run, so the grab sees the window as laid out.
  QApplication::processEvents();
  auto* picture = new QLabel(parent);
  picture->setPixmap(window.grab());
  picture->move(x, y);
  picture->resize(window.size());
  window.hide();
  return window.size();
}

const char* GrabArgument(int argc, char** argv) {
  const char* grab = nullptr;
  // Stopping at argc - 1 keeps argv[i + 1] a real argument: a final --grab without a file is
  // ignored, and of several the last wins.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--grab") == 0) grab = argv[i + 1];
  return grab;
}

int ShowOrGrab(QApplication& app, QWidget& sheet, const char* grab) {
  sheet.show();
  if (!grab) return app.exec();
  QApplication::processEvents();
  if (!sheet.grab().toImage().save(grab)) {
    std::fprintf(stderr, "cannot write %s\n", grab);
    return 1;
  }
  return 0;
}
