/*
 * Scrolls by moving the child widgets themselves; the two Qt bars only show and request positions.
 * Child events, resizes and changed bar settings lead to UpdateScrollBars, which works out the
 * ranges, decides which bars are needed and sets the limits SetPosition clamps to. Bar actions
 * reach SetPosition through ScrollAction, a dragged thumb on release. Painting goes to surface_
 * first and is then copied to the widget.
 */
#include "common/mf_scroll_box.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "common/app_palette.h"
#include "common/bitmap32_qt.h"

void TControlScrollBar::SetMargin(int16_t margin) {
  margin_ = margin;
  owner_.UpdateScrollBars();
}

void TControlScrollBar::SetIncrement(int increment) {
  increment_ = increment;
  owner_.UpdateScrollBars();
}

void TControlScrollBar::SetRange(int range) {
  // Must be cleared first, or UpdateScrollBars would replace the given range with one calculated
  // from the children.
  owner_.autoScroll_ = false;
  range_ = range;
  owner_.UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int position) {
  position = std::clamp(position, 0, maxPosition_);
  if (position == position_) return;
  const int delta = position_ - position;
  // Stored before the children move: each move can re-enter UpdateScrollBars, where CalcAutoRange
  // adds position_ to the child's x. Going from 0 to 30 gives delta -30, so the content moves left
  // or up.
  position_ = position;
  if (kind_ == sbHorizontal)
    owner_.ScrollChildren(delta, 0);
  else
    owner_.ScrollChildren(0, delta);
  QScrollBar* bar = kind_ == sbHorizontal ? owner_.hBar_ : owner_.vBar_;
  QSignalBlocker block(bar);
  bar->setValue(position_);
}

void TControlScrollBar::SetVisible(bool visible) {
  visible_ = visible;
  owner_.UpdateScrollBars();
}

void TControlScrollBar::Assign(const TControlScrollBar& other) {
  visible_ = other.visible_;
  range_ = other.range_;
  increment_ = other.increment_;
  // The new range has to be turned into a maximum first, since SetPosition clamps to maxPosition_.
  owner_.UpdateScrollBars();
  SetPosition(other.position_);
}

TMFScrollBox::TMFScrollBox(QWidget* parent) : QWidget(parent) {
  // Nothing erases the box: what was painted stays until OnPaint paints again.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  hBar_ = new QScrollBar(Qt::Horizontal, this);
  vBar_ = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* bar : {hBar_, vBar_}) {
    bar->hide();
    // Dragging the thumb scrolls only when it is let go.
    bar->setTracking(false);
  }
  connect(hBar_, &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollAction(sbHorizontal, static_cast<QAbstractSlider::SliderAction>(action)); });
  connect(vBar_, &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollAction(sbVertical, static_cast<QAbstractSlider::SliderAction>(action)); });
  connect(hBar_, &QAbstractSlider::sliderReleased, this, [this] { horz_.SetPosition(hBar_->sliderPosition()); });
  connect(vBar_, &QAbstractSlider::sliderReleased, this, [this] { vert_.SetPosition(vBar_->sliderPosition()); });
  resize(185, 41);
}

// The bars are children and are deleted by the QWidget destructor; with the pointers cleared,
// UpdateScrollBars and childEvent return at once.
TMFScrollBox::~TMFScrollBox() { hBar_ = vBar_ = nullptr; }

void TMFScrollBox::SetAutoScroll(bool on) {
  autoScroll_ = on;
  // With both ranges 0 the maximum positions become 0 too, so UpdateScrollBars scrolls the
  // children back to the start.
  if (!on) horz_.range_ = vert_.range_ = 0;
  UpdateScrollBars();
}

void TMFScrollBox::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void TMFScrollBox::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  UpdateScrollBars();
  update();
}

// Adding the position back undoes the scrolling: a 200 wide child at x = -30 with position 30 ends
// at 200. Children aligned right or bottom count by size alone, added after the furthest edge of
// the others. Hidden children are left out.
void TMFScrollBox::CalcAutoRange() {
  int right = 0, bottom = 0, alignedWidth = 0, alignedHeight = 0;
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || IsScrollBar(w) || w->isHidden()) continue;
    const QString align = w->property("Align").toString();
    if (align == "alRight") {
      alignedWidth += w->width();
    } else if (align == "alBottom") {
      alignedHeight += w->height();
    } else {
      right = std::max(right, w->x() + w->width() + horz_.position_);
      bottom = std::max(bottom, w->y() + w->height() + vert_.position_);
    }
  }
  horz_.range_ = right + alignedWidth + horz_.margin_;
  vert_.range_ = bottom + alignedHeight + vert_.margin_;
}

QSize TMFScrollBox::VisibleExtent() const {
  const int b = BorderWidth();
  int w = width() - 2 * b, h = height() - 2 * b;
  if (vBar_ && !vBar_->isHidden()) w -= vBar_->sizeHint().width();
  if (hBar_ && !hBar_->isHidden()) h -= hBar_->sizeHint().height();
  return {std::max(0, w), std::max(0, h)};
}

