#pragma once
// The 7-image icon the codec and document-road benchmarks work on: 16 to 256 pixels, every
// colour code, with a pattern of colours and transparent pixels; with pngEntry its 256 x 256
// image is stored as PNG, as icons read with PNG entries are written back.

#include <cstdint>
#include <utility>
#include <vector>

#include "formats/format_services.h"
#include "formats/ico_format.h"

inline std::vector<uint8_t> SevenImageIcon(bool pngEntry = false) {
  static std::vector<uint8_t> plain, withPng;
  std::vector<uint8_t>& bytes = pngEntry ? withPng : plain;
  if (!bytes.empty()) return bytes;
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  const std::pair<int, int32_t> images[] = {{16, 16}, {24, 256}, {32, 32}, {48, 32}, {64, 257}, {128, 32}, {256, 32}};
  for (auto [side, code] : images) {
    tMultiRec* r = doc.Images.Append(doc.MakeRecord(side, side, code));
    r->Palette = StandardPalette256();
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        TColor32 c = code <= 256 ? r->Palette.Color32((x / 3 + y / 5) % (code == 16 ? 16 : 256))
                                 : MakeColor32(uint8_t(x * 255 / side), uint8_t(y * 255 / side), uint8_t(x ^ y),
                                               code == 32 ? uint8_t(x * 255 / side) : 255);
        if ((x + 2 * y) % 9 == 0) c &= 0x00FFFFFF;
        r->Image.SetPixel(x, y, c);
      }
    r->StoredAsPng = pngEntry && side == 256;
  }
  bytes = EncodeIconFile(doc);
  return bytes;
}
