/*
 * Writes icon files byte by byte from a function that gives the colour of each pixel, so a test
 * knows exactly what a decoder should find. The builders stack: MakeIconImage makes the bare
 * image, MakeIco puts a 22-byte header before it, and MakeAni and MakeIconLibrary take finished
 * MakeIco files as input. Numbers are appended low byte first, and sizes and offsets are computed
 * from the data. Arguments aren't checked, so callers must pass matching sizes, counts and ids.
 */
#pragma once
// Small icon, cursor, animated cursor and NE icon library files made in memory, for the
// viewer's and the collection builder's tests and benchmarks.

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/pixels.h"

namespace fixtures {

using PixelFn = std::function<TColor32(int x, int y)>;

// Low byte first, as these formats store their numbers: 0x8003 becomes 03 80.
inline void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Takes exactly four characters, so a shorter name has to be padded by the caller, as "seq " is.
inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// The DIB of one icon image: header, palette, colour rows and AND mask, bottom-up.
// Pixels with alpha below 128 are transparent in the mask (for depths below 32 bits).
inline std::vector<uint8_t> MakeIconImage(int w, int h, int bits, const PixelFn& px, int* colorCountOut = nullptr) {
  // The pixel function is called up to three times for one pixel (palette, colours, mask), so it
  // must return the same colour each time.
  std::vector<TColor32> palette;
  std::map<TColor32, int> index;
  if (bits == 1) palette = {MakeColor32(0, 0, 0), MakeColor32(255, 255, 255)};
  if (bits == 4 || bits == 8) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Alpha is dropped before the lookup, so a transparent pixel of value 0 takes a palette
        // entry as opaque black. Colours that come after the palette is full get no entry, and the
        // lookup below then draws them with entry 0.
        TColor32 c = px(x, y) | 0xFF000000u;
        if (!index.count(c) && static_cast<int>(palette.size()) < (1 << bits)) {
          index[c] = static_cast<int>(palette.size());
          palette.push_back(c);
        }
      }
    // The header gives 0 as the number of colours used, which means a full palette. With fewer
    // than 16 or 256 entries a reader would look for the colour rows too far on.
    palette.resize(size_t{1} << bits, MakeColor32(0, 0, 0));
  }
  // The filler entries are black too, and the last one wins: with red and blue after a black first
  // entry at 4 bits, black is stored as 15. It still shows as black.
  for (size_t i = 0; i < palette.size(); ++i) index[palette[i] | 0xFF000000u] = static_cast<int>(i);
  if (colorCountOut) *colorCountOut = bits <= 8 ? static_cast<int>(palette.size()) : 0;

  std::vector<uint8_t> d;
  PutU32(d, 40);
  PutU32(d, static_cast<uint32_t>(w));
  // The height counts the colour rows and the mask rows together, so a 16-pixel icon says 32.
  PutU32(d, static_cast<uint32_t>(h * 2));
  PutU16(d, 1);
  PutU16(d, static_cast<uint16_t>(bits));
  for (int i = 0; i < 6; ++i) PutU32(d, 0);
  for (TColor32 c : palette) {
    d.push_back(BlueOf(c));
    d.push_back(GreenOf(c));
    d.push_back(RedOf(c));
    d.push_back(0);
  }
  // Rows are padded to a multiple of four bytes: 16 pixels at 4 bits take (64 + 31) / 32 * 4 = 8
  // bytes, 17 pixels at 24 bits take 52 instead of 51.
  const int colourRow = ((w * bits + 31) / 32) * 4;
  const int maskRow = ((w + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(colourRow, 0);
    for (int x = 0; x < w; ++x) {
      TColor32 c = px(x, y);
      TColor32 opaque = c | 0xFF000000u;
      switch (bits) {
        case 1:
          // The leftmost pixel is the highest bit. Only pure white sets it; every other colour
          // becomes black.
          if (opaque == 0xFFFFFFFFu) row[x >> 3] |= 0x80 >> (x & 7);
          break;
        case 4:
          // Two pixels share a byte, the even column in the upper half.
          row[x >> 1] |= static_cast<uint8_t>(index[opaque] << ((x & 1) ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<uint8_t>(index[opaque]);
          break;
        case 24:
          row[x * 3] = BlueOf(c), row[x * 3 + 1] = GreenOf(c), row[x * 3 + 2] = RedOf(c);
          break;
        default:
          row[x * 4] = BlueOf(c), row[x * 4 + 1] = GreenOf(c), row[x * 4 + 2] = RedOf(c), row[x * 4 + 3] = AlphaOf(c);
      }
    }
    d.insert(d.end(), row.begin(), row.end());
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskRow, 0);
    for (int x = 0; x < w; ++x)
      if (bits != 32 && AlphaOf(px(x, y)) < 128) row[x >> 3] |= 0x80 >> (x & 7);
    d.insert(d.end(), row.begin(), row.end());
  }
  return d;
}

// A one-image ICO (or CUR with a hot spot) file.
inline std::vector<uint8_t> MakeIco(int w, int h, int bits, const PixelFn& px, bool cursor = false) {
  int colors = 0;
  std::vector<uint8_t> image = MakeIconImage(w, h, bits, px, &colors);
  std::vector<uint8_t> f;
  PutU16(f, 0);
  PutU16(f, cursor ? 2 : 1);
  PutU16(f, 1);
  f.push_back(static_cast<uint8_t>(w & 0xFF));  // 256 is stored as 0
  f.push_back(static_cast<uint8_t>(h & 0xFF));
  // A count of 256 does not fit the byte and is written as 0, as is the missing palette of 24 and
  // 32 bits.
  f.push_back(static_cast<uint8_t>(colors < 256 ? colors : 0));
  f.push_back(0);
  // These two words are planes and bit count in an icon but the hot spot, here (3, 5), in a
  // cursor.
  PutU16(f, cursor ? 3 : 1);
  PutU16(f, cursor ? 5 : static_cast<uint16_t>(bits));
  PutU32(f, static_cast<uint32_t>(image.size()));
  PutU32(f, 22);
  f.insert(f.end(), image.begin(), image.end());
  return f;
}

// A RIFF "ACON" animated cursor with optional rate and sequence chunks.
inline std::vector<uint8_t> MakeAni(const std::vector<std::vector<uint8_t>>& frames,
                                    const std::vector<uint32_t>& rates = {},
                                    const std::vector<uint32_t>& sequence = {}) {
  // A step shows one frame, and a sequence may repeat frames: {0, 1, 0, 2} makes 4 steps from 3
  // frames.
  const uint32_t steps = static_cast<uint32_t>(sequence.empty() ? frames.size() : sequence.size());
  std::vector<uint8_t> body;
  PutTag(body, "ACON");
  PutTag(body, "anih");
  // The first 36 is the size of the chunk, the second the size field inside the header itself,
  // which is nine words long.
  PutU32(body, 36);
  PutU32(body, 36);
  PutU32(body, static_cast<uint32_t>(frames.size()));
  PutU32(body, steps);
  for (int i = 0; i < 4; ++i) PutU32(body, 0);
  PutU32(body, 10);                        // default display rate
  PutU32(body, sequence.empty() ? 1 : 3);  // icon frames, with sequence
  if (!rates.empty()) {
    PutTag(body, "rate");
    PutU32(body, static_cast<uint32_t>(rates.size() * 4));
    for (uint32_t r : rates) PutU32(body, r);
  }
  if (!sequence.empty()) {
    PutTag(body, "seq ");
    PutU32(body, static_cast<uint32_t>(sequence.size() * 4));
    for (uint32_t s : sequence) PutU32(body, s);
  }
  std::vector<uint8_t> list;
  PutTag(list, "fram");
  for (const auto& f : frames) {
    PutTag(list, "icon");
    PutU32(list, static_cast<uint32_t>(f.size()));
    list.insert(list.end(), f.begin(), f.end());
    // Chunks start at even offsets, so odd data gets a filler byte that the chunk's own size
    // leaves out.
    if (f.size() & 1) list.push_back(0);
  }
  PutTag(body, "LIST");
  PutU32(body, static_cast<uint32_t>(list.size()));
  body.insert(body.end(), list.begin(), list.end());
  std::vector<uint8_t> file;
  PutTag(file, "RIFF");
  // Counts from the form type on, without the 8 bytes of tag and size before it.
  PutU32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// A 16-bit NE icon library holding one group per icon. With groupIds the groups name their
// icon images by these ids (1-based, in resource order) instead of 1, 2, 3...
inline std::vector<uint8_t> MakeIconLibrary(const std::vector<std::vector<uint8_t>>& icoFiles,
                                            std::vector<uint16_t> groupIds = {}) {
  const int n = static_cast<int>(icoFiles.size());
  if (groupIds.empty())
    for (int i = 0; i < n; ++i) groupIds.push_back(static_cast<uint16_t>(i + 1));
  // Offsets and lengths in the table count units of 1 << 4 = 16 bytes. They are 16-bit words, so
  // resources must start below 1 MB or the casts cut the offset.
  const int shift = 4;
  std::vector<uint8_t> f(64, 0);
  f[0] = 'M', f[1] = 'Z', f[60] = 64;
  std::vector<uint8_t> ne(64, 0);
  ne[0] = 'N', ne[1] = 'E', ne[36] = 64;  // the resource table follows the header
  f.insert(f.end(), ne.begin(), ne.end());
  const size_t tableAt = f.size();
  // The shift word, two type blocks of 8 bytes plus 12 for each entry, the closing zero type and
  // an empty name list. One icon gives 45 bytes, so the table ends at 173 and the data starts at
  // 176. This must agree with what is written to t below.
  const size_t tableSize = 2 + 2 * (8 + 12 * size_t(n)) + 2 + 1;
  auto align = [&](size_t v) { return (v + 15) & ~size_t{15}; };
  // Lay out the data: images first, then groups.
  std::vector<std::vector<uint8_t>> images, groups;
  for (int i = 0; i < n; ++i) {
    const auto& ico = icoFiles[i];
    // Bytes 18 to 21 of the icon file hold the image's offset. The library stores the image from
    // there on, without the file header.
    uint32_t at = ico[18] | (ico[19] << 8) | (ico[20] << 16) | (uint32_t{ico[21]} << 24);
    images.emplace_back(ico.begin() + at, ico.end());
  }
  for (int i = 0; i < n; ++i) {
    // The group describes the image it names, not the one at its own position. Ids must lie
    // between 1 and n, with one for each icon.
    const auto& ico = icoFiles[groupIds[i] - 1];
    std::vector<uint8_t> g;
    PutU16(g, 0);
    PutU16(g, 1);
    PutU16(g, 1);
    // The first 12 bytes of a group entry equal those of the file's entry; a two-byte id then
    // replaces the four-byte offset.
    g.insert(g.end(), ico.begin() + 6, ico.begin() + 6 + 12);  // w, h, colours, reserved, planes, bits, size
    PutU16(g, groupIds[i]);
    groups.push_back(g);
  }
  size_t dataAt = align(tableAt + tableSize);
  std::vector<size_t> imageAt, groupAt;
  for (auto& d : images) imageAt.push_back(dataAt), dataAt = align(dataAt + d.size());
  for (auto& d : groups) groupAt.push_back(dataAt), dataAt = align(dataAt + d.size());

  std::vector<uint8_t> t;
  PutU16(t, shift);
  PutU16(t, 0x8003);
  PutU16(t, static_cast<uint16_t>(n));
  PutU32(t, 0);
  for (int i = 0; i < n; ++i) {
    PutU16(t, static_cast<uint16_t>(imageAt[i] >> shift));
    // Lengths are rounded up to whole units: an image of 296 bytes gives 19, which is 304 bytes.
    PutU16(t, static_cast<uint16_t>((images[i].size() + 15) >> shift));
    PutU16(t, 0x1030);
    // The high bit marks a number instead of a name. The low part is the id by which groups find
    // the image.
    PutU16(t, static_cast<uint16_t>(0x8000 | (i + 1)));
    PutU32(t, 0);
  }
  PutU16(t, 0x800E);
  PutU16(t, static_cast<uint16_t>(n));
  PutU32(t, 0);
  for (int i = 0; i < n; ++i) {
    PutU16(t, static_cast<uint16_t>(groupAt[i] >> shift));
    PutU16(t, static_cast<uint16_t>((groups[i].size() + 15) >> shift));
    PutU16(t, 0x1030);
    PutU16(t, static_cast<uint16_t>(0x8000 | (100 + i)));
    PutU32(t, 0);
  }
  PutU16(t, 0);
  t.push_back(0);
  f.insert(f.end(), t.begin(), t.end());
  auto place = [&](size_t at, const std::vector<uint8_t>& d) {
    // Fills the gap up to the planned offset. This works only if resources are placed in the order
    // they were laid out, since data is always appended at the end.
    if (f.size() < at) f.resize(at, 0);
    f.insert(f.end(), d.begin(), d.end());
  };
  for (int i = 0; i < n; ++i) place(imageAt[i], images[i]);
  for (int i = 0; i < n; ++i) place(groupAt[i], groups[i]);
  // The last resource's length was rounded up as well, so the file must reach that far.
  f.resize(align(f.size()), 0);
  return f;
}

// Simple pictures.
inline PixelFn Solid(TColor32 c) {
  return [c](int, int) { return c; };
}
// Left half colour a, right half colour b, a transparent top row.
inline PixelFn Split(TColor32 a, TColor32 b, int w) {
  // The width must be that of the image for the halves to be equal; with 16 the colour changes at
  // x = 8. The top row has alpha 0, which sets the mask below 32 bits.
  return [=](int x, int y) { return y == 0 ? TColor32{0} : (x < w / 2 ? a : b); };
}

}  // namespace fixtures
