// The selection's shape text arrives on the clipboard from any program. Whatever it says, the
// paste reads at most the point list's room and makes no mask beyond the picture.
#include <cstddef>
#include <cstdint>
#include <string>

#include "paint/bitmap32.h"
#include "paint/selection_shape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes give the picture's size, the rest is the text.
  const int w = data[0] % 64, h = data[1] % 64;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const TShapeTextRead r = ReadSelectionShapeText(text, w, h);
  if (r.Points.size() > size_t(kMaxObjectPoints)) __builtin_trap();
  if (r.Region && !r.Region->IsEmpty()) {
    const TRect b = r.Region->Bounds();
    if (b.Left < 0 || b.Top < 0 || b.Right > w || b.Bottom > h) __builtin_trap();
  }
  TBitmap32 picture(w, h);
  MaskPictureAlpha(picture, r.Region ? &*r.Region : nullptr, false);
  return 0;
}
