#pragma once
// One colour channel of a 16- or 32-bit device-independent bitmap, picked out of the pixel
// value by its bit mask and widened to 0..255. Every reader of such pixels (the BMP reader,
// the form bitmap) scales through here, so a 5-bit red of 3 reads as 24 in all of them.

#include <bit>
#include <cstdint>

struct DibBitField {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  static DibBitField From(uint32_t mask) {
    DibBitField c;
    c.mask = mask;
    if (mask) {
      c.shift = std::countr_zero(mask);
      c.bits = std::popcount(mask);
    }
    return c;
  }
  bool Contiguous() const { return mask == 0 || ((mask >> shift) & ((mask >> shift) + 1)) == 0; }
  uint8_t Scale(uint32_t value) const {
    if (!mask) return 0;
    // Narrow fields are widened by repeating their bits, as other readers do (5 bits abcde
    // become abcdeabc).
    uint32_t v = (value & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    uint32_t r = 0;
    for (int s = 8 - bits; s > -bits; s -= bits) r |= s >= 0 ? v << s : v >> -s;
    return static_cast<uint8_t>(r);
  }
};
