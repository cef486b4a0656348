/*
 * Paints a face split by its diagonals into four directions and tracks the pressed one. A mouse
 * press only raises OnMouseDown; the look changes when a handler calls PressAt, which stores
 * direction_ and pressed_ and repaints at once. Paint draws the resting face, then lets
 * PressedLook draw over it while pressed_ is set. The release clears pressed_ but keeps
 * direction_, so an OnClick handler can still read it.
 */
#include "common/mf_star.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "common/mf_drawing.h"

// The signs of da and db tell the side of each diagonal. On a 65 x 65 face the point (10, 32)
// gives da = 2080 - 650 = 1430 and db = 4225 - 650 - 2080 = 1495, both positive, so sdLeft. The
// products are taken in 64 bits, where two large ints cannot overflow.
TStarDirection StarDirectionAt(int w, int h, int x, int y) {
  const int64_t da = int64_t{w} * y - int64_t{h} * x;
  const int64_t db = int64_t{w} * h - int64_t{h} * x - int64_t{w} * y;
  if (da > 0) return db > 0 ? sdLeft : sdDown;
  return db > 0 ? sdUp : sdRight;
}

TMFStar::TMFStar(QWidget* parent) : TNeoGraphicControl(parent) {
  pen_.Color = clBlack;
  glyph_.OnChange = [this] { update(); };
  mask_.OnChange = [this] { update(); };
  resize(65, 65);
}

void TMFStar::SetBrush(const TBrush& brush) {
  brush_ = brush;
  update();
}
void TMFStar::SetPen(const TPen& pen) {
  pen_ = pen;
  update();
}
void TMFStar::SetStyle(int style) {
  style_ = style;
  update();
}
void TMFStar::SetGlyph(const TBitmap& glyph) {
  glyph_.Assign(glyph);
  update();
}
void TMFStar::Setmask(const TBitmap& mask) {
  mask_.Assign(mask);
  update();
}

// Draws one triangle's bevel and its arrowhead, with p choosing the pressed colours. Each LineTo
// goes on from where the last one ended, so a pen change between two calls of to affects only the
// segments after it.
void TMFStar::Arrow(TStarDirection d, bool p) {
  TCanvas& c = Canvas();
  const int W = width(), H = height(), cx = W / 2, cy = H / 2;
  auto pen = [&](TColor pressed, TColor rest) { c.Pen.Color = p ? pressed : rest; };
  auto to = [&](std::initializer_list<TPoint> points) {
    for (const TPoint& pt : points) c.LineTo(pt.X, pt.Y);
  };
  switch (d) {
    case sdUp:
      pen(clWhite, clGray);
      c.MoveTo(0, 0);
      to({{cx, cy}, {W, 0}});
      pen(clGray, clWhite);
      to({{0, 0}});
      pen(clGray, clWhite);
      c.MoveTo(cx - 5, cy - 5);
      to({{cx, 2}, {cx + 5, cy - 5}});
      pen(clWhite, clGray);
      to({{cx - 5, cy - 5}});
      break;
    case sdLeft:
      pen(clWhite, clGray);
      c.MoveTo(0, 0);
      to({{cx, cy}, {0, H}});
      pen(clGray, clWhite);
      to({{0, 0}});
      pen(clGray, clWhite);
      c.MoveTo(cx - 5, cy - 5);
      to({{2, cy}, {cx - 5, cy + 5}});
      pen(clWhite, clGray);
      to({{cx - 5, cy - 5}});
      break;
    case sdDown:
      pen(clBlack, clWhite);
      c.MoveTo(1, H);
      to({{cx, cy + 1}});
      pen(clGray, clGray);
      c.MoveTo(cx, cy);
      to({{W - 1, H - 1}});
      pen(clWhite, clGray);
      to({{0, H - 1}});
      pen(clGray, clWhite);
      c.MoveTo(cx + 5, cy + 5);
      to({{cx - 5, cy + 5}, {cx, H - 2}});
      pen(clWhite, clGray);
      to({{cx + 5, cy + 5}});
      break;
    case sdRight:
      pen(clBlack, clWhite);
      c.MoveTo(W, H - 1);
      to({{cx, cy - 1}});
      c.MoveTo(cx, cy + 1);
      to({{W, 1}});
      c.MoveTo(W - 1, 0);
      pen(clWhite, clGray);
      to({{W - 1, H - 1}});
      pen(clGray, clWhite);
      c.MoveTo(cx + 5, cy + 5);
      to({{cx + 5, cy - 5}, {W - 2, cy}});
      pen(clWhite, clGray);
      to({{cx + 5, cy + 5}});
      break;
  }
}