void TMFScrollBox::UpdateScrollBars() {
  if (updatingBars_ || !hBar_) return;
  updatingBars_ = true;
  if (autoScroll_) CalcAutoRange();
  const int b = BorderWidth();
  const int clientW = width() - 2 * b, clientH = height() - 2 * b;
  const int barW = vBar_->sizeHint().width(), barH = hBar_->sizeHint().height();
  // A bar that appears takes room from the other direction, which may make that one needed.
  bool needV = vert_.visible_ && vert_.range_ > clientH;
  bool needH = horz_.visible_ && horz_.range_ > clientW - (needV ? barW : 0);
  // With a 200 by 100 client area, 15 pixel bars and ranges 300 and 95, the horizontal bar leaves
  // 85 pixels of height, so the vertical one is needed too. The maxima become 300 - 185 = 115 and
  // 95 - 85 = 10.
  if (!needV) needV = vert_.visible_ && vert_.range_ > clientH - (needH ? barH : 0);
  const int extentW = std::max(0, clientW - (needV ? barW : 0));
  const int extentH = std::max(0, clientH - (needH ? barH : 0));
  horz_.maxPosition_ = std::max(0, horz_.range_ - extentW);
  vert_.maxPosition_ = std::max(0, vert_.range_ - extentH);
  hBar_->setVisible(needH);
  vBar_->setVisible(needV);
  hBar_->setGeometry(b, height() - b - barH, extentW, barH);
  vBar_->setGeometry(width() - b - barW, b, barW, extentH);
  for (auto [bar, sb, extent] : {std::tuple{hBar_, &horz_, extentW}, std::tuple{vBar_, &vert_, extentH}}) {
    QSignalBlocker block(bar);
    bar->setRange(0, sb->maxPosition_);
    bar->setSingleStep(sb->increment_);
    bar->setPageStep(std::max(1, extent));
    // Keeps the bars above children that were added later.
    bar->raise();
  }
  updatingBars_ = false;
  // A range that shrank pulls the position back inside.
  horz_.SetPosition(horz_.position_);
  vert_.SetPosition(vert_.position_);
  // SetPosition returns early when the position is unchanged, so the bar values are written here
  // in any case.
  QSignalBlocker bh(hBar_), bv(vBar_);
  hBar_->setValue(horz_.position_);
  vBar_->setValue(vert_.position_);
}

// Steps may run past either end because SetPosition clamps them: 4 less an increment of 8 becomes
// 0. A page is the visible extent, so nothing is skipped between pages.
void TMFScrollBox::ScrollAction(TScrollBarKind kind, QAbstractSlider::SliderAction action) {
  TControlScrollBar& sb = kind == sbHorizontal ? horz_ : vert_;
  const QSize extent = VisibleExtent();
  const int page = kind == sbHorizontal ? extent.width() : extent.height();
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      sb.SetPosition(sb.position_ + sb.increment_);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      sb.SetPosition(sb.position_ - sb.increment_);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      sb.SetPosition(sb.position_ + page);
      break;
    case QAbstractSlider::SliderPageStepSub:
      sb.SetPosition(sb.position_ - page);
      break;
    case QAbstractSlider::SliderToMinimum:
      sb.SetPosition(0);
      break;
    case QAbstractSlider::SliderToMaximum:
      sb.SetPosition(sb.maxPosition_);
      break;
    default:
      break;  // the thumb scrolls when it is released
  }
  // The slider moves itself after the action; keep it on our position.
  QScrollBar* bar = kind == sbHorizontal ? hBar_ : vBar_;
  bar->setSliderPosition(sb.position_);
}

// Hidden children move as well, so they are in the right place when shown again.
void TMFScrollBox::ScrollChildren(int dx, int dy) {
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || IsScrollBar(w)) continue;
    w->move(w->x() + dx, w->y() + dy);
  }
}

void TMFScrollBox::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // While the constructor creates the bars their pointers are still null; returning here keeps a
  // bar from being taken for an ordinary child.
  if (!hBar_ || !vBar_) return;
  if (event->added() && event->child()->isWidgetType() && !IsScrollBar(event->child()))
    event->child()->installEventFilter(this);
  if (event->added() || event->removed()) UpdateScrollBars();
}

bool TMFScrollBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (!IsScrollBar(watched)) UpdateScrollBars();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TMFScrollBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The painting surface keeps its picture; new parts stay as they were until painted.
  TBitmap32 grown(std::max(1, width()), std::max(1, height()));
  grown.Clear(0);
  if (!surface_.Empty()) surface_.DrawToAt(grown, 0, 0);
  surface_ = std::move(grown);
  // The handler already finds a surface of the new size, and any child it moves or range it sets
  // is counted by the update below.
  if (OnResize) OnResize(this);
  UpdateScrollBars();
}

void TMFScrollBox::paintEvent(QPaintEvent*) {
  RealizePaletteOnScreen(AppPalette(), false);
  TCanvas& canvas = surface_.Canvas();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = ColorToRGB(color_);
  if (OnPaint)
    OnPaint(this);
  else
    canvas.FillRect({0, 0, surface_.Width(), surface_.Height()});
  QPainter painter(this);
  QImage image = ImageOf(surface_).convertToFormat(QImage::Format_RGB32);
  painter.drawImage(0, 0, image);
  // The border is drawn on the widget only, so it never enters the persistent surface.
  if (borderStyle_ == bsSingle) {
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, width() - 1, height() - 1);
  }
}
