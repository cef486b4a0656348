/*
 * Converts between WBMP bytes and a 32-bit bitmap. Decoding walks one offset through the type, the
 * fixed header, any extension headers and the two sides, then unpacks the rows; encoding writes
 * the same layout with no extensions. Header numbers are split into 7-bit groups, highest first,
 * with the top bit set on each byte but the last.
 */
#include "formats/wbmp_format.h"

#include "formats/decoded_image.h"

namespace {

constexpr int64_t kMaxSide = 16384;

// False when the integer runs past the end or past 28 bits.
bool ReadInteger(const uint8_t* data, size_t size, size_t& at, int64_t& value) {
  value = 0;
  // Four groups of 7 bits give at most 268435455, so value cannot overflow. The bytes 0x82 0x2C
  // give 2 * 128 + 44 = 300.
  for (int n = 0; n < 4; ++n) {
    if (at >= size) return false;
    const uint8_t b = data[at++];
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

void AppendWbmpInteger(std::vector<uint8_t>& out, uint32_t value) {
  // 32 bits need up to five groups. They are collected lowest first and written in reverse; the do
  // loop makes 0 still take one byte.
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

TBitmap32 DecodeWbmp(const uint8_t* data, size_t size, const std::string& file) {
  size_t at = 0;
  int64_t type = 0, width = 0, height = 0;
  if (!ReadInteger(data, size, at, type)) RefuseFile(file, "the file ends inside its header.");
  if (type != 0) RefuseFile(file, "wireless bitmaps of type " + std::to_string(type) + " are not supported.");
  if (at >= size) RefuseFile(file, "the file ends inside its header.");
  // Extension headers (flagged in the fixed header) carry nothing a type 0 bitmap needs.
  const uint8_t fixed = data[at++];
  if (fixed & 0x80) {
    while (true) {
      if (at >= size) RefuseFile(file, "the file ends inside its extension headers.");
      const uint8_t b = data[at++];
      if ((b & 0x80) == 0) break;
    }
  }
  if (!ReadInteger(data, size, at, width) || !ReadInteger(data, size, at, height))
    RefuseFile(file, "the file ends inside its header.");
  if (width < 1 || height < 1) RefuseFile(file, "the bitmap has no pixels.");
  if (width > kMaxSide || height > kMaxSide)
    RefuseFile(file, "a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is larger than this program opens.");
  const int64_t perRow = (width + 7) / 8;
  // Checked before the bitmap is allocated, so a short file claiming large sides is refused first.
  // Bytes after the last row are ignored.
  if (perRow * height > static_cast<int64_t>(size - at))
    RefuseFile(file, "the file ends before the last row of its " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels.");
  TBitmap32 image(static_cast<int>(width), static_cast<int>(height));
  if (image.Empty()) RefuseFile(file, "not enough memory for the bitmap.");
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* bytes = data + at + static_cast<size_t>(y * perRow);
    TColor32* row = image.ScanLine(static_cast<int>(y));
    // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1. A set bit is white, and both
    // colours are opaque.
    for (int64_t x = 0; x < width; ++x) row[x] = (bytes[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
  }
  return image;
}

std::vector<uint8_t> EncodeWbmp(const TBitmap32& image) {
  std::vector<uint8_t> out = {0, 0};
  const int w = image.Width(), h = image.Height();
  AppendWbmpInteger(out, static_cast<uint32_t>(w));
  AppendWbmpInteger(out, static_cast<uint32_t>(h));
  const int perRow = (w + 7) / 8;
  out.reserve(out.size() + static_cast<size_t>(perRow) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const TColor32* row = image.ScanLine(y);
    for (int i = 0; i < perRow; ++i) {
      uint8_t byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = i * 8 + bit;
        // Bits past the right edge stay 0: a width of 9 takes two bytes a row, the second using
        // only its top bit.
        if (x < w && !ShowsBlack(row[x])) byte |= static_cast<uint8_t>(0x80 >> bit);
      }
      out.push_back(byte);
    }
  }
  return out;
}