void TMFStar::CentreSquare() {
  const int cx = width() / 2, cy = height() / 2;
  Canvas().Rectangle(cx - 5, cy - 5, cx + 6, cy + 6);
}

// Where the mask is white, the OR whitens the face and the AND then leaves the glyph's own colour;
// where it is black, the face survives if the glyph is white there. The OR must come first, or it
// would wash out the glyph. Without a mask the glyph is just ANDed onto the face.
void TMFStar::DrawGlyph(int gx, int gy) {
  TCanvas& c = Canvas();
  const int gw = glyph_.Width(), gh = glyph_.Height();
  if (!mask_.Empty()) c.BitBlt(gx, gy, gw, gh, mask_.Canvas(), 0, 0, cmSrcPaint);
  c.BitBlt(gx, gy, gw, gh, glyph_.Canvas(), 0, 0, cmSrcAnd);
}

void TMFStar::Paint() {
  TCanvas& c = Canvas();
  const int W = width(), H = height(), cx = W / 2, cy = H / 2;
  c.Pen = pen_;
  c.Brush = brush_;
  c.Brush.Color = clBtnFace;
  if (style_ == 1) {
    c.Pen.Color = clGray;
    c.Rectangle(0, 0, W, H);
    CentreSquare();
  } else if (glyph_.Empty()) {
    for (TStarDirection d : {sdUp, sdLeft, sdDown, sdRight}) Arrow(d, false);
    c.Pen = pen_;
    CentreSquare();
  } else {
    const int gx = cx - glyph_.Width() / 2 + 1, gy = cy - glyph_.Height() / 2 + 1;
    // Hovering changes only a glyph face. The edge goes down before the glyph because Rectangle
    // also paints its inside with the brush, which would cover a glyph drawn earlier.
    if (hover_) {
      auto to = [&](std::initializer_list<TPoint> points) {
        for (const TPoint& pt : points) c.LineTo(pt.X, pt.Y);
      };
      if (style_ == 0) {
        c.Pen.Color = clWhite;
        c.MoveTo(W - 1, 0);
        to({{0, 0}, {0, H - 1}});
        c.Pen.Color = clGray;
        to({{W - 1, H - 1}, {W - 1, 0}});
      } else {
        c.Pen.Color = clWhite;
        c.Rectangle(1, 1, W, H);
        c.Pen.Color = clGray;
        c.MoveTo(W - 2, 0);
        to({{0, 0}, {0, H - 2}, {W - 2, H - 2}, {W - 2, 0}});
      }
    }
    DrawGlyph(gx, gy);
  }
  c.Brush = brush_;
  c.Pen = pen_;
  if (pressed_) PressedLook();
}

