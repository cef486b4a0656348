/*
 * Draws a small sketch for a tip number. TipPicture clears a transparent image, picks the drawing
 * function from a table by index and lets it paint; Window, Arrow and Icon are the building blocks
 * several sketches share. Pen, brush and font stay on the painter from one step to the next, so a
 * sketch must set what it needs after calling a helper. Nothing carries over between pictures, as
 * each call has its own image and painter.
 */
#include "shell/tip_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

const QColor kInk(40, 48, 72);
const QColor kPaper(250, 248, 240);
const QColor kAccent(220, 120, 40);
const QColor kBlue(60, 110, 200);

// A small framed window with a title stripe, the base of most sketches.
void Window(QPainter& p, const QRect& r, const QString& title = {}) {
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawRect(r);
  // The outline runs at left and at left + width, so a stripe one narrower fits between them: for
  // a window at x 34 and 86 wide, it starts at 35 and ends at the line at 120.
  p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 1, 9), kBlue);
  if (!title.isEmpty()) {
    // After a titled window the pen is white and the font small, so callers set the pen again
    // before drawing their rows.
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);
    p.drawText(QRect(r.left() + 3, r.top(), r.width() - 4, 11), Qt::AlignVCenter, title);
  }
}

void Arrow(QPainter& p, QPoint from, QPoint to, const QColor& c) {
  p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  // The unit vector from tail to head. The lower bound of 1 avoids dividing by zero when both
  // points are equal; the head then shrinks to a point.
  const QPointF d =
      QPointF(to - from) / std::max(1.0, std::hypot(double(to.x() - from.x()), double(to.y() - from.y())));
  const QPointF n(-d.y(), d.x());
  p.setBrush(c);
  p.setPen(Qt::NoPen);
  // The head reaches 4 beyond the end point and its base lies 6 behind it, 6 to either side. For
  // an arrow from (76, 46) to (94, 46) the corners are (98, 46), (88, 52) and (88, 40).
  p.drawPolygon(QPolygonF({QPointF(to) + d * 4, QPointF(to) - d * 6 + n * 6, QPointF(to) - d * 6 - n * 6}));
}

// A simple icon: a face on a square, used where a tip works on "an icon".
void Icon(QPainter& p, const QRect& r, const QColor& fill) {
  p.setPen(kInk);
  p.setBrush(fill);
  p.drawRoundedRect(r, 4, 4);
  p.setBrush(kInk);
  // The eyes' radius, an eighth of the width; the face is measured from the rectangle, so it keeps
  // its look at other sizes. A width of 64 gives 8, a width of 28 gives 3.
  const int s = r.width() / 8;
  p.drawEllipse(QPoint(r.left() + r.width() / 3, r.top() + r.height() / 3), s, s);
  p.drawEllipse(QPoint(r.right() - r.width() / 3, r.top() + r.height() / 3), s, s);
  p.setBrush(Qt::NoBrush);
  // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: from 200 to 340
  // degrees is the lower part of the ellipse, a smile.
  p.drawArc(QRect(r.left() + r.width() / 4, r.top() + r.height() / 3, r.width() / 2, r.height() / 2), 200 * 16,
            140 * 16);
}

void ToolVariants(QPainter& p) {
  for (int i = 0; i < 4; ++i) {
    p.setPen(kInk);
    p.setBrush(i == 1 ? kAccent : kPaper);
    p.drawRect(8, 8 + i * 20, 18, 18);
  }
  Window(p, QRect(34, 24, 86, 58));
  for (int i = 0; i < 4; ++i) p.fillRect(40, 40 + i * 10, 60 - i * 8, 5, i == 0 ? kAccent : kInk);
  // Starts at the middle of the right edge of the accented square, the second one, and is drawn
  // last to lie over the window's edge.
  Arrow(p, QPoint(26, 37), QPoint(36, 40), kAccent);
}

