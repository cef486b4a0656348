#pragma once
// X bitmaps: C source text with the width, the height, an optional hot spot and the pixel
// bytes, least significant bit leftmost, a set bit black.

#include <cstddef>
#include <cstdint>
#include <string>

#include "paint/bitmap32.h"

struct TXbmImage {
  TBitmap32 Image;  // opaque black and white
  bool HasHotSpot = false;
  int32_t HotSpotX = 0;
  int32_t HotSpotY = 0;
};

// Raises an Exception naming the file when the text is no X bitmap.
TXbmImage DecodeXbm(const uint8_t* data, size_t size, const std::string& file);
// The text of the picture: a pixel that shows nearer black than white is a set bit, every other
// pixel (transparent ones too) a clear one, and the bits past the width of each row's last byte
// are set.
std::string EncodeXbm(const TBitmap32& image, int32_t hotSpotX, int32_t hotSpotY);
