#pragma once
// An outside reading of the bitmap images of an icon or cursor file, parsed here byte by byte
// (the program's own reader is never asked): each pixel's XOR colour (through the colour table
// at 1, 4 and 8 bits, direct at 24 and 32) and its AND bit. Tests compare it with what the
// picture was, so a writer that changes a colour or drops a mask bit shows.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct TXorAndImage {
  int Width = 0, Height = 0, BitCount = 0;
  std::vector<uint32_t> Rgb;  // 0xRRGGBB of each pixel's XOR value, top-down
  std::vector<bool> And;      // top-down
  std::vector<uint8_t> Alpha;  // top-down, the stored alpha of a 32-bit image (255 below 32 bits)
  int AlphaAt(int x, int y) const { return Alpha[size_t(y) * size_t(Width) + size_t(x)]; }
  uint32_t RgbAt(int x, int y) const { return Rgb[size_t(y) * size_t(Width) + size_t(x)]; }
  bool AndAt(int x, int y) const { return And[size_t(y) * size_t(Width) + size_t(x)]; }
};

inline std::vector<TXorAndImage> ParseXorAnd(const std::vector<uint8_t>& b) {
  auto u16 = [&](size_t at) -> uint32_t {
    if (at + 2 > b.size()) throw std::runtime_error("icon file cut short at " + std::to_string(at));
    return uint32_t(b[at] | b[at + 1] << 8);
  };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  auto byte = [&](size_t at) -> uint8_t {
    if (at >= b.size()) throw std::runtime_error("icon file cut short at " + std::to_string(at));
    return b[at];
  };
  std::vector<TXorAndImage> images;
  const uint32_t count = u16(4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = u32(6 + 16 * size_t(i) + 12);
    if (u32(at) != 40) throw std::runtime_error("image " + std::to_string(i) + " is not a bitmap");
    TXorAndImage im;
    im.Width = int(u32(at + 4));
    im.Height = int(u32(at + 8)) / 2;
    im.BitCount = int(u16(at + 14));
    const uint32_t used = u32(at + 32);
    const size_t entries = im.BitCount <= 8 ? (used != 0 ? used : size_t(1) << im.BitCount) : 0;
    const size_t table = at + 40, xorStart = table + 4 * entries;
    const size_t xorRow = (size_t(im.Width) * size_t(im.BitCount) + 31) / 32 * 4;
    const size_t andRow = (size_t(im.Width) + 31) / 32 * 4;
    const size_t andStart = xorStart + xorRow * size_t(im.Height);
    for (int y = 0; y < im.Height; ++y) {
      const size_t row = size_t(im.Height - 1 - y);
      for (int x = 0; x < im.Width; ++x) {
        const size_t p = xorStart + row * xorRow;
        uint32_t rgb = 0;
        uint8_t alpha = 255;
        if (im.BitCount <= 8) {
          const size_t bit = size_t(x) * size_t(im.BitCount);
          const uint32_t index = (byte(p + bit / 8) >> (8 - im.BitCount - bit % 8)) & ((1u << im.BitCount) - 1);
          if (index >= entries) throw std::runtime_error("index beyond the colour table");
          const size_t e = table + 4 * index;
          rgb = uint32_t(byte(e + 2)) << 16 | uint32_t(byte(e + 1)) << 8 | byte(e);
        } else {
          const size_t q = p + size_t(x) * size_t(im.BitCount / 8);
          rgb = uint32_t(byte(q + 2)) << 16 | uint32_t(byte(q + 1)) << 8 | byte(q);
          if (im.BitCount == 32) alpha = byte(q + 3);
        }
        im.Rgb.push_back(rgb);
        im.Alpha.push_back(alpha);
        im.And.push_back((byte(andStart + row * andRow + size_t(x) / 8) & (0x80 >> (x % 8))) != 0);
      }
    }
    images.push_back(std::move(im));
  }
  return images;
}
