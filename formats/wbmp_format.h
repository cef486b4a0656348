#pragma once
// Wireless bitmaps, type 0: black and white, rows top first, the leftmost pixel in the most
// significant bit, a set bit white; the sides are the standard's multi-byte integers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/bitmap32.h"

// Raises an Exception naming the file when the bytes are no type 0 wireless bitmap.
TBitmap32 DecodeWbmp(const uint8_t* data, size_t size, const std::string& file);
// A pixel that shows nearer black than white is a clear bit; every other pixel (transparent
// ones too) a set one; the bits past the width are clear.
std::vector<uint8_t> EncodeWbmp(const TBitmap32& image);
// The standard's integer: seven bits a byte, the high bit set on every byte but the last.
void AppendWbmpInteger(std::vector<uint8_t>& out, uint32_t value);
