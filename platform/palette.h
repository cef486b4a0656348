#pragma once
// Logical palettes: up to 256 colour entries with a nearest-colour search. Realising a palette
// on screen is a no-op on a true-colour display (see the palette services of common/).

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pixels.h"

struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t flags = 0;
  bool operator==(const PaletteEntry&) const = default;
};

struct LogPalette {
  int count = 0;  // entries in use, 0..256
  std::array<PaletteEntry, 256> entries{};

  TColor32 Color32(int index) const {
    const PaletteEntry& e = entries[static_cast<size_t>(index) & 255];
    return MakeColor32(e.red, e.green, e.blue);
  }
  // Index of the entry nearest to the colour (squared RGB distance; the first wins a tie);
  // 0 for an empty palette.
  int NearestIndex(TColor32 color) const {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
      int dr = entries[i].red - RedOf(color), dg = entries[i].green - GreenOf(color),
          db = entries[i].blue - BlueOf(color);
      int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
        if (d == 0) break;
      }
    }
    return best;
  }
  bool operator==(const LogPalette&) const = default;
};
