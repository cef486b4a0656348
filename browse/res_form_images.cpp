/*
 * Paints the small pictures of the resource tree in code on 16 by 16 pixel pixmaps. ResTreeImage
 * and ResListIcon both go through Draw, which clears a pixmap, opens a painter on it and passes
 * the painter to one shape helper. Each helper sets its own pen and brush, so the helpers can be
 * changed separately.
 */
#include "browse/res_form_images.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

const QColor kInk(60, 60, 70);

// Outline coordinates end in .5 because a one-pixel pen centred there covers whole pixels; on
// whole numbers antialiasing would smear the line over two.
void Folder(QPainter& p, bool open) {
  p.setPen(kInk);
  p.setBrush(QColor(220, 175, 50));
  p.drawPolygon(QPolygonF({{0.5, 3.5}, {5.5, 3.5}, {7.0, 5.0}, {15.5, 5.0}, {15.5, 13.5}, {0.5, 13.5}}));
  p.setBrush(QColor(245, 205, 80));
  if (open)
    p.drawPolygon(QPolygonF({{0.5, 13.5}, {3.0, 7.5}, {15.5, 7.5}, {13.5, 13.5}}));
  else
    p.drawRect(QRectF(0.5, 6.0, 15.0, 7.5));
}

void Page(QPainter& p) {
  p.setPen(kInk);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({{2.5, 0.5}, {9.5, 0.5}, {13.5, 4.5}, {13.5, 15.5}, {2.5, 15.5}}));
  for (int y = 6; y <= 12; y += 3) p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
}

void IconTile(QPainter& p) {
  p.setPen(kInk);
  const QColor colours[4] = {QColor(200, 50, 50), QColor(40, 150, 70), QColor(40, 100, 200), QColor(240, 196, 64)};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(colours[i]);
    // i % 2 picks the column and i / 2 the row: i = 3 starts at 1.5 + 6.5 = 8 both ways and ends
    // at 14.5.
    p.drawRect(QRectF(1.5 + (i % 2) * 6.5, 1.5 + (i / 2) * 6.5, 6.5, 6.5));
  }
}

void Cursor(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({{3.5, 0.5}, {3.5, 13.0}, {6.5, 10.0}, {9.0, 15.0}, {11.0, 14.0}, {8.5, 9.5}, {12.5, 9.5}}));
}

void Bitmap(QPainter& p) {
  p.setPen(kInk);
  p.setBrush(QColor(170, 215, 245));
  p.drawRect(QRectF(0.5, 2.5, 15.0, 11.0));
  // Without an outline the hill and the disc stay inside the frame drawn before them.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 150, 70));
  p.drawPolygon(QPolygonF({{1.0, 13.0}, {6.0, 6.0}, {10.0, 10.0}, {12.0, 8.0}, {15.0, 13.0}}));
  p.setBrush(QColor(250, 200, 40));
  p.drawEllipse(QPointF(12.0, 5.5), 1.5, 1.5);
}

QPixmap Draw(int index) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (index) {
    case 0:
    case 1:
      Folder(p, index == 1);
      break;
    case 3:
      IconTile(p);
      break;
    case 4:
      Cursor(p);
      break;
    case 5:
      Bitmap(p);
      break;
    // Index 2 ends here.
    default:
      Page(p);
      break;
  }
  return pixmap;
}

}  // namespace

QIcon ResTreeImage(int index) {
  // Checked before Draw, whose default case would paint a page for a wrong index; the caller gets
  // a null icon instead.
  if (index < 0 || index >= kResTreeImages) return QIcon();
  QIcon icon(Draw(index));
  // A selected row keeps its own picture instead of the view's tinted one.
  icon.addPixmap(Draw(index), QIcon::Selected);
  return icon;
}

QIcon ResListIcon() {
  QIcon icon(Draw(0));
  icon.addPixmap(Draw(1), QIcon::Selected);
  return icon;
}
