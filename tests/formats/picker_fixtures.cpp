/*
 * Builds synthetic icon images and packs six of them, two per group, into icon files that become
 * the resources of one DLL. The image list drives both the files written and what tests can
 * compare against, so its order must match the bit counts and group numbering. The result is a
 * function-local static, built on the first call and shared afterwards.
 */
#include "tests/formats/picker_fixtures.h"

#include <filesystem>

#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

fixtures::BmpImage PatternBmp(int width, int height, int bits) {
  fixtures::BmpImage bmp(width, height, bits);
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i)
      bmp.palette.push_back({uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5)});
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Both factors are odd, so at 1 bit this gives a checkerboard; at 4 bits, x = 3, y = 0 gives
      // 21 & 15 = 5.
      const uint32_t v = uint32_t(x * 7 + y * 13);
      switch (bits) {
        case 1:
          bmp.pixels.push_back(v & 1);
          break;
        case 4:
          bmp.pixels.push_back(v & 15);
          break;
        case 8:
          bmp.pixels.push_back(v & 255);
          break;
        case 32:
          bmp.pixels.push_back(0xFF000000u | (v * 0x010305u & 0xFFFFFF));
          break;
        default:
          bmp.pixels.push_back(v * 0x030507u & 0xFFFFFF);
          break;
      }
    }
  bmp.andBits.assign(size_t(width) * height, 0);
  bmp.andBits[0] = 1;
  // The formula gives opaque black here (0xFF000000), so alpha must be cleared as well as the mask
  // bit set.
  if (bits == 32) bmp.pixels[0] = 0;
  return bmp;
}

const PickerModule& BuiltPickerModule() {
  static const PickerModule module = [] {
    PickerModule m;
    // Static, so it outlives this lambda: the returned path points into it.
    static TempDir dir;
    const std::string folder = dir.Path();
    m.images = {{16, 16, 16}, {32, 32, 256}, {16, 16, 257}, {32, 32, 32}, {48, 48, 2}, {24, 24, 16}};
    // Parallel to the images: g = 1, k = 0 picks index 2, 16 x 16 at 24 bits.
    const int bits[] = {4, 8, 24, 32, 1, 4};
    for (int g = 0; g < 3; ++g) {
      std::vector<fixtures::Entry> entries;
      for (int k = 0; k < 2; ++k) {
        const auto& im = m.images[size_t(g * 2 + k)];
        entries.push_back(
            fixtures::MakeEntry(PatternBmp(im.width, im.height, bits[g * 2 + k]), 1, uint16_t(bits[g * 2 + k])));
        entries.back().width = uint8_t(im.width);
        entries.back().height = uint8_t(im.height);
        // Codes above 16 are stored as 0; 256 would not fit a byte.
        entries.back().colorCount = uint8_t(im.colors <= 16 ? im.colors : 0);
      }
      WriteBytes(folder + "/g" + std::to_string(g) + ".ico", fixtures::IconFile(1, entries));
    }
    m.dll = folder + "/Tool.dll";
    // The script names the icon files, so they must be written first.
    m.error = BuildDll(folder, "10 ICON \"g0.ico\"\n20 ICON \"g1.ico\"\n30 ICON \"g2.ico\"\n", m.dll, true);
    return m;
  }();
  return module;
}
