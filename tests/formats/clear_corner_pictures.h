#pragma once
// One 32 x 32 picture with a clear 16 x 16 corner (256 pixels), nine opaque white rows (288
// pixels, white being the paper colour of the tools and of the tests that save it) and red and
// blue squares elsewhere, as one-image icons of 4, 8, 24 and 32 bits (the corner under the AND
// mask; below 32 bits, on request, the 16 x 16 block beside it too over white, 256 pixels that
// invert the screen) and as an RGBA PNG whose corner is blue at alpha 0. Built byte by
// byte and with libpng, not by the writers under test; Pillow's reading of what a writer made
// is compared with it.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/formats/icon_fixtures.h"
#include "tests/formats/pil_pictures.h"

namespace clear_corner {

constexpr int kSide = 32;
constexpr TColor32 kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

inline bool Clear(int x, int y) { return x < 16 && y < 16; }
inline bool Inverting(int x, int y) { return x >= 16 && y < 16; }
inline bool PaperRow(int y) { return y >= 16 && y < 25; }

// The colour a pixel outside the corner shows.
inline TColor32 Shown(int x, int y) {
  if (PaperRow(y)) return kWhite;
  return (x / 4 + y / 4) % 2 ? kRed : kBlue;
}

// bits 4, 8, 24 or 32; inverting (below 32 bits) adds the inverting block.
inline std::vector<uint8_t> Icon(int bits, bool inverting = false) {
  fixtures::BmpImage image(kSide, kSide, bits);
  if (bits <= 8) {
    image.palette.assign(size_t{1} << bits, {0, 0, 0});
    image.palette[1] = {255, 0, 0};
    image.palette[2] = {0, 0, 255};
    image.palette[3] = {255, 255, 255};
  }
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool clear = Clear(x, y);
      const TColor32 c = Shown(x, y);
      // Under the mask a black XOR pixel is transparent (white would invert the screen); a
      // 32-bit image says so in its alpha too, over the blue it hides.
      uint32_t v = c & 0xFFFFFFu;
      if (bits <= 8) v = c == kRed ? 1 : c == kBlue ? 2 : 3;
      if (bits == 32) v = c;
      if (clear) v = bits == 32 ? 0x000000FFu : 0;
      const bool inverts = inverting && bits < 32 && Inverting(x, y);
      if (inverts) v = bits <= 8 ? 3 : 0xFFFFFFu;
      image.pixels.push_back(v);
      image.andBits.push_back(clear || inverts ? 1 : 0);
    }
  return fixtures::IconFile(1, {fixtures::MakeEntry(image)});
}

inline std::vector<uint8_t> RgbaPng() {
  std::vector<uint32_t> argb;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) argb.push_back(Clear(x, y) ? 0x000000FFu : Shown(x, y));
  return fixtures::PngBytes(kSide, kSide, argb);
}

// Pillow's reading of a written file against the picture: transparent exactly where
// `transparent` says (for paletted files also in `clearColour`, the colour of the transparent
// entry, when given), elsewhere the colour shown, opaque. Empty when they agree, else the first
// difference and how many pixels Pillow read transparent.
template <class Transparent>
std::string Differences(const std::string& file, Transparent transparent, const TColor32* clearColour = nullptr) {
  const TPilPicture read = DecodeWithPil(file);
  if (!read.Error.empty()) return read.Error;
  if (read.Rgba.Width() != kSide || read.Rgba.Height() != kSide) return "not 32 x 32";
  std::string first;
  int clear = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const TColor32 got = read.Rgba.Pixel(x, y);
      clear += AlphaOf(got) == 0;
      const bool want = transparent(x, y);
      const bool same = want ? AlphaOf(got) == 0 && (!clearColour || (got & 0xFFFFFFu) == (*clearColour & 0xFFFFFFu))
                             : got == Shown(x, y);
      if (!same && first.empty()) {
        char text[96];
        std::snprintf(text, sizeof text, "at %d,%d: %08X instead of %s", x, y, got,
                      want ? "transparent" : "the colour shown");
        first = text;
      }
    }
  return first.empty() ? first : first + " (" + std::to_string(clear) + " pixels transparent)";
}

}  // namespace clear_corner