void ListAndTree(QPainter& p) {
  Window(p, QRect(6, 8, 58, 76), "List");
  Window(p, QRect(70, 8, 58, 76), "Tree");
  p.setPen(kInk);
  for (int i = 0; i < 5; ++i) p.drawLine(12, 26 + i * 11, 54, 26 + i * 11);
  for (int i = 0; i < 5; ++i) {
    // Indents run 0, 8, 16, 0, 8, and each row is shortened by its indent, so they all end at x
    // 112.
    const int x = 76 + (i % 3) * 8;
    p.drawLine(x, 26 + i * 11, x + 36 - (i % 3) * 8, 26 + i * 11);
    p.drawLine(x - 3, 20 + i * 11, x - 3, 26 + i * 11);
  }
}

void Preview(QPainter& p) {
  Window(p, QRect(6, 8, 122, 78), "Show Preview");
  p.setPen(kInk);
  for (int i = 0; i < 5; ++i) p.drawLine(12, 26 + i * 11, 58, 26 + i * 11);
  Icon(p, QRect(72, 28, 44, 44), QColor(250, 210, 80));
}

void Bump(QPainter& p) {
  QLinearGradient g(20, 15, 100, 80);
  g.setColorAt(0, Qt::white);
  g.setColorAt(1, QColor(90, 90, 120));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRect(28, 12, 78, 70), 10, 10);
  // The flat plate is inset by 8 on each side, so the light-to-dark gradient below shows as a
  // raised rim.
  p.setBrush(QColor(180, 180, 210));
  p.drawRoundedRect(QRect(36, 20, 62, 54), 8, 8);
}

void Style(QPainter& p) {
  QLinearGradient g(10, 0, 124, 0);
  g.setColorAt(0, kBlue);
  g.setColorAt(1, kAccent);
  p.fillRect(QRect(8, 10, 118, 30), g);
  p.fillRect(QRect(8, 50, 118, 32), QBrush(kInk, Qt::DiagCrossPattern));
}

void ResizeResample(QPainter& p) {
  Icon(p, QRect(6, 14, 64, 64), QColor(120, 200, 120));
  Arrow(p, QPoint(76, 46), QPoint(94, 46), kAccent);
  Icon(p, QRect(100, 32, 28, 28), QColor(120, 200, 120));
}

void AutoHide(QPainter& p) {
  Window(p, QRect(6, 8, 122, 78));
  // Starts right under the title stripe, which ends at y 18; the dashed line follows the bar's
  // right edge at x 19.
  p.fillRect(QRect(7, 18, 12, 67), QColor(200, 200, 210));
  p.setPen(QPen(kInk, 1, Qt::DashLine));
  p.drawLine(19, 18, 19, 84);
  Arrow(p, QPoint(60, 52), QPoint(24, 52), kAccent);
}

void Palette(QPainter& p) {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      p.setPen(kInk);
      // Sixteen hues 22 degrees apart, from 0 to 330, which stays below the 360 where fromHsv
      // stops accepting them.
      p.setBrush(QColor::fromHsv((y * 4 + x) * 22, 180, 230));
      p.drawRect(10 + x * 14, 14 + y * 14, 12, 12);
    }
  Arrow(p, QPoint(70, 42), QPoint(88, 42), kAccent);
  Icon(p, QRect(94, 22, 36, 36), QColor::fromHsv(40, 180, 230));
}

