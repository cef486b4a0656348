/*
 * Paints an image control: a filled or patterned rectangle, bevels or a gradient, and a picture on
 * top, or in the mfbitmap shape just a picture cut to its outline. Setters store a value and ask
 * for a repaint, while changes to the picture go through PictureChanged, which may resize the
 * control. Paint passes a shrinking box through Decorate to DrawPicture, so each stage draws
 * inside the one before. In the mfbitmap shape a left press inside the outline sets pressed_,
 * which switches CurrentPicture to the down bitmap until the release.
 */
#include "common/mf_image.h"

#include <QMouseEvent>

#include "common/mf_drawing.h"

// The top-left pixel is the key colour, compared without its alpha byte. Each column is scanned
// for runs of other colours, and each run joins the region as a rectangle one pixel wide: if only
// rows 2 to 4 of column 3 differ from the key, {3, 2, 4, 5} is added. An empty picture, or one all
// in the key colour, gives an empty region.
TRegion OpaqueRegionOf(const TBitmap32& picture) {
  TRegion region;
  if (picture.Empty()) return region;
  const TColor32 key = picture.Pixel(0, 0) & 0xFFFFFF;
  for (int x = 0; x < picture.Width(); ++x) {
    int y = 0;
    while (y < picture.Height()) {
      if ((picture.Pixel(x, y) & 0xFFFFFF) == key) {
        ++y;
        continue;
      }
      int y0 = y;
      while (y < picture.Height() && (picture.Pixel(x, y) & 0xFFFFFF) != key) ++y;
      region = TRegion::Combine(region, TRegion::FromRect({x, y0, x + 1, y}), TRegionCombine::rcOr);
    }
  }
  return region;
}

TMFImage::TMFImage(QWidget* parent) : TNeoGraphicControl(parent) {
  picture_.OnChange = [this] { PictureChanged(); };
  // The down bitmap never sets the control's size, so a repaint is enough.
  bitMapDown_.OnChange = [this] { update(); };
  resize(105, 105);
}

TESS_REPAINTING_SETTER(TMFImage, Shape, shape_)
TESS_REPAINTING_SETTER(TMFImage, Center, center_)
TESS_REPAINTING_SETTER(TMFImage, Color, color_)
TESS_REPAINTING_SETTER(TMFImage, Color2, color2_)
TESS_REPAINTING_SETTER(TMFImage, PenColor, penColor_)
TESS_REPAINTING_SETTER(TMFImage, Dither, dither_)

void TMFImage::SetStretch(bool value) {
  stretch_ = value;
  update();
}
void TMFImage::SetTransparent(bool value) {
  transparent_ = value;
  update();
}
void TMFImage::SetTransparentColor(std::optional<TColor32> color) {
  // Without a value, DrawPicture takes the bitmap's top-left pixel as the key.
  transparentColor_ = color;
  update();
}
void TMFImage::SetTile(bool value) {
  tile_ = value;
  // With auto size still on, the next picture change would shrink or grow the control to a single
  // tile.
  if (value) autoSize_ = false;
  update();
}
void TMFImage::SetPattern(uint8_t pattern) {
  if (pattern != pattern_) {
    pattern_ = pattern;
    update();
  }
  // Applies even when the number is unchanged, and a later change to another pattern leaves
  // transparency on.
  if (pattern == 1) SetTransparent(true);
}
void TMFImage::SetAutoSize(bool value) {
  autoSize_ = value;
  PictureChanged();
}
void TMFImage::SetPen(const TPen& pen) {
  pen_ = pen;
  update();
}
void TMFImage::SetBrush(const TBrush& brush) {
  brush_ = brush;
  update();
}
void TMFImage::SetBitMapDown(const TBitmap& bitmap) {
  bitMapDown_.Assign(bitmap);
  update();
}

