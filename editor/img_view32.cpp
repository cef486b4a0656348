/*
 * Composes the magnified image, its grid and the object layers in an off-screen buffer, then
 * copies that to the viewport. Scroll bar values are in magnified pixels, so a viewport position
 * plus the scroll value, divided by the scale, gives the image pixel. Pointer events are offered
 * to the object layers first or go straight to the window's callbacks, depending on Route and on
 * whether a tool already holds the pointer. A layer that throws while painting is remembered
 * during the paint and reported from a timer afterwards.
 */
#include "editor/img_view32.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "common/error_report.h"
#include "paint/brush_dabs.h"
#include "paint/canvas.h"
#include "shell/screen_cursors.h"

TImgView32::TImgView32(QWidget* parent) : QAbstractScrollArea(parent) {
  // Without tracking, Qt reports moves only while a button is held, and a hovering pointer would
  // neither change the cursor nor reach OnMouseMove.
  viewport()->setMouseTracking(true);
  setMouseTracking(true);
  RegisterMoveCursor();
  ObjectLayers.OnChange = [this] { viewport()->update(); };
}

// Only the pointer is kept, so the bitmap must outlive its use here or be replaced, null being
// allowed. A bitmap resized in place needs another call, since the scroll ranges are worked out
// from its size here, in SetScale and on a viewport resize.
void TImgView32::SetBitmap(TBitmap32* bitmap) {
  bitmap_ = bitmap;
  UpdateScrollBars();
  viewport()->update();
}

// Dividing by the old scale before multiplying by the new one drops any part pixel: a scroll of 18
// at scale 4 is image pixel 4, which at scale 8 lies at 32.
void TImgView32::SetScale(int scale) {
  scale = std::clamp(scale, 1, 30);
  // Snap the scroll position to whole image pixels of the new scale.
  int x = ScrollX() / std::max(1, scale_) * scale, y = ScrollY() / std::max(1, scale_) * scale;
  scale_ = scale;
  // The ranges must fit the new scale before the position is set, because a scroll bar clamps its
  // value to its range.
  UpdateScrollBars();
  SetScroll(x / scale * scale, y / scale * scale);
  horizontalScrollBar()->setSingleStep(std::max(1, scale));
  verticalScrollBar()->setSingleStep(std::max(1, scale));
  viewport()->update();
}

int TImgView32::ScrollX() const { return horizontalScrollBar()->value(); }
int TImgView32::ScrollY() const { return verticalScrollBar()->value(); }

void TImgView32::SetScroll(int x, int y) {
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
}

void TImgView32::UpdateScrollBars() {
  int w = bitmap_ ? bitmap_->Width() * scale_ : 0, h = bitmap_ ? bitmap_->Height() * scale_ : 0;
  QSize vp = viewport()->size();
  // A 100-pixel image at scale 8 in a 300-pixel viewport scrolls over 0..500. An image that fits,
  // or no bitmap, gives 0..0 and so a scroll position of 0.
  horizontalScrollBar()->setRange(0, std::max(0, w - vp.width()));
  verticalScrollBar()->setRange(0, std::max(0, h - vp.height()));
  horizontalScrollBar()->setPageStep(vp.width());
  verticalScrollBar()->setPageStep(vp.height());
}

void TImgView32::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

// The checkerboard is fixed to the viewport and not to the image, so old pixels can't just be
// shifted; the whole view is drawn anew.
void TImgView32::scrollContentsBy(int, int) { viewport()->update(); }

// Uses the current scroll position and scale whatever size is asked for. The painters in Layers
// and OnBeforePaint take no part; those belong to paintEvent alone.
QImage TImgView32::RenderBuffer(int width, int height) const {
  TBitmap32 buffer(std::max(1, width), std::max(1, height));
  Render(buffer);
  QImage image(buffer.Width(), buffer.Height(), QImage::Format_ARGB32);
  CopyToScreenImage(buffer, image);
  return image;
}

// The image must be at least as large as the buffer, whose size sets both loops.
void TImgView32::CopyToScreenImage(const TBitmap32& buffer, QImage& image) {
  for (int y = 0; y < buffer.Height(); ++y) {
    auto* dst = reinterpret_cast<TColor32*>(image.scanLine(y));
    const TColor32* src = buffer.ScanLine(y);
    // Device drawing of the layers leaves alpha 0; the screen shows every pixel.
    for (int x = 0; x < buffer.Width(); ++x) dst[x] = src[x] | 0xFF000000u;
  }
}

