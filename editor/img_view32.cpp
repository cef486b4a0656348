#include "editor/img_view32.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "paint/brush_dabs.h"

TImgView32::TImgView32(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setMouseTracking(true);
  setMouseTracking(true);
}

void TImgView32::SetBitmap(TBitmap32* bitmap) {
  bitmap_ = bitmap;
  UpdateScrollBars();
  viewport()->update();
}

void TImgView32::SetScale(int scale) {
  scale = std::clamp(scale, 1, 30);
  // Snap the scroll position to whole image pixels of the new scale.
  int x = ScrollX() / std::max(1, scale_) * scale, y = ScrollY() / std::max(1, scale_) * scale;
  scale_ = scale;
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
  horizontalScrollBar()->setRange(0, std::max(0, w - vp.width()));
  verticalScrollBar()->setRange(0, std::max(0, h - vp.height()));
  horizontalScrollBar()->setPageStep(vp.width());
  verticalScrollBar()->setPageStep(vp.height());
}

void TImgView32::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

void TImgView32::scrollContentsBy(int, int) { viewport()->update(); }

QImage TImgView32::RenderBuffer(int width, int height) const {
  QImage buffer(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
  const int Z = scale_, H = ScrollX(), V = ScrollY();
  const int iw = bitmap_ ? bitmap_->Width() : 0, ih = bitmap_ ? bitmap_->Height() : 0;
  const TColor32 paper = (PaperColor & 0x00FFFFFFu) | 0xFF000000u;
  for (int y = 0; y < buffer.height(); ++y) {
    auto* row = reinterpret_cast<TColor32*>(buffer.scanLine(y));
    const int iy = (y + V) / Z;
    for (int x = 0; x < buffer.width(); ++x) {
      // Stage 0: the transparency checkerboard, 4 x 4 buffer pixels per square.
      TColor32 out = (((x >> 2) & 1) == ((y >> 2) & 1)) ? kCheckerLight : kCheckerDark;
      const int ix = (x + H) / Z;
      if (ix < iw && iy < ih) {
        TColor32 p = bitmap_->Pixel(ix, iy);
        uint8_t a = AlphaOf(p);
        if (ChannelView == 1) {
          out = MakeColor32(a, a, a);
        } else if (a == 0) {
          out = paper;
        } else if (ChannelView == 2 || (HasAlpha && a < 255)) {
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
  return buffer;
}

void TImgView32::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  QImage buffer = RenderBuffer(viewport()->width(), viewport()->height());
  painter.drawImage(0, 0, buffer);
  for (auto& layer : Layers)
    if (layer) layer(painter);
}

void TImgView32::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(int(e->button()), int(e->modifiers()), int(e->position().x()), int(e->position().y()));
}

void TImgView32::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(int(e->buttons()), int(e->modifiers()), int(e->position().x()), int(e->position().y()));
}

void TImgView32::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(int(e->button()), int(e->modifiers()), int(e->position().x()), int(e->position().y()));
}