void TMFImage::PictureChanged() {
  // The resize must come first, because the opacity test below compares the picture with the
  // control's new size. An empty picture leaves the size alone.
  if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0) resize(picture_.Width(), picture_.Height());
  opaque_ = picture_.Kind() == TPictureKind::Bitmap && picture_.Width() == width() && picture_.Height() == height();
  // Tells Qt that painting covers the whole control, so it need not prepare the background first.
  setAttribute(Qt::WA_OpaquePaintEvent, opaque_);
  update();
}

TBitmap32 TMFImage::CurrentPicture() const {
  if (pressed_) {
    // With no down bitmap the result is empty, and the pressed control then draws no picture.
    TBitmap32 down;
    if (!bitMapDown_.Empty()) down.Assign(bitMapDown_);
    return down;
  }
  // Icons and other graphics stay as they are; the outline is taken from their rendering.
  return picture_.ToBitmap32();
}

TRegion TMFImage::OpaqueRegion() const { return OpaqueRegionOf(CurrentPicture()); }

void TMFImage::PaintBitmapShape() {
  TCanvas& canvas = Canvas();
  const TBitmap32 current = CurrentPicture();
  const TRegion control = TRegion::FromRect({0, 0, width(), height()});
  TRegion clip = TRegion::Combine(OpaqueRegionOf(current), control, TRegionCombine::rcAnd);
  // A picture all of the key colour has no outline; it stays inside the control's rectangle.
  if (clip.IsEmpty()) clip = control;
  canvas.SetClipRegion(&clip);
  if (!current.Empty()) {
    // A copy with full alpha is drawn, so the clip region alone decides which pixels show.
    TBitmap32 opaque(current);
    for (int y = 0; y < opaque.Height(); ++y)
      for (int x = 0; x < opaque.Width(); ++x) opaque.SetPixel(x, y, opaque.Pixel(x, y) | 0xFF000000u);
    canvas.BitBlt(0, 0, opaque.Width(), opaque.Height(), opaque.Canvas(), 0, 0, cmSrcCopy);
  }
  canvas.SetClipRegion(nullptr);
}

// Draws the shape's gradient, then its bevels over it, and shrinks b past them. Raised frames are
// white at the top left and gray at the bottom right, sunken ones the reverse. Each gradient shape
// falls through to its plain counterpart, except mfGradDoubleRectangle, which has none. The box
// may end on the innermost line: mf3dBorder draws at insets 0 and 1 and moves by 1, and the extra
// pixel Paint takes off clears that line.
void TMFImage::Decorate(Box& b) {
  TCanvas& canvas = Canvas();
  auto frame = [&](int i, int j, bool raised) {
    DrawBevelFrame(canvas, b.L + i, b.T + i, b.R - j, b.B - j, raised ? kBevelWhite : kBevelGray,
                   raised ? kBevelGray : kBevelWhite);
  };
  auto frames = [&](std::initializer_list<int> insets, bool raised) {
    for (int i : insets) frame(i, i, raised);
  };
  auto fat = [&](bool raised) {
    // Neighbouring pairs overlap, so the four rounds cover insets 0 to 4, a band five pixels wide.
    for (int i = 0; i <= 3; ++i) frames({i, i + 1}, raised);
  };
  auto move = [&](int topLeft, int bottomRight) {
    b.L += topLeft;
    b.T += topLeft;
    b.R -= bottomRight;
    b.B -= bottomRight;
  };
  auto gradient = [&] {
    canvas.Pen.Style = psClear;
    PaintRowGradient(canvas, b.L, b.T, b.R, b.B, color_, color2_, false, dither_);
  };
  using enum TMFImageType;
  switch (shape_) {
    case mfClear:
    case mfRectangle:
    case mfbitmap:
      break;
    case mfGrad3DBorder:
      gradient();
      [[fallthrough]];
    case mf3dBorder:
      frames({0, 1}, true);
      move(1, 1);
      break;
    case mfGrad3DFatBorder:
      gradient();
      [[fallthrough]];
    case mf3DFatBorder:
      fat(true);
      move(4, 4);
      break;
    case mfGradDoubleBorder:
      gradient();
      [[fallthrough]];
    case mfDoubleBorder:
      frames({0, 1, 4, 5}, true);
      move(8, 8);
      break;
    case mfGrad3DFrame:
      gradient();
      [[fallthrough]];
    case mf3DFrame:
      frames({0, 1}, true);
      frames({5, 6}, false);
      move(10, 10);
      break;
    case mfGradChiseled:
      gradient();
      [[fallthrough]];
    case mfChiseled:
      frames({0, 1}, false);
      frames({5, 6}, true);
      move(10, 10);
      break;
    case mfGradLowBeveled:
      gradient();
      [[fallthrough]];
    case mfLowBeveled:
      frame(2, 3, false);
      frame(3, 4, true);
      move(4, 5);
      break;
    case mfGradHiBeveled:
      gradient();
      [[fallthrough]];
    case mfHiBeveled:
      frame(2, 3, true);
      frame(3, 4, false);
      move(4, 5);
      break;
    case mfGradDoubleRectangle:
      gradient();
      // A second gradient, run the other way, fills the inner rectangle before both frames go over
      // the edges.
      PaintRowGradient(canvas, b.L + 12, b.T + 12, b.R - 12, b.B - 12, color_, color2_, true, dither_);
      frame(0, 0, true);
      frame(12, 12, true);
      move(12, 12);
      break;
    case mfGradDepressed:
      gradient();
      [[fallthrough]];
    case mfDepressed:
      frames({0, 1}, false);
      move(1, 1);
      break;
    case mfGradDoubleDepressed:
      gradient();
      [[fallthrough]];
    case mfDoubleDepressed:
      fat(false);
      move(4, 4);
      break;
  }
}

