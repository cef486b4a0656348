#pragma once
// Palm date-book icons: the first line of a text file, an optional "name=" prefix, then one
// hexadecimal digit per four pixels, the first pixel in the digit's high bit, a set bit black.
// Rows follow each other without a break; the picture is square.

#include <cstddef>
#include <cstdint>
#include <string>

#include "paint/bitmap32.h"
#include "platform/imageio/raster_image.h"

// The longest icon line read, in characters (a side of 4096 pixels).
inline constexpr int64_t kMaxPalmLine = int64_t{4096} * 4096 / 4;
// Bytes of the file a reader looks at: the prefix and the longest line with its end.
inline constexpr int64_t kMaxPalmHead = kMaxPalmLine + 4096;

struct TPalmIcon {
  TBitmap32 Image;
  // Set when the file ends inside the icon line before the digits of a whole square: the
  // pixels read are kept, the rest stay blank.
  ImageDamage Damage;
};

// The picture of the first line; pixels past the digits stay `blank`. Raises an Exception
// naming the file when the line holds no digits or more than kMaxPalmLine.
TPalmIcon DecodePalmIcon(const uint8_t* data, size_t size, TColor32 blank, const std::string& file);
// One line ended by CR LF: a pixel that is neither opaque white nor transparent is a set
// bit; the last digit is filled up with clear bits.
std::string EncodePalmIcon(const TBitmap32& image);
