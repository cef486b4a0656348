#pragma once
// Builders of small icon files for the codec tests, written byte by byte so the tests do not
// depend on the writers they check.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/image_list.h"

namespace fixtures {

void PutU16(std::vector<uint8_t>& out, uint32_t v);
void PutU32(std::vector<uint8_t>& out, uint32_t v);

// One bitmap image of an icon file: header, palette, rows bottom-up.
struct BmpImage {
  BmpImage(int w, int h, int bits) : width(w), height(h), bitCount(bits) {}
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::vector<std::array<uint8_t, 3>> palette;  // r, g, b
  // Pixel values top-down: palette index (<= 8 bits), 0xRRGGBB (24), 0xAARRGGBB (32) or the raw
  // 16-bit value.
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> andBits;  // top-down, one per pixel; empty: all 0
  uint32_t colorsUsed = 0;
  std::vector<uint8_t> Bytes() const;
};

struct Entry {
  std::vector<uint8_t> data;
  uint8_t width = 0, height = 0, colorCount = 0;
  uint16_t word1 = 0, word2 = 0;
};

// Header and directory, then the images in the given order or at explicit places.
std::vector<uint8_t> IconFile(uint16_t type, const std::vector<Entry>& entries);
// Same with the image data stored in reverse order (directory order unchanged).
std::vector<uint8_t> IconFileReversedData(uint16_t type, const std::vector<Entry>& entries);

Entry MakeEntry(const BmpImage& image, uint16_t word1 = 1, uint16_t word2 = 0);

// A small PNG of the given RGBA pixels (top-down, 0xAARRGGBB), made with libpng.
std::vector<uint8_t> PngBytes(int width, int height, const std::vector<uint32_t>& argb);

// Two records read from the same bytes by two roads hold the same image: size, colour code,
// hot spot, table, pixels and the bytes kept for writing it again (gtest expectations).
void ExpectSameRecord(const tMultiRec& a, const tMultiRec& b);

// Images of every colour code with a recognisable pattern (some transparent pixels).
void FillPattern(tMultiRec& record, int seed);
// A record of the given size and code, palette the standard 256 table, pattern drawn in
// colours that the code can hold exactly.
std::unique_ptr<tMultiRec> PatternRecord(int width, int height, int32_t colors, int seed);

}  // namespace fixtures
