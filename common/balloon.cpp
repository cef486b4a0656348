/*
 * Draws a speech balloon and keeps the height of its wrapped text. The pure function
 * BalloonGeometry gives the body and stem; both TextRect and paintEvent use it, so text and
 * outline agree. Measure caches the text height for the current font, size and caption, and
 * painting uses that height to centre the text. Caption, accelerator and focus-control changes
 * also renew the shortcut grab, which event() turns into a focus change.
 */
#include "common/balloon.h"

#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>

#include "platform/registry.h"

// The stem takes stemSize off one side of the body, and its base spans stemWidth either way from
// the side's middle, shifted by stemOffset. For a 177x41 client with spLeft, size 12, width 4 and
// offset 8, the middle is 20, the body starts at x 12, the tip is (0,28) and the base points are
// (12,24) and (12,32).
BalloonShape BalloonGeometry(int L, int T, int R, int B, TBalloonStemPos stemPos, int stemSize, int stemWidth,
                             int stemOffset) {
  BalloonShape s{L, T, R, B, {}, {}, {}};
  int mx = L + (R - L) / 2, my = T + (B - T) / 2;
  switch (stemPos) {
    case spLeft:
      s.bodyLeft = L + stemSize;
      s.tip = {L, my + stemOffset};
      s.base1 = {L + stemSize, my - stemWidth + stemOffset};
      s.base2 = {L + stemSize, my + stemWidth + stemOffset};
      break;
    case spTop:
      s.bodyTop = T + stemSize;
      s.tip = {mx + stemOffset, T};
      s.base1 = {mx - stemWidth + stemOffset, T + stemSize};
      s.base2 = {mx + stemWidth + stemOffset, T + stemSize};
      break;
    case spRight:
      s.bodyRight = R - stemSize;
      s.tip = {R, my + stemOffset};
      // Right and bottom are exclusive, so the last body column is one less; the base must lie on
      // it to meet the outline.
      s.base1 = {R - stemSize - 1, my - stemWidth + stemOffset};
      s.base2 = {R - stemSize - 1, my + stemWidth + stemOffset};
      break;
    case spBottom:
      s.bodyBottom = B - stemSize;
      s.tip = {mx + stemOffset, B - 1};
      s.base1 = {mx - stemWidth + stemOffset, B - stemSize - 1};
      s.base2 = {mx + stemWidth + stemOffset, B - stemSize - 1};
      break;
  }
  return s;
}

QColor ColorFromTColor(TColor color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

TBalloon::TBalloon(QWidget* parent) : QWidget(parent) {
  RegIniFile settings("Software");
  penColor_ = static_cast<TColor>(settings.ReadInteger("Marrowfine", "BalloonPen", 0));
  backgroundColor_ = static_cast<TColor>(settings.ReadInteger("Marrowfine", "BalloonBknd", 0xFFFFFF));
  resize(65, 17);
  // Qt delays the resize event of a widget not yet shown, so the first height is taken here
  // explicitly.
  Measure();
}

void TBalloon::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}
void TBalloon::SetFocusControl(QWidget* control) {
  focusControl_ = control;
  UpdateShortcut();
  update();
}
void TBalloon::SetShowAccelChar(bool show) {
  showAccelChar_ = show;
  Measure();
  UpdateShortcut();
  update();
}
void TBalloon::SetCornerSize(int size) {
  cornerSize_ = size;
  update();
}
void TBalloon::SetBackgroundColor(TColor color) {
  backgroundColor_ = color;
  update();
}
void TBalloon::SetXOffset(int offset) {
  xOffset_ = offset;
  update();
}
void TBalloon::SetYOffset(int offset) {
  yOffset_ = offset;
  update();
}
void TBalloon::SetStemPos(TBalloonStemPos pos) {
  stemPos_ = pos;
  update();
}
void TBalloon::SetStemSize(int size) {
  stemSize_ = size;
  update();
}
void TBalloon::SetStemWidth(int width) {
  stemWidth_ = width;
  update();
}
void TBalloon::SetStemOffset(int offset) {
  stemOffset_ = offset;
  update();
}

void TBalloon::SetCaption(const QString& caption) {
  caption_ = caption;
  Measure();
  UpdateShortcut();
  update();
}

void TBalloon::SetCaptionLimit(int limit) {
  // A negative limit becomes 0, which means no limit.
  captionLimit_ = std::max(0, limit);
  Measure();
  update();
}

