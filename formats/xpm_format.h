#pragma once
// X pixmaps: C source text of strings: the values (width, height, colour count, characters
// per pixel), the colour list (symbol, key, colour) and one string of symbols per pixel row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/imageio/raster_image.h"
#include "platform/palette.h"

struct TXpmImage {
  TBitmap32 Image;
  int32_t Colors = 256;  // 257 (24-bit) for more than 256 colours
  LogPalette Palette;
  // The colour of every entry of the colour list, in the list's order ("None" as `blank`).
  std::vector<TColor32> ListColors;
  // Set when the text ends before the last pixel row does; the rows read are kept.
  ImageDamage Damage;
};

// Raises an Exception naming the file when the text is no X pixmap. A text that ends among the
// pixel rows (or inside one) gives the rows before that, with Damage saying so. Pixels the rows do not
// give (a picture under 8 pixels is made 8 wide and high) are `blank`; "None" is `blank` with
// alpha 0. The palette is the name palette when the colours are all names, else `base` with
// the colours of the list up to its last "#" colour put in (a "#" colour at its place in the
// list, a named one 17 places on), as far as 256 entries go.
TXpmImage DecodeXpm(const uint8_t* data, size_t size, TColor32 blank, const LogPalette& base, const std::string& file);

enum class TXpmNotation { Hex, Names };
// Black is the backquote symbol, further colours take symbols from "a" on in the order they
// first appear; more colours than one character can tell apart get two (or more) characters
// per pixel. Names: each pixel is given the nearest colour of the name palette, "none" when
// it is transparent. Hex: each pixel keeps its colour, and transparent ones are "None" too.
std::string EncodeXpm(const TBitmap32& image, TXpmNotation notation);