void TImgView32::Render(TBitmap32& buffer) const {
  // Every pixel of the buffer is written, so a buffer kept from the last paint needs no clearing.
  const int Z = scale_, H = ScrollX(), V = ScrollY();
  const int iw = bitmap_ ? bitmap_->Width() : 0, ih = bitmap_ ? bitmap_->Height() : 0;
  const TColor32 paper = (PaperColor & 0x00FFFFFFu) | 0xFF000000u;
  for (int y = 0; y < buffer.Height(); ++y) {
    TColor32* row = buffer.ScanLine(y);
    // At scale 4 and scroll 10, buffer row 3 shows image row (3 + 10) / 4 = 3.
    const int iy = (y + V) / Z;
    for (int x = 0; x < buffer.Width(); ++x) {
      // Stage 0: the transparency checkerboard, 4 x 4 buffer pixels per square.
      TColor32 out = (((x >> 2) & 1) == ((y >> 2) & 1)) ? kCheckerLight : kCheckerDark;
      const int ix = (x + H) / Z;
      // Beyond the image's right and lower edges the checkerboard stays, without a grid.
      if (ix < iw && iy < ih) {
        TColor32 p = bitmap_->Pixel(ix, iy);
        uint8_t a = AlphaOf(p);
        if (ChannelView == 1) {
          out = MakeColor32(a, a, a);
        } else if (a == 0) {
          out = paper;
        } else if (ChannelView == 2 || (HasAlpha && a < 255)) {
          // The colour is passed as opaque because its weight goes separately as a. The backdrop
          // is the paper in channel view 2, else the board square already in out.
          out = BlendOver(p | 0xFF000000u, ChannelView == 2 ? paper : out, a);
        } else {
          out = p | 0xFF000000u;
        }
        if (Z > 2 && ShowGrid) {
          // Stage 4: the magnification grid; cell centres mark transparent and
          // screen-inverting pixels.
          int c = (V % Z + y) % Z, d = (H % Z + x) % Z, m = Z / 2 + 1;
          if (c == m && d == m) {
            if (a == 0 || (a == 1 && !HasAlpha)) out = GridColor;
          } else if ((c == m - 1 && d == m - 1) || (c == m + 1 && d == m + 1)) {
            if (InvertedDrawn && a == 1 && !HasAlpha) out = GridColor;
          } else if (c == 0 || d == 0) {
            out = GridColor;
          }
        }
      }
      row[x] = out | 0xFF000000u;
    }
  }
  PaintObjectLayers(buffer);
}

void TImgView32::PaintObjectLayers(TBitmap32& buffer) const {
  if (ObjectLayers.Count() == 0) return;
  // A layer that fails to paint is left out; the others still paint and the failure is shown
  // after the paint, never thrown through the window system's handler.
  auto guarded = [this](const std::function<void()>& paint) {
    try {
      paint();
    } catch (...) {
      // Only the first failure is kept until ShowLayerFailures takes it; later ones are dropped.
      if (!layerFailure_) layerFailure_ = std::current_exception();
    }
  };
  for (int i = 0; i < ObjectLayers.Count(); ++i) {
    TCustomLayer* layer = ObjectLayers.Items(i);
    if (layer->Visible()) guarded([&] { layer->Paint(buffer); });
  }
  // The overlay pass starts only after every visible layer has painted, so overlays lie on top of
  // all layers, including those later in the list.
  TBitmap32Target target(buffer);
  TCanvas canvas(target);
  for (int i = 0; i < ObjectLayers.Count(); ++i) {
    TCustomLayer* layer = ObjectLayers.Items(i);
    if (layer->Visible() && (layer->LayerOptions() & LOB_GDI_OVERLAY)) guarded([&] { layer->PaintGDI(canvas); });
  }
}

void TImgView32::ShowLayerFailures() {
  std::exception_ptr failure = std::exchange(layerFailure_, nullptr);
  if (!failure) {
    lastShownFailure_.clear();
    return;
  }
  std::string text;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "?";
  }
  // A layer that keeps failing fails at every repaint; its message is shown once.
  if (showingFailure_ || text == lastShownFailure_) return;
  lastShownFailure_ = text;
  // Should the message run its own event loop, repaints under it can queue this method again; the
  // flag turns those calls away so messages don't pile up.
  showingFailure_ = true;
  ShowExceptionMessage(failure);
  showingFailure_ = false;
}

QCursor TImgView32::LayerCursor(int id) {
  switch (id) {
    case crNone:
      return QCursor(Qt::BlankCursor);
    case crSizeNESW:
      return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS:
      return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE:
      return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE:
      return QCursor(Qt::SizeHorCursor);
    case crHandPoint:
      return QCursor(Qt::PointingHandCursor);
    case crDefault:
      return QCursor(Qt::ArrowCursor);
    default:
      return ScreenCursor(id);
  }
}

