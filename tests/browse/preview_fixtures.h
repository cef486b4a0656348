#pragma once
// Files the preview tests show: icons of every depth, animated cursors, and what python3-pil
// reads from the same files.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/formats/icon_fixtures.h"

namespace previews {

// One image of each kind an icon file holds, each of its own size so PIL can tell them apart:
// 1-bit 16 x 16 (black and white table), 4-bit 20 x 20, 8-bit 24 x 24, 24-bit 28 x 28,
// 32-bit 32 x 32 (alpha ramp) and a PNG of 48 x 48 with alpha. The mask hides some pixels.
std::vector<fixtures::Entry> EveryDepthEntries();

// A one-image icon of size x size whose pixels are all colour (0xRRGGBB), for telling frames
// apart.
std::vector<uint8_t> SolidIcon(int size, uint32_t colour, uint16_t type = 1);

// An animated cursor. Empty rate or seq leaves the chunk out; info adds an INFO list holding
// the given sub-chunk ids (each with a short text).
struct AniSpec {
  uint32_t steps = 0;
  std::vector<uint32_t> rate;
  std::vector<uint32_t> seq;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<std::string> info;
};
std::vector<uint8_t> AniFile(const AniSpec& spec);

// The images PIL decodes from an icon file, one per directory entry (PIL orders them by size,
// largest first): width, height and RGBA pixels top-down. Empty when PIL is missing.
struct PilImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgba;  // 0xAARRGGBB
};
std::vector<PilImage> PilIconImages(const std::string& path);
// Any single picture PIL opens (XBM, XPM...), as RGBA.
PilImage PilPicture(const std::string& path);

}  // namespace previews