void Undo(QPainter& p) {
  p.setPen(QPen(kBlue, 6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // The upper half of the ellipse. It ends at the left at (30, 48), where the triangle below it
  // forms the arrowhead.
  p.drawArc(QRect(30, 20, 70, 56), 0, 180 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawPolygon(QPolygon({QPoint(20, 46), QPoint(40, 46), QPoint(30, 60)}));
}

void Filters(QPainter& p) {
  Icon(p, QRect(6, 20, 52, 52), QColor(240, 140, 160));
  Arrow(p, QPoint(62, 46), QPoint(74, 46), kAccent);
  QImage soft(52, 52, QImage::Format_ARGB32_Premultiplied);
  soft.fill(Qt::transparent);
  {
    // The inner block ends this painter before soft is drawn from.
    QPainter s(&soft);
    s.setRenderHint(QPainter::Antialiasing);
    Icon(s, QRect(0, 0, 51, 51), QColor(240, 140, 160));
  }
  p.setOpacity(0.5);
  // Three half-opaque copies, each shifted by one pixel diagonally, smear the edges into a blur.
  // Where all three overlap, the cover is 1 - 0.5 * 0.5 * 0.5 = 0.875.
  for (int d = -1; d <= 1; ++d) p.drawImage(78 + d, 20 + d, soft);
  p.setOpacity(1);
}

void UserFilter(QPainter& p) {
  p.setPen(kInk);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      p.setBrush(x == 1 && y == 1 ? kAccent : kPaper);
      p.drawRect(20 + x * 22, 14 + y * 22, 20, 20);
      // The eight outer weights of -1 and the 8 in the middle add up to 0.
      p.drawText(QRect(20 + x * 22, 14 + y * 22, 20, 20), Qt::AlignCenter, x == 1 && y == 1 ? "8" : "-1");
    }
  p.drawText(QRect(92, 30, 40, 30), Qt::AlignCenter, "Save");
}

void Fill(QPainter& p) {
  p.setPen(kInk);
  p.setBrush(QColor(80, 170, 230));
  p.drawRect(60, 18, 62, 62);
  p.setBrush(kAccent);
  p.drawPolygon(QPolygon({QPoint(14, 40), QPoint(40, 20), QPoint(54, 44), QPoint(28, 64)}));
  // The drop has the colour of the filled square.
  p.setBrush(QColor(80, 170, 230));
  p.drawEllipse(QPoint(50, 60), 5, 7);
}

void Eraser(QPainter& p) {
  p.fillRect(QRect(8, 14, 118, 66), QColor(230, 90, 90));
  p.fillRect(QRect(8, 38, 80, 18), QColor(90, 200, 120));
  p.setPen(kInk);
  p.setBrush(QColor(250, 200, 210));
  // Painted last, it covers the end of the recoloured strip at x 88, so the strip seems to come
  // out from under the eraser.
  p.drawPolygon(QPolygon({QPoint(84, 30), QPoint(112, 30), QPoint(104, 62), QPoint(76, 62)}));
}

void Scanner(QPainter& p) {
  p.setPen(kInk);
  p.setBrush(QColor(200, 200, 210));
  p.drawRoundedRect(QRect(10, 40, 114, 36), 6, 6);
  p.setBrush(QColor(150, 220, 250));
  p.drawRect(20, 46, 94, 12);
  p.setBrush(kPaper);
  // The sheet reaches down to y 44, over the top of the body at 40 but short of the glass at 46.
  p.drawRect(36, 10, 62, 34);
}

void MoreInfo(QPainter& p) {
  p.setPen(kInk);
  p.setBrush(QColor(250, 230, 120));
  p.drawEllipse(QRect(36, 10, 62, 62));
  QFont f = p.font();
  // A size in pixels keeps the mark inside its circle of 62 whatever the screen's resolution.
  f.setPixelSize(44);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(36, 10, 62, 62), Qt::AlignCenter, "?");
}

}  // namespace

QImage TipPicture(int index) {
  QImage image(kTipPictureWidth, kTipPictureHeight, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before anything is drawn or returned.
  image.fill(Qt::transparent);
  using Sketch = void (*)(QPainter&);
  // The order is that of TTipform::kTips; a sketch in the wrong place would appear beside another
  // tip's text.
  static const Sketch kSketches[15] = {ToolVariants,   ListAndTree, Preview, Bump,    Style,
                                       ResizeResample, AutoHide,    Palette, Undo,    Filters,
                                       UserFilter,     Fill,        Eraser,  Scanner, MoreInfo};
  // Index 15, the blank tip, has no sketch and leaves here with the cleared image, as does a
  // negative number.
  if (index < 0 || index >= 15) return image;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  kSketches[index](p);
  return image;
}
