#include "shell/upper_button_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {

const QColor kOutline(40, 40, 40);

// A sheet of paper with its top right corner turned down.
void Page(QPainter& p, QRectF r) {
  const double fold = 4;
  QPolygonF sheet;
  sheet << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold) << r.bottomRight()
        << r.bottomLeft();
  p.setPen(QPen(kOutline, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(sheet);
  p.drawPolyline(QPolygonF() << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
                             << QPointF(r.right(), r.top() + fold));
}

// A filled arrow head at `tip` pointing along (dx, dy).
void ArrowHead(QPainter& p, QPointF tip, double dx, double dy, double size, const QColor& color) {
  const QPointF back = tip - QPointF(dx, dy) * size;
  const QPointF side(-dy * size * 0.6, dx * size * 0.6);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(QPolygonF() << tip << back + side << back - side);
}

// A bent arrow from the right turning back to the left (Undo), or mirrored (Redo).
void TurnArrow(QPainter& p, bool toRight) {
  const QColor color(0, 90, 200);
  p.save();
  if (toRight) {
    p.translate(kUpperPictureSide, 0);
    p.scale(-1, 1);
  }
  QPainterPath path;
  path.moveTo(15, 15);
  path.cubicTo(16, 8, 12, 6, 6, 7);
  p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  ArrowHead(p, QPointF(2, 7), -1, 0, 5, color);
  p.restore();
}

// Two mirrored triangles either side of a dashed axis, across (horizontal) or up and down.
void Mirror(QPainter& p, bool horizontal) {
  p.save();
  if (!horizontal) {
    p.translate(kUpperPictureSide, 0);
    p.rotate(90);
  }
  p.setPen(QPen(kOutline, 1, Qt::DashLine));
  p.drawLine(QPointF(9, 1), QPointF(9, 17));
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(0, 110, 200));
  p.drawPolygon(QPolygonF() << QPointF(7, 4) << QPointF(7, 14) << QPointF(1.5, 14));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF() << QPointF(11, 4) << QPointF(11, 14) << QPointF(16.5, 14));
  p.restore();
}

void Draw(QPainter& p, int index) {
  switch (index) {
    case 0:  // New: a blank page with a spark.
      Page(p, QRectF(3.5, 1.5, 11, 15));
      p.setPen(QPen(QColor(230, 170, 0), 1.5));
      p.drawLine(QPointF(13, 9), QPointF(17, 9));
      p.drawLine(QPointF(15, 7), QPointF(15, 11));
      break;
    case 1: {  // Open: a folder with its front opened forward.
      p.setPen(QPen(kOutline, 1));
      p.setBrush(QColor(220, 180, 60));
      p.drawPolygon(QPolygonF() << QPointF(1.5, 4.5) << QPointF(6.5, 4.5) << QPointF(8, 6) << QPointF(14.5, 6)
                                << QPointF(14.5, 15.5) << QPointF(1.5, 15.5));
      p.setBrush(QColor(250, 215, 100));
      p.drawPolygon(QPolygonF() << QPointF(4, 8.5) << QPointF(17.5, 8.5) << QPointF(14.5, 15.5) << QPointF(1.5, 15.5));
      break;
    }
    case 2:  // Save: a disk with its label and shutter.
      p.setPen(QPen(kOutline, 1));
      p.setBrush(QColor(40, 70, 160));
      p.drawRect(QRectF(2.5, 2.5, 13, 13));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 2.5, 9, 6));
      p.setBrush(QColor(190, 190, 190));
      p.drawRect(QRectF(5.5, 11.5, 7, 4));
      break;
    case 3:  // Export: a page with an arrow leaving it.
      Page(p, QRectF(1.5, 1.5, 10, 15));
      p.setPen(QPen(QColor(0, 140, 60), 2));
      p.drawLine(QPointF(6, 10), QPointF(13, 10));
      ArrowHead(p, QPointF(17.5, 10), 1, 0, 5, QColor(0, 140, 60));
      break;
    case 4:
      TurnArrow(p, false);
      break;
    case 5:
      TurnArrow(p, true);
      break;
    case 6: {  // Rotate: most of a circle ending in an arrow.
      const QColor color(0, 120, 80);
      p.setPen(QPen(color, 2));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(3, 3, 12, 12), 90 * 16, 270 * 16);
      ArrowHead(p, QPointF(13, 3.2), 1, 0, 4.5, color);
      break;
    }
    case 7:  // Invert: a disc half dark and half light.
      p.setPen(QPen(kOutline, 1));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
      p.setBrush(QColor(20, 20, 20));
      p.drawPie(QRectF(2.5, 2.5, 13, 13), 90 * 16, 180 * 16);
      break;
    case 8:  // Clear: a red cross over an empty frame.
      p.setPen(QPen(kOutline, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(2.5, 2.5, 13, 13));
      p.setPen(QPen(QColor(200, 20, 20), 2.2));
      p.drawLine(QPointF(5, 5), QPointF(13, 13));
      p.drawLine(QPointF(13, 5), QPointF(5, 13));
      break;
    case 9:
      Mirror(p, true);
      break;
    case 10:
      Mirror(p, false);
      break;
    case 11: {  // Effects: a wand with a star at its tip.
      p.setPen(QPen(kOutline, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(3, 16), QPointF(10, 9));
      QPainterPath star;
      const QPointF c(13, 5);
      for (int k = 0; k < 10; ++k) {
        const double angle = -M_PI / 2 + k * M_PI / 5;
        const double radius = (k % 2) ? 1.8 : 4.5;
        const QPointF point = c + QPointF(std::cos(angle), std::sin(angle)) * radius;
        if (k == 0)
          star.moveTo(point);
        else
          star.lineTo(point);
      }
      star.closeSubpath();
      p.setPen(QPen(QColor(160, 100, 0), 0.8));
      p.setBrush(QColor(250, 200, 30));
      p.drawPath(star);
      break;
    }
    default:
      break;
  }
}

}  // namespace

QPixmap UpperButtonGlyph(int index) {
  if (index < 0 || index >= 12) return {};
  QPixmap picture(kUpperPictureSide, kUpperPictureSide);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  Draw(p, index);
  return picture;
}
