#pragma once
// Device-independent bitmaps as the BMP reader and the form bitmap read them: an information
// header (core, OS/2 2.x or Windows), the colour table behind it and the pixel rows, bottom-up
// or top-down, uncompressed, run-length encoded or in bit fields. The parsed form keeps what
// indexed callers need (the colour table and one index per pixel) beside the colours of the
// direct formats, so every reader shares one set of checks on offsets and sizes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imageio/raster_image.h"
#include "platform/palette.h"
#include "platform/pixels.h"

inline constexpr uint32_t kDibRgb = 0, kDibRle8 = 1, kDibRle4 = 2, kDibBitfields = 3, kDibAlphaBitfields = 6;

struct DibHeader {
  uint32_t headerSize = 0;
  int width = 0;
  int height = 0;  // always positive; topDown tells the row order of the stored data
  bool topDown = false;
  int bits = 0;
  uint32_t compression = kDibRgb;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t colorsUsed = 0;
  // Red, green, blue and alpha masks of 16- and 32-bit pixels: from the header, or the
  // defaults (5-5-5, 8-8-8) when it names none. An alpha mask of 0 on plain 32-bit data means
  // the fourth byte was taken as it is.
  uint32_t masks[4] = {0, 0, 0, 0};

  bool Core() const { return headerSize == 12; }
  bool Os2v2() const { return headerSize == 16 || headerSize == 64; }
  bool Rle() const { return compression == kDibRle8 || compression == kDibRle4; }
};

struct Dib {
  DibHeader header;
  // The colour table (up to 2^bits entries, at least one) of 1- to 8-bit pictures.
  LogPalette colors;
  // 1 to 8 bits: one colour-table index per pixel, top row first, each below colors.count.
  std::vector<uint8_t> indices;
  // Run-length pictures: 1 where the runs skipped over a pixel, which then has index 0.
  std::vector<uint8_t> skipped;
  // 16 to 32 bits: the colours, top row first. Plain 32-bit data keeps its fourth byte as
  // alpha, even when every pixel has 0 there. 1 to 8 bits parsed for their colours
  // (DibPixels::Colors): the colours DibArgb gives, and no indices.
  std::vector<TColor32> pixels;
};

// What ParseDib keeps of a picture of 1 to 8 bits: its indices (and the pixels the runs
// skipped), or only the colours they stand for. A reader that needs nothing but the colours
// takes them straight from the data, so a large picture is held once instead of as indices,
// skip marks and colours at the same time.
enum class DibPixels { Indices, Colors };

// Parses the information header at headerAt of data, the colour table behind it and the
// pixels at bitsOffset (0 or an offset inside the header or table: right behind the table).
// Anything outside the buffer, implausible or unsupported raises EInvalidImage with a message
// naming format ("Invalid BMP file: ..."). Pixel data that ends before the picture does raises
// too, unless the caller gives `damage`: then the rows read are kept (the others have index 0,
// skipped when run-length encoded, or colour 0) and the damage is described there.
Dib ParseDib(const uint8_t* data, size_t size, size_t headerAt, uint32_t bitsOffset, const char* format,
             ImageDamage* damage = nullptr, DibPixels keep = DibPixels::Indices);

// The picture as 32-bit colours, top row first: colour-table entries opaque, pixels the runs
// skipped transparent, and plain 32-bit pictures whose fourth byte is 0 everywhere opaque.
// Moving the parsed picture in reuses its colour buffer: a whole-picture copy costs more than
// the decoding of a large picture.
std::vector<TColor32> DibArgb(Dib dib);

// Bytes of one stored row of width pixels at bits per pixel, padded to four bytes.
size_t DibRowBytes(int64_t width, int bits);

// One stored row of 1-, 2-, 4- or 8-bit pixels, first pixel in the high bits, as indices.
void UnpackDibRow(const uint8_t* row, int width, int bits, uint8_t* indices);
