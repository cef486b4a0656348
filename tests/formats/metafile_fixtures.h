/*
 * Assembles WMF and EMF files in memory, with a small bitmap to embed in their records. Both
 * builders write a header whose totals are still zero, the chained calls append records through
 * Record in playing order, and Finish adds the end record and patches the totals. WMF sizes count
 * 16-bit words, EMF sizes count bytes. Parameters are not checked, so a point count that disagrees
 * with its record is written as given.
 */
#pragma once
// Metafiles built record by record from the published layouts, for the player's tests, its
// benchmark and its fuzz seeds.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/byte_order.h"

class TWmfBuilder {
 public:
  // A placeable box in logical units and the units per inch; `objects` slots in the table.
  TWmfBuilder(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch, uint16_t objects = 16) {
    AppendLE32(bytes_, 0x9AC6CDD7u);
    AppendLE16(bytes_, 0);
    for (int16_t v : {left, top, right, bottom}) AppendLE16(bytes_, static_cast<uint16_t>(v));
    AppendLE16(bytes_, inch);
    AppendLE32(bytes_, 0);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten words before it, so it must be taken once those 20 bytes
    // are complete. With it the placeable header is 22 bytes, the offset Finish patches from.
    for (size_t i = 0; i < 20; i += 2) sum ^= GetLE16(bytes_.data() + i);
    AppendLE16(bytes_, sum);
    for (uint16_t v : {1, 9, 0x300}) AppendLE16(bytes_, v);
    AppendLE32(bytes_, 0);  // size, patched
    AppendLE16(bytes_, objects);
    AppendLE32(bytes_, 0);
    AppendLE16(bytes_, 0);
  }

  // A record of parameter words and trailing bytes (a bitmap).
  TWmfBuilder& Record(uint16_t function, const std::vector<int>& words, const std::vector<uint8_t>& tail = {}) {
    // In words: two for the size, one for the function, then the parameters and the tail rounded
    // up. A 5-byte tail counts as 3 words and gets a zero byte below.
    const uint32_t size = static_cast<uint32_t>(3 + words.size() + (tail.size() + 1) / 2);
    largest_ = std::max(largest_, size);
    AppendLE32(bytes_, size);
    AppendLE16(bytes_, function);
    for (int w : words) AppendLE16(bytes_, static_cast<uint16_t>(w));
    bytes_.insert(bytes_.end(), tail.begin(), tail.end());
    if (tail.size() % 2) bytes_.push_back(0);
    return *this;
  }
  TWmfBuilder& Brush(int style, uint32_t color, int hatch = 0) {
    // The colour is 0x00BBGGRR, split low word first: 0xFF0000 (blue) becomes 0, 0xFF.
    return Record(0x02FC, {style, int(color & 0xFFFF), int(color >> 16), hatch});
  }
  TWmfBuilder& Pen(int style, int width, uint32_t color) {
    return Record(0x02FA, {style, width, 0, int(color & 0xFFFF), int(color >> 16)});
  }
  // Creation records name no slot: a new object takes the lowest free one, so callers count
  // creations from 0.
  TWmfBuilder& Select(int index) { return Record(0x012D, {index}); }
  // Points as x, y pairs.
  TWmfBuilder& Poly(uint16_t function, const std::vector<int>& xy) {
    std::vector<int> words = {static_cast<int>(xy.size() / 2)};
    words.insert(words.end(), xy.begin(), xy.end());
    return Record(function, words);
  }
  // left, top, right, bottom
  TWmfBuilder& Box(uint16_t function, int l, int t, int r, int b) { return Record(function, {b, r, t, l}); }

