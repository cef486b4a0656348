#pragma once
// The FreeType text layer installed with DejaVu Sans for the life of a test, and the ink box
// of a rendered picture.
#include <gtest/gtest.h>

#include <memory>

#include "paint/bitmap32.h"
#include "paint/freetype_text.h"

class FreeTypeTextTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTextRasterizer(std::make_shared<TFreeTypeText>()); }
  void TearDown() override { SetTextRasterizer(nullptr); }
  // DejaVu Sans with an em of `em` pixels (sizes chosen so PixelHeight() is exactly em).
  static TFont DejaVu(int points, uint8_t style = 0) {
    TFont f;
    f.Name = "DejaVu Sans";
    f.Size = points;
    f.Style = style;
    f.Color = 0xFFFFFF;
    return f;
  }
};

// Smallest rectangle holding every pixel for which `ink` holds; (0, 0, 0, 0) when none.
template <class Ink>
TRect InkBox(const TBitmap32& b, Ink ink) {
  TRect r{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (ink(b.Pixel(x, y))) {
        r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
      }
  if (r.Right == 0) return {0, 0, 0, 0};
  return r;
}

inline int InkCount(const TBitmap32& b, uint32_t mask) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += (b.Pixel(x, y) & mask) != 0;
  return n;
}
