#pragma once
// PNG images inside icon files, decoded with libpng into 32-bit pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/bitmap32.h"

bool IsPngData(const uint8_t* data, size_t size);
// Decodes a PNG into image (alpha kept; fully transparent pixels become paper with alpha 0).
// Raises EIconFormatError on bad data, EOutOfMemory beyond the image limits.
void DecodePngIcon(const uint8_t* data, size_t size, TColor32 paper, TBitmap32& image);
// A 32-bit image as the PNG stored inside an icon file (8-bit alpha; transparent pixels black).
std::vector<uint8_t> EncodePngIcon(const TBitmap32& image);
