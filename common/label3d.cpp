/*
 * Draws a caption three times, two copies shifted by the offset and then the text in its font
 * colour, and turns mouse events into signals or button behaviour. The setters store a value and
 * ask for a repaint. With asButton_ on, a left press lowers the style and a release inside raises
 * it before OnClick goes out.
 */
#include "common/label3d.h"

#include <QMouseEvent>

#include "common/control_text.h"

TLabel3D::TLabel3D(QWidget* parent) : TNeoGraphicControl(parent) {
  font_.Color = clBlack;
  font_.Quality = fqAntialiased;
  resize(65, 17);
}

void TLabel3D::SetCaption(const std::string& caption) {
  caption_ = caption;
  update();
}
void TLabel3D::SetFont(const TFont& font) {
  font_.Assign(font);
  update();
}
void TLabel3D::SetAlignment(uint32_t alignment) {
  alignment_ = alignment;
  update();
}
void TLabel3D::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  update();
}
void TLabel3D::SetOffset(int offset) {
  offset_ = offset;
  update();
}
void TLabel3D::SetColor(TColor color) {
  color_ = color;
  update();
}

void TLabel3D::SetLabelStyle(TLabelStyle style) {
  // Leaving early keeps offset_ from flipping back: mouse moves during a drag ask for the same
  // style again and again.
  if (style == style_) return;
  style_ = style;
  offset_ = -offset_;
  update();
}

void TLabel3D::SetAsButton(bool value) {
  // Raising first matters because mousePressEvent lowers only a raised label.
  if (value) SetLabelStyle(lsRaised);
  asButton_ = value;
}

void TLabel3D::DrawCopy(const TRect& r, TColor color) {
  TCanvas& canvas = Canvas();
  canvas.Font.Color = color;
  TControlTextFormat format;
  format.Align = alignment_;
  format.WordWrap = wordWrap_;
  // At most the first 255 bytes are drawn; the stored caption keeps its full length.
  DrawControlText(canvas, r, caption_.substr(0, 255), format);
}

void TLabel3D::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Font = font_;
  canvas.Brush.Style = bsClear;
  const TColor fontColor = font_.Color;
  const TRect client{0, 0, width(), height()};
  auto moved = [&](int d) { return TRect{client.Left + d, client.Top + d, client.Right + d, client.Bottom + d}; };
  DrawCopy(moved(-offset_), style_ == lsLowered ? clBlack : color_);
  DrawCopy(moved(offset_), style_ == lsLowered ? color_ : clBlack);
  // Drawn last, so the text lies over both shifted copies.
  DrawCopy(client, fontColor);
}

void TLabel3D::mousePressEvent(QMouseEvent* event) {
  if (!asButton_) {
    emit OnMouseDown(event->button(), event->position().toPoint());
    return;
  }
  if (event->button() == Qt::LeftButton && style_ == lsRaised && isEnabled()) SetLabelStyle(lsLowered);
}

void TLabel3D::mouseMoveEvent(QMouseEvent* event) {
  if (!asButton_) {
    emit OnMouseMove(event->position().toPoint());
    return;
  }
  // Equality means the left button alone; with a second button held the style stays as it is.
  if (event->buttons() != Qt::LeftButton) return;
  QPoint p = event->position().toPoint();
  bool inside = p.x() >= 0 && p.y() >= 0 && p.x() <= width() && p.y() <= height();
  SetLabelStyle(inside ? lsLowered : lsRaised);
}

void TLabel3D::mouseReleaseEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  bool inside = p.x() >= 0 && p.y() >= 0 && p.x() <= width() && p.y() <= height();
  if (!asButton_) {
    emit OnMouseUp(event->button(), p);
    if (event->button() == Qt::LeftButton && inside) emit OnClick();
    return;
  }
  if (inside) {
    SetLabelStyle(lsRaised);
    if (event->button() == Qt::LeftButton) emit OnClick();
  }
}
