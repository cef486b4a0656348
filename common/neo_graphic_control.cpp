#include "common/neo_graphic_control.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <typeinfo>

#include "common/bitmap32_qt.h"
#include "paint/freetype_text.h"

TNeoGraphicControl::TNeoGraphicControl(QWidget* parent) : QWidget(parent) { InstallFreeTypeText(); }

TNeoGraphicControl::~TNeoGraphicControl() = default;

namespace {

// A plain QWidget paints nothing of its own: with no style sheet and an opaque plain colour
// behind it, its rendering is that colour. Asking it to render anyway first delivers the
// pending moves and resizes of every hidden widget below it (pop-up lists, menus), which a
// colour bar's dozen buttons made a noticeable part of the start.
bool RendersAsItsColour(const QWidget* widget) {
  if (typeid(*widget) != typeid(QWidget) || widget->testAttribute(Qt::WA_StyledBackground)) return false;
  if (!qApp->styleSheet().isEmpty()) return false;
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (!w->styleSheet().isEmpty()) return false;
  const QBrush& brush = widget->palette().brush(widget->backgroundRole());
  return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
}

}  // namespace

void FillWithParentBackdrop(QWidget* widget, TBitmap32& face, TColor32 fallback) {
  face.SetSize(std::max(0, widget->width()), std::max(0, widget->height()));
  if (face.Empty()) return;
  QWidget* parent = widget->parentWidget();
  if (!parent) {
    face.Clear(fallback);
    return;
  }
  QImage behind(face.Width(), face.Height(), QImage::Format_ARGB32);
  QColor window = parent->palette().color(parent->backgroundRole());
  behind.fill(window);
  // Only the parent itself: its children (this control among them) stay out.
  if (!RendersAsItsColour(parent))
    parent->render(&behind, QPoint(), QRegion(widget->geometry()), QWidget::DrawWindowBackground);
  AssignFromImage(face, behind);
}

void CaptureOwnRendering(QWidget* widget, TBitmap32& out) {
  out.SetSize(std::max(0, widget->width()), std::max(0, widget->height()));
  if (out.Empty()) return;
  QImage image(out.Width(), out.Height(), QImage::Format_ARGB32);
  image.fill(widget->palette().color(widget->backgroundRole()));
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  AssignFromImage(out, image);
}

void TNeoGraphicControl::FillBackdrop() { FillWithParentBackdrop(this, face_, backdrop_); }

void TNeoGraphicControl::RenderFace() {
  FillBackdrop();
  if (face_.Empty()) return;
  RealizePaletteOnScreen(AppPalette(), false);
  TCanvas& canvas = face_.Canvas();
  canvas.SetClipRegion(nullptr);
  Paint();
  // A Paint that failed half way must not leave its clip for the next one.
  face_.Canvas().SetClipRegion(nullptr);
}

void TNeoGraphicControl::RepaintNow() { repaint(); }

void PresentFace(QWidget* widget, TBitmap32& face) {
  if (face.Empty()) return;
  for (int y = 0; y < face.Height(); ++y) {
    TColor32* row = face.ScanLine(y);
    for (int x = 0; x < face.Width(); ++x) row[x] |= 0xFF000000u;
  }
  QPainter painter(widget);
  painter.drawImage(0, 0, ImageOf(face));
}

void TNeoGraphicControl::paintEvent(QPaintEvent*) {
  RenderFace();
  PresentFace(this, face_);
}

void TNeoGraphicControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) return;
  QWidget::changeEvent(event);
}