QString TBalloon::DisplayText() const {
  // The limit counts raw characters, before markers are removed. With accelerators shown, "a&&b"
  // limited to 2 is cut to "a&", and the lone trailing "&" is then dropped, leaving "a".
  QString text = captionLimit_ > 0 ? caption_.left(captionLimit_) : caption_;
  if (!showAccelChar_) return text;
  // Drawn with accelerator processing: "&&" is one "&", a single "&" underlines the next
  // character (shown here without the marker).
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size())
      ++i;
    else if (text[i] == '&')
      continue;
    out += text[i];
  }
  return out;
}

QRect TBalloon::TextRect() const {
  BalloonShape s = BalloonGeometry(0, 0, width(), height(), stemPos_, stemSize_, stemWidth_, stemOffset_);
  // QRect's two-point form includes both corners, hence the -1. With the 177x41 example and
  // offsets of 8, the text runs from x 20 to 168, a width of 149, and from y 8 to 32.
  return QRect(QPoint(s.bodyLeft + xOffset_, s.bodyTop + yOffset_),
               QPoint(s.bodyRight - xOffset_ - 1, s.bodyBottom - yOffset_ - 1));
}

void TBalloon::Measure() {
  QString text = DisplayText();
  // An empty caption is measured as a space, so the height is still that of one line.
  if (text.isEmpty()) text = " ";
  QFontMetrics metrics(font());
  QRect r = TextRect();
  textHeight_ = metrics
                    .boundingRect(QRect(0, 0, std::max(1, r.width()), 100000),
                                  Qt::TextWordWrap | Qt::TextExpandTabs | int(alignment_), text)
                    .height();
}

void TBalloon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor pen = ColorFromTColor(penColor_), back = ColorFromTColor(backgroundColor_);
  p.setPen(pen);
  p.setBrush(back);
  BalloonShape s = BalloonGeometry(0, 0, width(), height(), stemPos_, stemSize_, stemWidth_, stemOffset_);
  // Outlines cover x1 to x2-1: the pen stays inside the right and bottom edges.
  QRectF body(s.bodyLeft + 0.5, s.bodyTop + 0.5, s.bodyRight - s.bodyLeft - 1, s.bodyBottom - s.bodyTop - 1);
  p.setRenderHint(QPainter::Antialiasing, false);
  // cornerSize_ is a diameter while Qt takes radii, so 16 gives a radius of 8.
  p.drawRoundedRect(body, cornerSize_ / 2.0, cornerSize_ / 2.0);
  QPoint stem[3] = {s.tip, s.base1, s.base2};
  p.drawPolygon(stem, 3);
  // Overdraws the stem's base edge in the fill colour, so that the stem opens into the body.
  p.setPen(back);
  p.drawLine(s.base1, s.base2);

  QRect r = TextRect();
  // The offset and stem setters only ask for a repaint, so for these alignments the height is
  // taken afresh before centring.
  if (alignment_ != Qt::AlignHCenter) Measure();
  // A text 15 high in a 25-high rectangle at y 8 starts at 8 + 12 - 7 = 13. A text that is as high
  // or higher keeps the whole rectangle and starts at its top.
  if (textHeight_ < r.height()) {
    int top = r.top() + r.height() / 2 - textHeight_ / 2;
    r = QRect(r.left(), top, r.width(), textHeight_);
  }
  p.setPen(isEnabled() ? pen : palette().color(QPalette::Disabled, QPalette::WindowText));
  p.setBrush(Qt::NoBrush);
  p.drawText(r, Qt::TextWordWrap | Qt::TextExpandTabs | int(alignment_) | Qt::AlignTop, DisplayText());
}

void TBalloon::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) Measure();
  QWidget::changeEvent(event);
}

void TBalloon::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Measure();
}

void TBalloon::UpdateShortcut() {
  // The old grab goes first, so at most one is held; an id of 0 means none.
  if (shortcutId_ != 0) releaseShortcut(shortcutId_);
  shortcutId_ = 0;
  if (showAccelChar_ && focusControl_) {
    QKeySequence key = QKeySequence::mnemonic(caption_);
    if (!key.isEmpty()) shortcutId_ = grabShortcut(key);
  }
}

bool TBalloon::event(QEvent* event) {
  // The caption's accelerator focuses the control the balloon labels.
  if (event->type() == QEvent::Shortcut) {
    auto* shortcut = static_cast<QShortcutEvent*>(event);
    if (shortcut->shortcutId() == shortcutId_ && focusControl_ && isEnabled() && showAccelChar_) {
      if (focusControl_->isEnabled() && focusControl_->focusPolicy() != Qt::NoFocus)
        focusControl_->setFocus(Qt::ShortcutFocusReason);
      // The shortcut counts as handled even when the control cannot take the focus at the moment.
      return true;
    }
  }
  return QWidget::event(event);
}
