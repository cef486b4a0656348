// WordPerfect graphics written as WPG 1: the start record, a colour map, one run-length bitmap
// placed over the whole page, the end record. WPG 1 bitmaps hold at most 8 bits a pixel, so
// 24- and 32-bit pictures are stored with 256 colours (an optimised palette); 1-, 4- and 8-bit
// pictures keep their depth. The page measures the picture at its resolution (1200 units an
// inch). Reading is the vector reader's work (formats/).

#include <algorithm>
#include <cmath>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

constexpr int kUnitsPerInch = 1200;

// A record: its type, then its length in one byte, or 0xFF and 16 bits, or 0xFF and 31 bits
// in two words (the high one flagged).
void Record(ByteWriter& out, uint8_t type, const std::vector<uint8_t>& body) {
  out.U8(type);
  const size_t n = body.size();
  if (n < 0xFF) {
    out.U8(static_cast<uint8_t>(n));
  } else if (n < 0x8000) {
    out.U8(0xFF);
    out.U16(static_cast<uint16_t>(n));
  } else {
    out.U8(0xFF);
    out.U16(static_cast<uint16_t>(0x8000 | (n >> 16)));
    out.U16(static_cast<uint16_t>(n & 0xFFFF));
  }
  out.Append(body.data(), body.size());
}

// One row's bytes in runs: a repeated byte (0x80 | count, byte), or literal bytes (count,
// bytes), counts up to 127.
void PackRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    size_t same = 1;
    while (i + same < n && same < 127 && row[i + same] == row[i]) ++same;
    if (same >= 3) {
      out.push_back(static_cast<uint8_t>(0x80 | same));
      out.push_back(row[i]);
      i += same;
      continue;
    }
    size_t literal = 0;
    while (i + literal < n && literal < 127) {
      const size_t at = i + literal;
      if (at + 2 < n && row[at] == row[at + 1] && row[at] == row[at + 2]) break;
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal));
    out.insert(out.end(), row + i, row + i + literal);
    i += literal;
  }
}

}  // namespace

std::vector<uint8_t> WriteWpg(const RasterImage& image, const std::string&) {
  const ImageFrame& frame = image.First();
  const int width = frame.width, height = frame.height;
  const int bits = image.bitsPerPixel <= 1 ? 1 : image.bitsPerPixel <= 4 ? 4 : 8;
  const IndexedPixels indexed = IndexFrame(image, frame, bits);
  const double dpiX = image.dpiX > 0 ? image.dpiX : 96, dpiY = image.dpiY > 0 ? image.dpiY : 96;
  const auto units = [](int pixels, double dpi) {
    return static_cast<uint16_t>(std::clamp<long>(std::lround(pixels * kUnitsPerInch / dpi), 1, 0xFFFF));
  };
  const uint16_t pageWidth = units(width, dpiX), pageHeight = units(height, dpiY);

  ByteWriter out;
  for (int b : {0xFF, int{'W'}, int{'P'}, int{'C'}}) out.U8(static_cast<uint8_t>(b));
  out.U32(16);                                                    // the records start after the header
  for (int b : {1, 0x16, 1, 0}) out.U8(static_cast<uint8_t>(b));  // WordPerfect, a graphics file, version 1.0
  out.U16(0);                                                     // not encrypted
  out.U16(0);

  ByteWriter start;
  start.U8(1);
  start.U8(0);
  start.U16(pageWidth);
  start.U16(pageHeight);
  Record(out, 0x0F, start.Bytes());

  ByteWriter colours;
  const int count = 1 << bits;
  colours.U16(0);
  colours.U16(static_cast<uint16_t>(count));
  for (int i = 0; i < count; ++i) {
    const PaletteEntry e = i < indexed.palette.count ? indexed.palette.entries[i] : PaletteEntry{0, 0, 0, 0};
    colours.U8(e.red);
    colours.U8(e.green);
    colours.U8(e.blue);
  }
  Record(out, 0x0E, colours.Bytes());

  ByteWriter bitmap;
  bitmap.U16(0);  // not rotated
  bitmap.U16(0);
  bitmap.U16(0);
  bitmap.U16(pageWidth);
  bitmap.U16(pageHeight);
  bitmap.U16(static_cast<uint16_t>(width));
  bitmap.U16(static_cast<uint16_t>(height));
  bitmap.U16(static_cast<uint16_t>(bits));
  bitmap.U16(static_cast<uint16_t>(std::lround(dpiX)));
  bitmap.U16(static_cast<uint16_t>(std::lround(dpiY)));
  const size_t rowBytes = (static_cast<size_t>(width) * bits + 7) / 8;
  std::vector<uint8_t> row(rowBytes), previous;
  std::vector<uint8_t>& data = bitmap.Bytes();
  int repeats = 0;
  auto flushRepeats = [&] {
    // A row equal to the one before costs two bytes: 0, then how many times it repeats.
    if (repeats > 0) {
      data.push_back(0);
      data.push_back(static_cast<uint8_t>(repeats));
      repeats = 0;
    }
  };
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x) {
      const int v = indexed.At(x, y);
      const size_t bit = static_cast<size_t>(x) * bits;
      row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
    }
    if (row == previous && repeats < 255) {
      ++repeats;
      continue;
    }
    flushRepeats();
    PackRow(row.data(), row.size(), data);
    previous = row;
  }
  flushRepeats();
  Record(out, 0x14, bitmap.Bytes());
  Record(out, 0x10, {});
  return std::move(out.Bytes());
}