void TMFImage::DrawPicture(const Box& box) {
  if (picture_.Empty()) return;
  TCanvas& canvas = Canvas();
  int L = box.L, T = box.T;
  const int R = box.R, B = box.B;
  // Keeps the right and bottom margins as wide as the box's left and top ones: at width 105 and L
  // = 2, drawing stops before x = 103.
  TRegion clip = TRegion::FromRect({0, 0, width() - L, height() - T});
  canvas.SetClipRegion(&clip);
  const int pw = picture_.Width(), ph = picture_.Height();
  const TBitmap* bitmap = picture_.BitmapIfAny();
  TBitmap32 whiteKeyed, blackKeyed;
  const bool keyed = transparent_ && bitmap;
  if (keyed) {
    // Only bitmaps are keyed; other picture kinds are drawn by StretchDraw as they are.
    const TColor32 key = (transparentColor_ ? *transparentColor_ : bitmap->PixelColor(0, 0)) & 0xFFFFFF;
    whiteKeyed.SetSize(pw, ph);
    blackKeyed.SetSize(pw, ph);
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) {
        TColor32 c = bitmap->PixelColor(x, y) & 0xFFFFFF;
        whiteKeyed.SetPixel(x, y, c == key ? 0xFFFFFF : c);
        blackKeyed.SetPixel(x, y, c == key ? 0 : c);
      }
  }
  auto draw = [&](const TRect& dst) {
    if (!keyed) {
      picture_.StretchDraw(canvas, dst);
      return;
    }
    // Two blits replace a mask. A key pixel is or-ed as 0 and and-ed as white, so the background
    // stays. Any other colour c gives (background | c) & c, which is c: 0x0F under 0x3C becomes
    // 0x3F, then 0x3C. Both blits must use the same target rectangle.
    canvas.StretchBlt(dst.Left, dst.Top, dst.Width(), dst.Height(), blackKeyed.Canvas(), 0, 0, pw, ph, cmSrcPaint);
    canvas.StretchBlt(dst.Left, dst.Top, dst.Width(), dst.Height(), whiteKeyed.Canvas(), 0, 0, pw, ph, cmSrcAnd);
  };
  if (tile_) {
    // Tiles keep the picture's full size, so the last row and column may run past the box and are
    // cut by the clip. Centring and stretching don't apply here.
    for (int y = T; y < B; y += ph)
      for (int x = L; x < R; x += pw) draw({x, y, x + pw, y + ph});
  } else {
    if (center_) {
      // For L = 2, R = 103 and a picture 32 wide, this gives 52 - 16 = 36.
      L = (R + L) / 2 - pw / 2;
      T = (B + T) / 2 - ph / 2;
    }
    draw(stretch_ ? TRect{L, T, R, B} : TRect{L, T, L + pw, T + ph});
  }
  canvas.SetClipRegion(nullptr);
}

