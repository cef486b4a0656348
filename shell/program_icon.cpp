#include "shell/program_icon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

QImage ProgramIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 48.0, size / 48.0);
  // Two icon tiles, a large one behind a small one, as the About picture stacks them; the
  // front one is a pixel grid, the thing the program edits.
  auto tile = [&p](const QRectF& r, const QColor& fill) {
    p.setPen(QPen(QColor(20, 30, 60), 2.0));
    p.setBrush(fill);
    p.drawRoundedRect(r, r.width() / 6, r.width() / 6);
  };
  tile(QRectF(3, 3, 30, 30), QColor::fromHsv(210, 150, 235));
  tile(QRectF(17, 17, 28, 28), QColor::fromHsv(30, 160, 245));
  p.setPen(Qt::NoPen);
  const QColor cells[] = {QColor(20, 30, 60), QColor(255, 255, 255), QColor(200, 40, 40), QColor(40, 140, 60)};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      if ((row + col) % 2 != 0) continue;
      p.setBrush(cells[(row * 3 + col) / 2 % 4]);
      p.drawRect(QRectF(22 + col * 6.5, 22 + row * 6.5, 5.5, 5.5));
    }
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
  return icon;
}

void InstallProgramIdentity() {
  // The display name falls back to this name, which titles the message boxes that give no
  // caption. It is not set on its own: on X11 an explicit display name is appended to every
  // window title, and the captions our windows give would change.
  QApplication::setApplicationName("Tessarine");
  QApplication::setWindowIcon(ProgramIcon());
}
