#pragma once
// OS/2 icons and pointers stored as a bitmap array: a chain of "BA" headers, each followed by
// the icon's mask header and its colour header with their palettes. Version 1.x headers have
// 16-bit sizes and 3-byte palette entries, version 2.x headers 32-bit sizes and 4-byte entries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/palette.h"

struct TOs2Icon {
  TBitmap32 Image;  // transparent pixels are the paper colour with alpha 0
  int32_t Colors = 2;
  LogPalette Palette;
  uint32_t ColorBitsOffset = 0;
  uint32_t MaskBitsOffset = 0;
};

// True when the bytes begin with "BA".
bool IsOs2BitmapArray(const uint8_t* data, size_t size);
bool IsOs2BitmapArrayFile(const std::string& file);
// Every icon of the array in order; colours past a palette's own entries keep `base`'s.
// Raises an Exception naming the file when a header or its bits lie outside the file, when an
// icon has a bit count other than 1, 4, 8 or 24 or compressed bits, or when no icon is found.
std::vector<TOs2Icon> DecodeOs2Icons(const uint8_t* data, size_t size, TColor32 paper, const LogPalette& base,
                                     const std::string& file);
