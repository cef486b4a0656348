#pragma once
// PNG images inside icon files, decoded with libpng into 32-bit pixels.

#include <cstddef>
#include <cstdint>

#include "paint/bitmap32.h"

bool IsPngData(const uint8_t* data, size_t size);
// Decodes a PNG into image (alpha kept; fully transparent pixels become paper with alpha 0).
// Raises EIconFormatError on bad data, EOutOfMemory beyond the image limits.
void DecodePngIcon(const uint8_t* data, size_t size, TColor32 paper, TBitmap32& image);
