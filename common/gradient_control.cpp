#include "common/gradient_control.h"

#include <QPainter>

#include "common/bitmap32_qt.h"
#include "paint/bitmap32.h"
#include "paint/canvas.h"

TGradientControl::TGradientControl(QWidget* parent) : QWidget(parent) {
  // The pattern covers every pixel, so the background need not be drawn first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(100, 100);
  gradient_.OnInvalidate = [this] { update(); };
}

void TGradientControl::paintEvent(QPaintEvent*) {
  // While the pattern is being rebuilt there is nothing whole to show.
  if (gradient_.Busy() || width() <= 0 || height() <= 0) return;
  TBitmap32 view(width(), height());
  TBitmap32Target target(view);
  TCanvas canvas(target);
  gradient_.Paint(canvas, {0, 0, width(), height()});
  view.ResetAlpha();  // the stretch is device drawing, which leaves alpha 0
  QPainter painter(this);
  painter.drawImage(0, 0, ImageOf(view));
}
