// Surface transfer: copies between surfaces and between a surface and a device canvas.
#include <stdexcept>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/form_bitmap.h"
#include "paint/transfer.h"

namespace {
// Reading through a surface's canvas does not change the surface.
TCanvas& ReadCanvas(const TBitmap32& b) { return const_cast<TBitmap32&>(b).Canvas(); }
}  // namespace

void TBitmap32::DrawWholeTo(TBitmap32& dst) const { DrawToAt(dst, 0, 0); }

// DrawMode, MasterAlpha and OnPixelCombine come from this source surface, so the blend is set up
// on the picture being drawn and not on dst. If either surface is empty, nothing is drawn and dst
// is not notified.
void TBitmap32::DrawToAt(TBitmap32& dst, int x, int y) const {
  if (Empty() || dst.Empty()) return;
  BlockTransfer(dst, x, y, *this, BoundsRect(), DrawMode, MasterAlpha, OnPixelCombine);
  dst.NotifyChange();
}

void TBitmap32::StretchWholeTo(TBitmap32& dst, const TRect& dstRect) const {
  if (Empty() || dst.Empty()) return;
  StretchTransfer(dst, dstRect, *this, BoundsRect(), StretchFilter, DrawMode, MasterAlpha, OnPixelCombine);
  dst.NotifyChange();
}

// Once both surfaces are known to be non-empty, dst gets its change notice on each way out:
// nothing to draw, success, or an exception, which is passed on after the notice.
void TBitmap32::StretchDrawTo(TBitmap32& dst, const TRect& dstRect, const TRect& srcRect) const {
  if (Empty() || dst.Empty()) return;
  // Nothing to draw is not a failure: an empty rectangle (a zero-sized drag) draws nothing.
  TRect visibleSrc;
  // visibleSrc serves only as the overlap test. The transfers below get the full srcRect, not the
  // clipped one.
  if (IsRectEmpty(dstRect) || !IntersectRect(visibleSrc, srcRect, BoundsRect())) {
    dst.NotifyChange();
    return;
  }
  try {
    if (ShadowDirection < 1) {
      StretchTransfer(dst, dstRect, *this, srcRect, StretchFilter, DrawMode, MasterAlpha, nullptr);
    } else {
      TBitmap32 silhouette;
      silhouette.Assign(*this);
      // The low 8 bits of ShadowAlpha become the top byte over the low 24 bits of ShadowColor:
      // alpha 0x80 with colour 0x102030 gives 0x80102030.
      TColor32 shadow = (static_cast<TColor32>(ShadowAlpha & 0xFF) << 24) | (ShadowColor & 0x00FFFFFF);
      TColor32* p = silhouette.Bits();
      // Coverage is all or nothing: a pixel with alpha 1 takes the same shadow colour as an opaque
      // one, and a pixel with alpha 0 becomes 0.
      for (size_t i = 0, n = static_cast<size_t>(Width()) * Height(); i < n; ++i) p[i] = (p[i] >> 24) ? shadow : 0;
      // The shadow keeps the size of dstRect and is only shifted. It must be drawn before the
      // picture, which would otherwise end up underneath it.
      TRect moved = dstRect;
      TPoint step = ShadowStep(ShadowDirection, ShadowOffset);
      OffsetRect(moved, step.X, step.Y);
      StretchTransfer(dst, moved, silhouette, srcRect, StretchFilter, DrawMode, MasterAlpha, nullptr);
      // The picture itself goes on top unstretched, at the top-left of the destination
      // rectangle, while its shadow is stretched: long-standing behaviour that callers keep.
      if (!CopyRectTo(dst, dstRect, false, srcRect))
        throw std::runtime_error("the picture could not be copied over its shadow");
    }
  } catch (...) {
    dst.NotifyChange();
    throw;
  }
  dst.NotifyChange();
}

