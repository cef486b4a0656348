/*
 * Works out ruler ticks as plain data and paints them along a horizontal or vertical strip. Units,
 * DPI and zoom combine into screen pixels per unit, from which RulerTicks picks a label step and
 * subdivisions. The widget keeps no ticks: each setting change asks for a repaint, and the paint
 * computes them afresh for the current length.
 */
#include "editor/ruler.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// At 96 DPI and 200 percent an inch takes 192 screen pixels, a centimetre about 75.6 and an image
// pixel 2; DPI has no effect on pixels.
double RulerPixelsPerUnit(TRulerUnits units, double dpi, double scale) {
  const double zoom = scale / 100.0;
  switch (units) {
    case ruInches: return dpi * zoom;
    case ruCentimeters: return dpi / 2.54 * zoom;
    case ruPixels: break;
  }
  return zoom;
}

const char* RulerUnitName(TRulerUnits units) {
  switch (units) {
    case ruInches: return "in";
    case ruCentimeters: return "cm";
    case ruPixels: break;
  }
  return "px";
}

std::vector<TRulerTick> RulerTicks(TRulerUnits units, double dpi, double scale, int start, int length) {
  std::vector<TRulerTick> ticks;
  const double ppu = RulerPixelsPerUnit(units, dpi, scale);
  // Written as a negation so that a NaN is turned away as well as zero and negative values.
  if (!(ppu > 0) || length <= 0) return ticks;
  // Labelled ticks at least 40 pixels apart, on a 1-2-5 series of whole units.
  constexpr double kMinLabelGap = 40, kMinTickGap = 4;
  int step = 1;
  // At 2 pixels per unit the steps 1, 2, 5 and 10 give 2, 4, 10 and 20 pixels; 20 gives 40 and is
  // taken. The inner break leaves only the 1-2-5 loop, hence the second test. The limit on decade
  // keeps step within an int.
  for (int decade = 1; step * ppu < kMinLabelGap && decade < 1000000000; decade *= 10) {
    for (int f : {1, 2, 5}) {
      step = f * decade;
      if (step * ppu >= kMinLabelGap) break;
    }
    if (step * ppu >= kMinLabelGap) break;
  }
  const double major = step * ppu;
  // Inches of one unit per label split in eighths, everything else in tenths; fewer when
  // they would crowd.
  int parts = (units == ruInches && step == 1) ? 8 : 10;
  if (major / parts < kMinTickGap) parts = 2;
  if (major / parts < kMinTickGap) parts = 1;
  // Starts at least one label before the ruler's beginning, so an interval cut by the edge still
  // gets its minor ticks. With start -100 and 40 pixels per label, k = 2 lies at -20, yet its
  // later ticks are visible.
  const long long first = (long long)std::floor(-start / major) - 1;
  for (long long k = first;; ++k) {
    const double base = start + k * major;
    if (base >= length) break;
    for (int i = 0; i < parts; ++i) {
      // Each tick is rounded from its exact position, so rounding errors don't add up along the
      // ruler.
      const int pos = int(std::lround(base + i * major / parts));
      if (pos < 0 || pos >= length) continue;
      // The half tick is i = 5 of tenths or i = 4 of eighths.
      const int level = i == 0 ? 0 : (parts % 2 == 0 && i == parts / 2) ? 1 : 2;
      ticks.push_back({pos, level, i == 0 ? int(k * step) : 0});
    }
  }
  return ticks;
}

TRsRuler::TRsRuler(Qt::Orientation direction, QWidget* parent) : QWidget(parent), direction_(direction) {
  if (direction == Qt::Horizontal)
    setFixedHeight(kThickness);
  else
    setFixedWidth(kThickness);
}

void TRsRuler::SetUnits(TRulerUnits units) { units_ = units; update(); }
// The lower limit of 1 here and in SetScale keeps the pixels per unit above zero, without which no
// ticks would be made.
void TRsRuler::SetDpi(double dpi) { dpi_ = std::max(1.0, dpi); update(); }
void TRsRuler::SetScale(double scale) { scale_ = std::max(1.0, scale); update(); }
void TRsRuler::SetStart(int start) { start_ = start; update(); }
void TRsRuler::SetHairLine(bool on) { hairLine_ = on; update(); }
void TRsRuler::SetHairLinePos(int pos) {
  // Stored even while the line is hidden, so switching it on shows it at the latest position.
  hairLinePos_ = pos;
  if (hairLine_) update();
}

void TRsRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const bool horizontal = direction_ == Qt::Horizontal;
  const int length = horizontal ? width() : height();
  const int thick = horizontal ? height() : width();
  QFont f = font();
  f.setPixelSize(9);
  p.setFont(f);
  p.setPen(palette().text().color());
  for (const TRulerTick& t : RulerTicks(units_, dpi_, scale_, start_, length)) {
    // With a thickness of 20 the ticks are 20, 10 and 5 pixels long, growing from the bottom or
    // right edge.
    const int size = t.level == 0 ? thick : t.level == 1 ? thick / 2 : thick / 4;
    if (horizontal) {
      p.drawLine(t.pos, thick - size, t.pos, thick - 1);
      if (t.level == 0) p.drawText(t.pos + 2, 9, QString::number(t.value));
    } else {
      p.drawLine(thick - size, t.pos, thick - 1, t.pos);
      if (t.level == 0) {
        // The label is turned to read downwards. Without the restore, the shift and rotation would
        // carry over to every later tick.
        p.save();
        p.translate(9, t.pos + 2);
        p.rotate(90);
        p.drawText(0, 0, QString::number(t.value));
        p.restore();
      }
    }
  }
  if (hairLine_ && hairLinePos_ >= 0 && hairLinePos_ < length) {
    p.setPen(Qt::red);
    if (horizontal)
      p.drawLine(hairLinePos_, 0, hairLinePos_, thick - 1);
    else
      p.drawLine(0, hairLinePos_, thick - 1, hairLinePos_);
  }
}

TRsRulerCorner::TRsRulerCorner(QWidget* parent) : QWidget(parent) {
  setFixedSize(TRsRuler::kThickness, TRsRuler::kThickness);
}

void TRsRulerCorner::SetUnits(TRulerUnits units) { units_ = units; update(); }

void TRsRulerCorner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  QFont f = font();
  f.setPixelSize(9);
  p.setFont(f);
  p.drawText(rect(), Qt::AlignCenter, RulerUnitName(units_));
}
