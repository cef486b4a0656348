#include "paint/bitmap32.h"

#include <algorithm>

#include "platform/errors.h"

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) width = height = 0;
  if (width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<int64_t>(width) * height * 4 > kMaxImageBytes)
    throw EOutOfMemory("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
  if (width == width_ && height == height_) return;
  pixels_.assign(static_cast<size_t>(width) * height, 0);
  width_ = width;
  height_ = height;
}

void TBitmap32::Clear(TColor32 color) {
  std::fill(pixels_.begin(), pixels_.end(), color);
  NotifyChange();
}

void TBitmap32::Assign(const TBitmap32& other) {
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  OuterColor = other.OuterColor;
  MasterAlpha = other.MasterAlpha;
  NotifyChange();
}