void TMFImage::Paint() {
  if (shape_ == TMFImageType::mfbitmap) {
    PaintBitmapShape();
    return;
  }
  TCanvas& canvas = Canvas();
  canvas.CopyMode = cmSrcCopy;
  canvas.Pen = pen_;
  canvas.Brush = brush_;
  canvas.Brush.Color = color_;
  canvas.Pen.Color = penColor_;
  if (canvas.Pen.Width == 0) canvas.Pen.Style = psClear;
  // The outline's width, 0 when no outline is drawn. The rectangle is moved in by half of it so
  // that a thick pen stays inside the control: for width 3, X is 1 and the right edge is width() -
  // 1.
  const int w = (canvas.Pen.Style != psClear && shape_ != TMFImageType::mfClear) ? canvas.Pen.Width : 0;
  const int h = (w + 1) / 2, c = w / 2;
  const int X = c, Y = c, Wb = width() + 1 - w, Hb = height() + 1 - w;
  const TFigureBox figure{TPatternFigure::Rectangle, {X, Y, X + Wb, Y + Hb}, 0, 0};
  // With a clear brush the rectangle below adds just the outline. A successful pattern fill leaves
  // the brush clear too, so the pattern isn't painted over.
  if (pattern_ == 7 || IsGradientShape(shape_))
    canvas.Brush.Style = bsClear;
  else if (pattern_ != 0)
    // A number that names no pattern paints as no pattern.
    ButtonPatternFill(canvas, pattern_, transparent_, color_, color2_, figure, pen_, penColor_);
  if (shape_ != TMFImageType::mfClear) canvas.Rectangle(figure.Bounds);
  // X + h equals w, and Wb - 1 equals width() - w, so the box starts just inside the outline on
  // all sides.
  Box box{X + h, Y + h, Wb - 1, Hb - 1};
  Decorate(box);
  box = {box.L + 1, box.T + 1, box.R - 1, box.B - 1};
  // The fill and the decorations changed both tools, so they are set again before the picture is
  // drawn.
  canvas.Brush = brush_;
  canvas.Pen = pen_;
  DrawPicture(box);
}

void TMFImage::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Cleared before the hit test, since OpaqueRegion would otherwise take its outline from the down
  // bitmap.
  pressed_ = false;
  emit OnMouseDown(event->button(), at);
  if (shape_ != TMFImageType::mfbitmap || event->button() != Qt::LeftButton) return;
  pressed_ = OpaqueRegion().Contains(at.x(), at.y());
  if (pressed_) RepaintNow();
}

void TMFImage::mouseDoubleClickEvent(QMouseEvent* event) {
  emit OnDblClick();
  // Qt's default handler passes the event on to mousePressEvent, so the second press also shows
  // the down bitmap and emits OnMouseDown.
  QWidget::mouseDoubleClickEvent(event);
}

void TMFImage::mouseMoveEvent(QMouseEvent* event) { emit OnMouseMove(event->position().toPoint()); }

void TMFImage::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  pressed_ = false;
  emit OnMouseUp(event->button(), at);
  // pressed_ is already false, so this brings back the normal picture before OnClick is emitted.
  if (shape_ == TMFImageType::mfbitmap) RepaintNow();
  // Qt sends the release to the control that took the press even when the pointer has left it,
  // hence the position test. pressed_ has no say here.
  if (event->button() == Qt::LeftButton && rect().contains(at)) emit OnClick();
}