  // Call once: the end record stays in the buffer, and a second call would append another.
  std::vector<uint8_t> Finish() {
    Record(0x0000, {});
    // Leaves out the placeable header: with no other records, 18 header bytes and 6 end bytes give
    // 12 words.
    PutLE32(bytes_.data() + 22 + 6, static_cast<uint32_t>((bytes_.size() - 22) / 2));
    PutLE32(bytes_.data() + 22 + 12, largest_);
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t largest_ = 0;
};

class TEmfBuilder {
 public:
  // A picture of width x height pixels on a 96-dpi reference device, `handles` object slots.
  TEmfBuilder(int width, int height, uint32_t handles = 16) {
    // Bounds are inclusive pixels, the frame hundredths of a millimetre: 96 pixels give 2540, one
    // inch. The device's 960 pixels over 254 mm make the 96 dpi.
    std::vector<int32_t> header = {1,
                                   88,
                                   0,
                                   0,
                                   width - 1,
                                   height - 1,
                                   0,
                                   0,
                                   width * 2540 / 96,
                                   height * 2540 / 96,
                                   0x464D4520,
                                   0x10000,
                                   0,
                                   0,
                                   static_cast<int32_t>(handles),
                                   0,
                                   0,
                                   0,
                                   960,
                                   960,
                                   254,
                                   254};
    for (int32_t v : header) AppendLE32(bytes_, static_cast<uint32_t>(v));
  }

  TEmfBuilder& Record(uint32_t type, const std::vector<int32_t>& words, const std::vector<uint8_t>& tail = {}) {
    AppendLE32(bytes_, type);
    AppendLE32(bytes_, static_cast<uint32_t>(8 + 4 * words.size() + (tail.size() + 3) / 4 * 4));
    for (int32_t w : words) AppendLE32(bytes_, static_cast<uint32_t>(w));
    // Padding by the whole buffer's length pads just this tail, because the 88-byte header and
    // every earlier record end on a multiple of 4.
    bytes_.insert(bytes_.end(), tail.begin(), tail.end());
    while (bytes_.size() % 4) bytes_.push_back(0);
    ++records_;
    return *this;
  }
  TEmfBuilder& Brush(uint32_t handle, int style, uint32_t color, int hatch = 0) {
    return Record(39, {static_cast<int32_t>(handle), style, static_cast<int32_t>(color), hatch});
  }
  TEmfBuilder& Pen(uint32_t handle, int style, int width, uint32_t color) {
    return Record(38, {static_cast<int32_t>(handle), style, width, 0, static_cast<int32_t>(color)});
  }
  TEmfBuilder& Select(uint32_t handle) { return Record(37, {static_cast<int32_t>(handle)}); }
  // A polygon record (bounds left empty) of 32-bit points, or of 16-bit points packed in pairs.
  TEmfBuilder& Poly(uint32_t type, const std::vector<int>& xy, bool wide = true) {
    // The record type must suit `wide`, which only chooses how the points are stored.
    std::vector<int32_t> words = {0, 0, 0, 0, static_cast<int32_t>(xy.size() / 2)};
    if (wide) {
      words.insert(words.end(), xy.begin(), xy.end());
    } else {
      // x goes in the low half, masked so a negative x cannot spill into y: (-1, 2) packs to
      // 0x2FFFF.
      for (size_t i = 0; i + 1 < xy.size(); i += 2)
        words.push_back(static_cast<int32_t>((xy[i] & 0xFFFF) | (static_cast<uint32_t>(xy[i + 1]) << 16)));
    }
    return Record(type, words);
  }

  std::vector<uint8_t> Finish() {
    // The last word repeats this record's own size, 8 + 3 * 4 = 20 bytes.
    Record(14, {0, 16, 20});
    PutLE32(bytes_.data() + 48, static_cast<uint32_t>(bytes_.size()));
    // Record has counted the end record but not the header, hence the 1.
    PutLE32(bytes_.data() + 52, records_ + 1);
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t records_ = 0;
};

// A bottom-up 24-bit bitmap (information header and rows) of 0xRRGGBB colours given top row
// first.
inline std::vector<uint8_t> Dib24(int width, int height, const std::vector<uint32_t>& rgb) {
  std::vector<uint8_t> out;
  for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) AppendLE32(out, v);
  AppendLE16(out, 1);
  AppendLE16(out, 24);
  for (int i = 0; i < 6; ++i) AppendLE32(out, 0);
  // Rows are padded to 4 bytes: 2 pixels take 6 bytes, stored as 8.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  for (int y = height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      // `rgb` must hold width * height colours. The low byte goes first, giving blue, green, red.
      const uint32_t c = rgb[static_cast<size_t>(y) * width + x];
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c >> 16));
    }
    out.resize(start + stride, 0);
  }
  return out;
}
