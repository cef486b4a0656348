#pragma once
// TBitmap32: the program's one in-memory raster, a 32-bit ARGB surface (0xAARRGGBB, rows from
// the top) with the settings of the drawing tools, so one object can be handed to any drawing
// routine of the paint engine.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pixels.h"

class TBitmap32 {
 public:
  TBitmap32() = default;
  TBitmap32(int width, int height) { SetSize(width, height); }
  TBitmap32(const TBitmap32& other) { Assign(other); }
  TBitmap32& operator=(const TBitmap32& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  virtual ~TBitmap32() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Resizes; the pixels become undefined (zero for a new buffer). Negative sizes count as 0.
  // Raises EOutOfMemory beyond kMaxImageSide or kMaxImageBytes.
  void SetSize(int width, int height);
  void SetSizeFrom(const TBitmap32& other) { SetSize(other.Width(), other.Height()); }

  TColor32* Bits() { return pixels_.data(); }
  const TColor32* Bits() const { return pixels_.data(); }
  TColor32* ScanLine(int y) { return pixels_.data() + static_cast<int64_t>(y) * width_; }
  const TColor32* ScanLine(int y) const { return pixels_.data() + static_cast<int64_t>(y) * width_; }
  PixelView View() { return PixelView{width_, height_, pixels_.data()}; }

  // Unchecked access: callers keep x, y inside.
  TColor32 Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void SetPixel(int x, int y, TColor32 c) { pixels_[static_cast<size_t>(y) * width_ + x] = c; }
  // Checked access: outside reads give OuterColor, outside writes do nothing.
  TColor32 PixelS(int x, int y) const {
    return (x >= 0 && y >= 0 && x < width_ && y < height_) ? Pixel(x, y) : OuterColor;
  }
  void SetPixelS(int x, int y, TColor32 c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) SetPixel(x, y, c);
  }

  void Clear(TColor32 color = 0);
  // Copies size, pixels and tool fields.
  void Assign(const TBitmap32& other);

  // Change notification: fires OnChange unless changes are held.
  void NotifyChange() {
    if (changeHold_ == 0 && OnChange) OnChange();
  }
  void HoldChanges() { ++changeHold_; }
  void ReleaseChanges() {
    if (changeHold_ > 0) --changeHold_;
  }
  std::function<void()> OnChange;

  // Value of pixel reads outside the bitmap.
  TColor32 OuterColor = 0;
  // Extra alpha applied when blending this bitmap onto another.
  uint32_t MasterAlpha = 255;

 private:
  int width_ = 0;
  int height_ = 0;
  int changeHold_ = 0;
  std::vector<TColor32> pixels_;
};
