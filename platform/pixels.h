#pragma once
// The pixel type shared by every layer, and a plain view of a 32-bit pixel block that code
// below the paint engine can work on without knowing the surface class.

#include <cstdint>

// 0xAARRGGBB: alpha 255 opaque, 0 transparent.
using TColor32 = uint32_t;

// The device colour type: red in the low byte, blue in bits 16-23.
using TColor = uint32_t;

constexpr uint8_t AlphaOf(TColor32 c) { return static_cast<uint8_t>(c >> 24); }
constexpr uint8_t RedOf(TColor32 c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t GreenOf(TColor32 c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueOf(TColor32 c) { return static_cast<uint8_t>(c); }
constexpr TColor32 MakeColor32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return (TColor32{a} << 24) | (TColor32{r} << 16) | (TColor32{g} << 8) | TColor32{b};
}

// Rows from the top, each Width pixels, no padding.
struct PixelView {
  int width = 0;
  int height = 0;
  TColor32* bits = nullptr;
  TColor32* Row(int y) const { return bits + static_cast<int64_t>(y) * width; }
  bool Empty() const { return width <= 0 || height <= 0 || bits == nullptr; }
};

// Largest side and pixel count any image of the program may have; readers refuse more.
inline constexpr int kMaxImageSide = 65535;
inline constexpr int64_t kMaxImageBytes = int64_t{256} * 1024 * 1024;
