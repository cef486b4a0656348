#include "shell/brush_bitmaps.h"

#include <array>
#include <stdexcept>

#include "paint/brush_tips.h"

TBitmap32& Bitmap32List1(int index) {
  static std::array<TBitmap32, kBrushBitmapCount> list = [] {
    std::array<TBitmap32, kBrushBitmapCount> l;
    // Until a brush is chosen the current one is the plain hard round tip.
    RenderBrushTip(l[0], 0xFFFFFFFF, 0xFF000000, tkRound, 0, 2, kDrawnTipSide, kDrawnTipSide);
    RenderCrayonTip(l[4]);
    RenderPencilTip(l[5]);
    RenderChalkTip(l[6]);
    return l;
  }();
  if (index < 0 || index >= kBrushBitmapCount) throw std::out_of_range("brush list index");
  return list[size_t(index)];
}
