#pragma once
// PNG images inside icon files, decoded with libpng into 32-bit pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/bitmap32.h"

bool IsPngData(const uint8_t* data, size_t size);
// The largest side of a PNG image inside an icon. The icon directory describes sides up to 256
// and the program makes icons up to 1024; larger PNG entries exist in files made elsewhere, so
// the limit leaves room, but a few compressed bytes claiming a poster-sized entry (each such
// entry costs 4 bytes a pixel once decoded) are refused.
inline constexpr int kMaxPngIconSide = 4096;
// Decodes a PNG into image (alpha kept; fully transparent pixels become paper with alpha 0).
// Raises EIconFormatError on bad data and on a picture wider or taller than kMaxPngIconSide,
// EOutOfMemory beyond the image limits.
void DecodePngIcon(const uint8_t* data, size_t size, TColor32 paper, TBitmap32& image);
// A 32-bit image as the PNG stored inside an icon file (8-bit alpha; transparent pixels black).
std::vector<uint8_t> EncodePngIcon(const TBitmap32& image);