void TMFStar::PressedLook() {
  TCanvas& c = Canvas();
  const int W = width(), H = height(), cx = W / 2, cy = H / 2;
  const auto d = static_cast<TStarDirection>(direction_);
  c.Brush = brush_;
  c.Pen = pen_;
  auto to = [&](std::initializer_list<TPoint> points) {
    for (const TPoint& pt : points) c.LineTo(pt.X, pt.Y);
  };
  auto line = [&](int x1, int y1, int x2, int y2) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  if (glyph_.Empty()) {
    Arrow(d, true);
    c.Pen.Color = clGray;
    c.Brush.Color = clBtnFace;
    CentreSquare();
  } else if (style_ == 0) {
    c.Brush.Color = clSilver;
    DrawGlyph(cx - glyph_.Width() / 2 + 1, cy - glyph_.Height() / 2 + 1);
    // The hover edge with its two colours exchanged, so the face looks sunken.
    c.Pen.Color = clGray;
    c.MoveTo(W - 1, 0);
    to({{0, 0}, {0, H - 1}});
    c.Pen.Color = clWhite;
    to({{W - 1, H - 1}, {W - 1, 0}});
  } else {
    c.Brush.Color = clSilver;
    // The glyph moves one pixel towards the pressed side: 24 x 24 on a 65 x 65 face, it rests at x
    // = 32 - 12 + 1 = 21 and goes to 20 for sdLeft.
    const int dx = d == sdLeft ? -1 : d == sdRight ? 1 : 0, dy = d == sdUp ? -1 : d == sdDown ? 1 : 0;
    const int gw = glyph_.Width(), gh = glyph_.Height();
    const int gx = cx - gw / 2 + 1 + dx, gy = cy - gh / 2 + 1 + dy;
    // The glyph with its key colour turned into the brush colour.
    TBitmap keyed(gw, gh, pf24bit);
    // Copied opaque, since the resting glyph is already on the face and a second AND one pixel off
    // would mix the two. The key is the glyph's top-left pixel; the mask plays no part here.
    keyed.Canvas().Brush.Color = clSilver;
    keyed.Canvas().FillRect({0, 0, gw, gh});
    keyed.Canvas().TransparentCopy({0, 0, gw, gh}, glyph_.Canvas(), {0, 0, gw, gh}, glyph_.Canvas().Pixels(0, 0));
    c.BitBlt(gx, gy, gw, gh, keyed.Canvas(), 0, 0, cmSrcCopy);
    // Gray lines frame the half of the face on the pressed side, white ones the other half. The
    // short silver strokes come last and break the edge where the two colours meet.
    switch (d) {
      case sdUp:
        c.Pen.Color = clGray;
        c.MoveTo(W - 2, cy);
        to({{W - 2, 1}, {1, 1}, {1, cy}});
        c.Pen.Color = clWhite;
        to({{1, H - 2}, {W - 2, H - 2}, {W - 2, cy}});
        c.Pen.Color = clSilver;
        line(1, cy - 3, 1, cy + 3);
        line(W - 2, cy - 3, W - 2, cy + 3);
        break;
      case sdLeft:
        c.Pen.Color = clGray;
        c.MoveTo(cx, 1);
        to({{1, 1}, {1, H - 2}, {cx, H - 2}});
        c.Pen.Color = clWhite;
        to({{W - 2, H - 2}, {W - 2, 1}, {cx, 1}});
        c.Pen.Color = clSilver;
        line(cx - 3, 1, cx + 3, 1);
        line(cx - 3, H - 2, cx + 3, H - 2);
        break;
      case sdDown:
        c.Pen.Color = clGray;
        c.MoveTo(1, cy);
        to({{1, H - 3}, {W - 3, H - 3}, {W - 3, cy}});
        c.MoveTo(1, H - 2);
        to({{W - 2, H - 2}});
        c.Pen.Color = clWhite;
        c.MoveTo(W - 2, cy);
        to({{W - 2, 2}, {1, 2}, {1, cy}});
        c.Pen.Color = clSilver;
        line(1, cy - 3, 1, cy + 3);
        line(W - 2, cy - 3, W - 2, cy + 3);
        break;
      case sdRight:
        c.Pen.Color = clGray;
        c.MoveTo(cx, H - 3);
        to({{W - 3, H - 3}, {W - 3, 1}, {cx, 1}});
        c.Pen.Color = clWhite;
        to({{2, 1}, {2, H - 2}, {cx, H - 2}});
        c.Pen.Color = clSilver;
        line(cx - 3, 1, cx + 3, 1);
        line(cx - 3, H - 2, cx + 3, H - 2);
        break;
    }
  }
  c.Brush = brush_;
  c.Pen = pen_;
}

// direction_ must be set before RepaintNow, which paints with it synchronously. Any button counts.
void TMFStar::PressAt(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  direction_ = StarDirectionAt(width(), height(), x, y);
  pressed_ = true;
  RepaintNow();
}

void TMFStar::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (hover_) return;
  hover_ = true;
  update();
}

void TMFStar::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (!hover_) return;
  hover_ = false;
  update();
}

void TMFStar::mousePressEvent(QMouseEvent* event) { emit OnMouseDown(event->button(), event->position().toPoint()); }

void TMFStar::mouseMoveEvent(QMouseEvent* event) { emit OnMouseMove(event->position().toPoint()); }

// OnMouseUp goes out while pressed_ is still set, so its handler can ask Pressed(). The repaint
// comes before OnClick, so a slow click handler does not leave the face looking pressed.
void TMFStar::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit OnMouseUp(event->button(), at);
  pressed_ = false;
  RepaintNow();
  if (event->button() == Qt::LeftButton && rect().contains(at)) emit OnClick();
}