// Both rectangles are taken by value because they are trimmed here. A result of false means that a
// surface was empty or that the transfer threw a std::exception, which StretchDrawTo turns back
// into an error.
bool TBitmap32::CopyRectTo(TBitmap32& dst, TRect dstRect, bool stretch, TRect srcRect) const {
  if (Empty() || dst.Empty()) return false;
  // Whatever is cut from the source is also cut from the same side of the destination, so the
  // remaining pixels keep their places. With srcRect.Left -5 and dstRect.Left 10, reading starts
  // at 0 and drawing at 15. The block path uses only Left and Top of dstRect, so the right and
  // bottom trims matter only when stretching.
  if (srcRect.Left < 0) {
    dstRect.Left -= srcRect.Left;
    srcRect.Left = 0;
  }
  if (srcRect.Right > Width()) {
    dstRect.Right -= srcRect.Right - Width();
    srcRect.Right = Width();
  }
  if (srcRect.Top < 0) {
    dstRect.Top -= srcRect.Top;
    srcRect.Top = 0;
  }
  if (srcRect.Bottom > Height()) {
    dstRect.Bottom -= srcRect.Bottom - Height();
    srcRect.Bottom = Height();
  }
  bool ok = true;
  try {
    if (stretch)
      StretchTransfer(dst, dstRect, *this, srcRect, StretchFilter, DrawMode, MasterAlpha, nullptr);
    else
      BlockTransfer(dst, dstRect.Left, dstRect.Top, *this, srcRect, DrawMode, MasterAlpha, nullptr);
  } catch (const std::exception&) {
    ok = false;
  }
  // This runs after a caught failure too, so listeners hear of whatever was written before it.
  dst.NotifyChange();
  return ok;
}

// The roles are reversed here: this surface is the destination, and src supplies the pixels and
// the blend settings. A null src draws nothing.
void TBitmap32::DrawAt(int x, int y, const TBitmap32* src) {
  if (src) src->DrawToAt(*this, x, y);
}

void TBitmap32::DrawStretched(const TRect& dstRect, const TRect& srcRect, const TBitmap32* src) {
  if (src) src->StretchDrawTo(*this, dstRect, srcRect);
}

// This is a plain cmSrcCopy, so DrawMode and MasterAlpha play no part in it.
void TBitmap32::BlitToDC(TCanvas& dc, int x, int y) const {
  if (Empty()) return;
  dc.BitBlt(x, y, Width(), Height(), ReadCanvas(*this), 0, 0, cmSrcCopy);
}

void TBitmap32::StretchToDC(TCanvas& dc, const TRect& dstRect, bool useDIB, const TRect& srcRect) const {
  if (Empty()) return;
  if (useDIB) {
    dc.StretchBlt(dstRect.Left, dstRect.Top, dstRect.Width(), dstRect.Height(), ReadCanvas(*this), srcRect.Left,
                  srcRect.Top, srcRect.Width(), srcRect.Height(), cmSrcCopy);
  } else {
    TBitmap temp;
    AssignTo(temp);
    dc.StretchDraw(dstRect, temp);
  }
}

// The order of the tests matters. A zero sw selects an unscaled copy from this surface even when
// other is given; after that, other takes precedence over this surface as the source.
void TBitmap32::CopyToDC(TCanvas& dc, const TBitmap32* other, int dx, int dy, int dw, int dh, int sx, int sy,
                         int sw, int sh) const {
  if (Empty()) return;
  if (sw == 0) {
    dc.BitBlt(dx, dy, dw, dh, ReadCanvas(*this), sx, sy, cmSrcCopy);
  } else if (other) {
    dc.StretchBlt(dx, dy, dw, dh, ReadCanvas(*other), sx, sy, sw, sh, cmSrcCopy);
  } else if (dw != sw || dh != sh) {
    // Sizes become corners here: dx 10 and dw 100 give Left 10 and Right 110.
    StretchToDC(dc, {dx, dy, dx + dw, dy + dh}, false, {sx, sy, sx + sw, sy + sh});
  } else {
    dc.StretchBlt(dx, dy, dw, dh, ReadCanvas(*this), sx, sy, sw, sh, cmSrcCopy);
  }
}

// Here this surface receives the pixels, so its own listeners are notified once the copy is done.
void TBitmap32::StretchFromDC(const TRect& dstRect, const TRect& srcRect, TCanvas& srcDC) {
  if (Empty()) return;
  Canvas().StretchBlt(dstRect.Left, dstRect.Top, dstRect.Width(), dstRect.Height(), srcDC, srcRect.Left,
                      srcRect.Top, srcRect.Width(), srcRect.Height(), cmSrcCopy);
  NotifyChange();
}