void TImgView32::FollowLayerCursor(bool taken) {
  QWidget* vp = viewport();
  if (taken) {
    // Saved only when the pointer first enters the layers. On later events the viewport already
    // has a layer's cursor, and saving that would lose the tool's.
    if (!layerCursor_) cursorBeforeLayers_ = vp->cursor();
    layerCursor_ = true;
    vp->setCursor(LayerCursor(ObjectLayers.ScreenCursor()));
  } else if (layerCursor_) {
    // Off the layers: the tool's cursor comes back.
    layerCursor_ = false;
    vp->setCursor(cursorBeforeLayers_);
  }
}

void TImgView32::paintEvent(QPaintEvent*) {
  if (OnBeforePaint) OnBeforePaint();
  QPainter painter(viewport());
  // The buffers of the last paint are kept: a repaint of the same size allocates nothing.
  const int w = std::max(1, viewport()->width()), h = std::max(1, viewport()->height());
  if (paintBuffer_.Width() != w || paintBuffer_.Height() != h) paintBuffer_.SetSize(w, h);
  if (paintImage_.width() != w || paintImage_.height() != h) paintImage_ = QImage(w, h, QImage::Format_ARGB32);
  Render(paintBuffer_);
  CopyToScreenImage(paintBuffer_, paintImage_);
  painter.drawImage(0, 0, paintImage_);
  // These painters draw straight on the viewport, so they end up above everything in the buffer.
  for (auto& layer : Layers)
    if (layer) layer(painter);
  // The zero timer fires once control is back in the event loop, when the painter is gone and a
  // message can open. Having this as its context cancels the call if the view is destroyed first.
  if (layerFailure_) QTimer::singleShot(0, this, [this] { ShowLayerFailures(); });
}

namespace {

TMouseButton LayerButton(Qt::MouseButton b) {
  // Any button other than right and middle counts as left.
  return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

TShiftState LayerShift(Qt::KeyboardModifiers m, Qt::MouseButtons held) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (held & Qt::LeftButton) s |= ssLeft;
  if (held & Qt::RightButton) s |= ssRight;
  if (held & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

}  // namespace

void TImgView32::mousePressEvent(QMouseEvent* e) {
  const int x = int(e->position().x()), y = int(e->position().y());
  // A press the tool took keeps the pointer with the tool until the last button is up, even
  // over a layer.
  if (!toolHasPointer_ && Route != TPointerRoute::Canvas &&
      ObjectLayers.MouseDown(LayerButton(e->button()), LayerShift(e->modifiers(), e->buttons()), x, y)) {
    FollowLayerCursor(true);
    return;
  }
  // The press ends here without setting toolHasPointer_, so mouseReleaseEvent drops the matching
  // release too and the tool sees neither.
  if (Route == TPointerRoute::Layers) return;
  toolHasPointer_ = true;
  if (OnMouseDown) OnMouseDown(int(e->button()), int(e->modifiers()), int(e->position().x()), int(e->position().y()));
}

void TImgView32::mouseMoveEvent(QMouseEvent* e) {
  const int x = int(e->position().x()), y = int(e->position().y());
  // While a tool holds the pointer the layers aren't asked at all, and FollowLayerCursor(false)
  // keeps or restores the tool's cursor.
  const bool taken = !toolHasPointer_ && Route != TPointerRoute::Canvas &&
                     ObjectLayers.MouseMove(LayerShift(e->modifiers(), e->buttons()), x, y);
  FollowLayerCursor(taken);
  if (taken) return;
  // Unlike presses and releases, a move that no layer takes is passed on even when Route is
  // Layers.
  if (OnMouseMove) OnMouseMove(int(e->buttons()), int(e->modifiers()), int(e->position().x()), int(e->position().y()));
}

void TImgView32::mouseReleaseEvent(QMouseEvent* e) {
  const int x = int(e->position().x()), y = int(e->position().y());
  if (!toolHasPointer_ && Route != TPointerRoute::Canvas &&
      ObjectLayers.MouseUp(LayerButton(e->button()), LayerShift(e->modifiers(), e->buttons()), x, y))
    return;
  if (!toolHasPointer_ && Route == TPointerRoute::Layers) return;
  // Qt leaves the button just released out of buttons(). With left and right down, releasing left
  // keeps the pointer with the tool; releasing right then frees it. The tool still gets this
  // release, because the test above ran while the flag was set.
  if (e->buttons() == Qt::NoButton) toolHasPointer_ = false;
  if (OnMouseUp) OnMouseUp(int(e->button()), int(e->modifiers()), int(e->position().x()), int(e->position().y()));
}
