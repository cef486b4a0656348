#pragma once
// Small icon pictures with pixels under the mask, for the tests of every road that writes
// icons: each pixel is opaque in a colour of the table, transparent (black under AND 1) or
// inverting the screen (white under AND 1). None of the colours is the grey the save tests
// read transparent pixels in, so a pixel that takes the colour hidden under the mask shows.
// Written byte by byte (fixtures::BmpImage); read back by an outside reading (TXorAndImage,
// Pillow) and compared pixel by pixel.

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/formats/icon_fixtures.h"
#include "tests/formats/icon_xor_and.h"

namespace masked {

enum class Px { Opaque, Clear, Inverting };

struct Picture {
  int Width = 0, Height = 0, Bits = 0;
  std::vector<uint32_t> Table;  // 0xRRGGBB, 1 << Bits entries
  std::vector<int> Index;       // top-down
  std::vector<Px> Kind;         // top-down
  Px KindAt(int x, int y) const { return Kind[size_t(y * Width + x)]; }
  uint32_t RgbAt(int x, int y) const { return Table[size_t(Index[size_t(y * Width + x)])]; }
};

// n distinct colours, none black, white or the grey 0x808080.
inline std::vector<uint32_t> Shades(int n) {
  std::vector<uint32_t> out;
  std::set<uint32_t> seen{0x000000u, 0xFFFFFFu, 0x808080u};
  for (uint32_t i = 0; int(out.size()) < n; ++i) {
    const uint32_t c = ((i * 97 + 31) & 255) << 16 | ((i * 59 + 7 + i / 256 * 3) & 255) << 8 | ((i * 13 + 101) & 255);
    if (seen.insert(c).second) out.push_back(c);
  }
  return out;
}

// `opaque(x, y)` gives a pixel's table index; `kind(x, y)` whether it shows. A transparent
// pixel's XOR index is `clearIndex`, an inverting one's `whiteIndex`.
template <class Index, class Kind>
Picture Make(int w, int h, int bits, std::vector<uint32_t> table, Index opaque, Kind kind, int clearIndex,
             int whiteIndex) {
  Picture p;
  p.Width = w;
  p.Height = h;
  p.Bits = bits;
  p.Table = std::move(table);
  p.Table.resize(size_t(1) << bits, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Px k = kind(x, y);
      p.Kind.push_back(k);
      p.Index.push_back(k == Px::Clear ? clearIndex : k == Px::Inverting ? whiteIndex : opaque(x, y));
    }
  return p;
}

inline bool InBlock(int x, int y, int x0, int y0, int side) {
  return x >= x0 && x < x0 + side && y >= y0 && y < y0 + side;
}

// 16 x 16 at 16 colours: black and white among them, opaque, beside a 4 x 4 block that
// inverts the screen and one that is transparent.
inline Picture Mixed16() {
  std::vector<uint32_t> table{0x000000u, 0xFFFFFFu};
  for (uint32_t c : Shades(14)) table.push_back(c);
  return Make(
      16, 16, 4, table, [](int x, int y) { return x == 15  ? y % 2
                                                  : x == 0 ? 1 - y % 2
                                                           : 2 + (x * 3 + y * 5) % 14; },
      [](int x, int y) {
        return InBlock(x, y, 4, 4, 4) ? Px::Inverting : InBlock(x, y, 4, 10, 4) ? Px::Clear : Px::Opaque;
      },
      0, 1);
}

// 32 x 32 at 256 colours holding 200 of them, with a 4 x 4 block that inverts the screen and
// one that is transparent.
inline Picture Random200() {
  std::vector<uint32_t> table = Shades(200);
  table.resize(256, 0);
  table[255] = 0xFFFFFFu;
  return Make(
      32, 32, 8, table, [](int x, int y) { return (7 * (x + 32 * y) + 3) % 200; },
      [](int x, int y) {
        return InBlock(x, y, 8, 8, 4) ? Px::Inverting : InBlock(x, y, 8, 20, 4) ? Px::Clear : Px::Opaque;
      },
      254, 255);
}

// 32 x 32 whose table is full of the colours it shows, none black or white, with its first
// `clearColumns` columns transparent: 16 colours at 4 bits, or 256 at 8.
inline Picture FullTable(int bits, int clearColumns) {
  const int n = 1 << bits;
  return Make(
      32, 32, bits, Shades(n), [=](int x, int y) { return (x - clearColumns + (32 - clearColumns) * y) % n; },
      [=](int x, int) { return x < clearColumns ? Px::Clear : Px::Opaque; }, 0, 0);
}

inline fixtures::BmpImage Bmp(const Picture& p) {
  fixtures::BmpImage b(p.Width, p.Height, p.Bits);
  for (uint32_t c : p.Table) b.palette.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  for (int i : p.Index) b.pixels.push_back(uint32_t(i));
  for (Px k : p.Kind) b.andBits.push_back(k == Px::Opaque ? 0 : 1);
  return b;
}

// A one-image icon (type 1) or cursor (type 2) file of the picture.
inline std::vector<uint8_t> File(const Picture& p, uint16_t type = 1) {
  return fixtures::IconFile(type, {fixtures::MakeEntry(Bmp(p))});
}

// The first pixel where the image read from the file differs from the picture: an opaque
// pixel must keep its colour with AND 0, a transparent one be black and an inverting one white
// under AND 1. Empty when every pixel is right.
inline std::string FirstDifference(const Picture& p, const TXorAndImage& read) {
  if (read.Width != p.Width || read.Height != p.Height)
    return "size " + std::to_string(read.Width) + " x " + std::to_string(read.Height);
  int changed = 0;
  std::string first;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      const Px k = p.KindAt(x, y);
      const uint32_t want = k == Px::Opaque ? p.RgbAt(x, y) : k == Px::Clear ? 0x000000u : 0xFFFFFFu;
      if (read.RgbAt(x, y) == want && read.AndAt(x, y) == (k != Px::Opaque)) continue;
      if (changed++ == 0) {
        char text[120];
        std::snprintf(text, sizeof text, "at %d,%d: %06X AND %d, wanted %06X AND %d", x, y, read.RgbAt(x, y),
                      int(read.AndAt(x, y)), want, int(k != Px::Opaque));
        first = text;
      }
    }
  return changed == 0 ? "" : first + " (" + std::to_string(changed) + " pixels differ)";
}

// What Pillow reads at every pixel, as the icon image probe prints it: "r,g,b,a" separated by
// spaces, the XOR colour with alpha 0 under the mask.
// Only the top left w x h pixels when given.
inline std::string PillowLine(const Picture& p, int w = 0, int h = 0) {
  std::string line;
  for (int y = 0; y < (h > 0 ? h : p.Height); ++y)
    for (int x = 0; x < (w > 0 ? w : p.Width); ++x) {
      const Px k = p.KindAt(x, y);
      const uint32_t c = k == Px::Opaque ? p.RgbAt(x, y) : k == Px::Clear ? 0x000000u : 0xFFFFFFu;
      if (!line.empty()) line += ' ';
      line += std::to_string(c >> 16) + "," + std::to_string((c >> 8) & 255) + "," + std::to_string(c & 255) + "," +
              (k == Px::Opaque ? "255" : "0");
    }
  return line;
}

// Every pixel of a w x h image as the probe's list of points.
inline std::string AllPoints(int w, int h) {
  std::string points;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      points += (points.empty() ? "(" : ", (") + std::to_string(x) + ", " + std::to_string(y) + ")";
  return points;
}

}  // namespace masked
