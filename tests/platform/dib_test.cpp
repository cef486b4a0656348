// The device-independent bitmap parser on its own: what it hands to indexed callers, and
// that damaged headers, sizes, offsets and runs raise EInvalidImage instead of reading
// outside the buffer.
#include "platform/imageio/dib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/imageio/raster_image.h"

namespace {

// A 40-byte header, a colour table of `colours` entries and the pixel bytes, no file header.
std::vector<uint8_t> MakeDib(int width, int height, int bits, uint32_t compression, int colours,
                             const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> d;
  // The fields are appended in header order, and the damage cases patch them by byte offset: width
  // at 4, height at 8, planes and bit count at 12, compression at 16, image size at 20, colour
  // count at 32. Moving a field here breaks those cases.
  AppendLE32(d, 40);
  AppendLE32(d, static_cast<uint32_t>(width));
  AppendLE32(d, static_cast<uint32_t>(height));
  AppendLE16(d, 1);
  AppendLE16(d, static_cast<uint16_t>(bits));
  AppendLE32(d, compression);
  AppendLE32(d, static_cast<uint32_t>(pixels.size()));
  AppendLE32(d, 0);
  AppendLE32(d, 0);
  AppendLE32(d, static_cast<uint32_t>(colours));
  AppendLE32(d, 0);
  // Each entry is a grey with a zero fourth byte: entry 1 is 0x282828 and entry 3 is 0x787878, so
  // different indices give different colours.
  for (int i = 0; i < colours; ++i) AppendLE32(d, static_cast<uint32_t>(0x010101 * (i * 40)));
  d.insert(d.end(), pixels.begin(), pixels.end());
  return d;
}

// 4 x 2 at 2 bits, bottom-up: the top row is 3 2 1 0, the bottom row 0 1 2 3.
std::vector<uint8_t> TwoBit() { return MakeDib(4, 2, 2, kDibRgb, 4, {0x1B, 0, 0, 0, 0xE4, 0, 0, 0}); }

// 4 x 2 RLE8: the bottom row gets two pixels of 1; after the end of the line a delta moves
// to x 1 of the top row, which gets one pixel of 2.
std::vector<uint8_t> Rle8() { return MakeDib(4, 2, 8, kDibRle8, 3, {2, 1, 0, 0, 0, 2, 1, 0, 1, 2, 0, 1}); }

// Both zeros suit MakeDib's layout: the header starts the buffer, and with no pixel offset given
// the pixels are taken right after the colour table.
Dib Parse(const std::vector<uint8_t>& d) { return ParseDib(d.data(), d.size(), 0, 0, "BMP"); }

// Works on a copy, so one good bitmap serves many cases and calls can be nested. Four bytes are
// written, so at + 4 must not exceed the size. At offset 12 one value covers two 16-bit fields:
// the low half is the plane count, the high half the bit count.
std::vector<uint8_t> Patched(std::vector<uint8_t> d, size_t at, uint32_t value) {
  PutLE32(d.data() + at, value);
  return d;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> d, size_t size) {
  d.resize(size);
  return d;
}

}  // namespace

TEST(Dib, IndexedPicturesKeepTheirIndicesTopRowFirst) {
  const Dib dib = Parse(TwoBit());
  EXPECT_EQ(dib.header.width, 4);
  EXPECT_EQ(dib.header.height, 2);
  EXPECT_EQ(dib.colors.count, 4);
  // The stored bytes are 0x1B, or 00 01 10 11, for the bottom row and 0xE4, or 11 10 01 00, for
  // the top one. Each is padded to four bytes; the parser must drop the padding and swap the rows.
  EXPECT_EQ(dib.indices, (std::vector<uint8_t>{3, 2, 1, 0, 0, 1, 2, 3}));
  EXPECT_TRUE(dib.pixels.empty());
  EXPECT_EQ(DibArgb(dib)[0], dib.colors.Color32(3));
}

TEST(Dib, PixelsTheRunsSkipAreIndexZeroAndTransparent) {
  const Dib dib = Parse(Rle8());
  EXPECT_EQ(dib.indices, (std::vector<uint8_t>{0, 2, 0, 0, 1, 1, 0, 0}));
  // Index 0 alone cannot tell a skipped pixel from one a run painted with 0, so this separate mask
  // marks with 1 the pixels no run wrote.
  EXPECT_EQ(dib.skipped, (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 1, 1}));
  const std::vector<TColor32> argb = DibArgb(dib);
  // A skipped pixel keeps the colour of entry 0 but has its alpha cleared.
  EXPECT_EQ(argb[0], dib.colors.Color32(0) & 0x00FFFFFFu);
  EXPECT_EQ(argb[1], dib.colors.Color32(2));
}

TEST(Dib, DamagedDataRaisesInsteadOfReadingOutside) {
  const std::vector<uint8_t> good = TwoBit(), rle = Rle8();
  // The RLE table has three entries of four bytes, so its runs begin at 52; cutting at rlePixels +
  // 1 leaves a count without its value.
  const size_t table = 40, rlePixels = 40 + 12;
  // Only the runs vary here; the header and its size field stay consistent, so a refusal comes
  // from the run decoder.
  auto rleWith = [&](std::vector<uint8_t> runs) { return MakeDib(4, 2, 8, kDibRle8, 3, runs); };
  const struct {
    const char* name;
    // Matching the text shows that the intended check refused the data, not an earlier one that
    // happened to fail too.
    const char* reason;  // part of the message
    std::vector<uint8_t> bytes;
    size_t headerAt = 0;
    uint32_t bitsOffset = 0;
  } cases[] = {
      {"empty", "end of file", {}},
      {"truncated header", "header runs past", Cut(good, 20)},
      {"header larger than the buffer", "header runs past", Patched(good, 0, 124)},
      {"unknown header size", "unknown header size", Patched(good, 0, 41)},
      {"header offset past the end", "offset beyond", good, good.size() + 1},
      {"colour table past the end", "end of file", Cut(good, table + 10)},
      {"colour table larger than the bit count allows", "colour table larger", Patched(good, 32, 5)},
      {"zero width", "width must be positive", Patched(good, 4, 0)},
      {"negative width", "width must be positive", Patched(good, 4, static_cast<uint32_t>(-4))},
      {"width above the side limit", "too large", Patched(good, 4, 70000)},
      {"height above the side limit", "too large", Patched(good, 8, static_cast<uint32_t>(-70000))},
      {"most negative height", "too large", Patched(good, 8, 0x80000000u)},
      {"image above the memory limit", "too large", Patched(Patched(good, 4, 60000), 8, 60000)},
      {"implausible image size field", "image size field", Patched(good, 20, 0xFFFFFFFFu)},
      {"two planes", "plane count", Patched(good, 12, 2 | (2u << 16))},
      {"bit count 3", "bit count 3", Patched(good, 12, 1 | (3u << 16))},
      {"unknown compression", "compression 9", Patched(good, 16, 9)},
      {"RLE8 at 2 bits", "does not match", Patched(good, 16, kDibRle8)},
      {"bit fields at 2 bits", "bit fields need", Patched(good, 16, kDibBitfields)},
      {"pixels cut short", "end of file", Cut(good, good.size() - 1)},
      {"pixel offset past the end", "offset beyond", good, 0, static_cast<uint32_t>(good.size() + 4)},
      {"index beyond a short colour table", "beyond the colour table", Patched(good, 32, 2)},
      {"RLE stored top-down", "top-down", Patched(rle, 8, static_cast<uint32_t>(-2))},
      {"RLE run past the row", "runs outside", rleWith({5, 1})},
      {"RLE run past the last row", "runs outside", rleWith({0, 0, 0, 0, 1, 1})},
      {"RLE delta past the image", "delta leaves", rleWith({0, 2, 9, 0})},
      {"RLE delta cut short", "end of file", rleWith({0, 2, 1})},
      {"RLE absolute run past the row", "runs outside", rleWith({0, 5, 1, 1, 1, 1, 1, 0})},
      {"RLE absolute run cut short", "end of file", rleWith({0, 4, 1, 1})},
      {"RLE index beyond the colour table", "beyond the colour table", rleWith({1, 7})},
      {"RLE run cut in half", "end of file", Cut(rle, rlePixels + 1)},
      {"non-contiguous bit fields", "contiguous",
       [] {
         std::vector<uint8_t> d = MakeDib(1, 1, 16, kDibBitfields, 0, {});
         // 0x7C00 and 0x03E0 are solid groups of five bits, while 0x0015 is 10101 in binary and
         // has gaps. The masks directly follow the 40-byte header.
         for (uint32_t m : {0x7C00u, 0x03E0u, 0x0015u}) AppendLE32(d, m);
         // One 16-bit pixel padded to a four-byte row, so that missing pixel data cannot be the
         // reason for refusal.
         d.insert(d.end(), 4, 0);
         return d;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseDib(c.bytes.data(), c.bytes.size(), c.headerAt, c.bitsOffset, "BMP");
      // Reached only when nothing was thrown; the failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidImage& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(Dib, EveryTruncationEitherParsesOrRaises) {
  for (const std::vector<uint8_t>& whole : {TwoBit(), Rle8()}) {
    // Both bitmaps are 64 bytes long, so the prefixes run from 0 to 63 bytes, cutting through
    // header, colour table and pixels alike.
    for (size_t size = 0; size < whole.size(); ++size) {
      SCOPED_TRACE(size);
      // A copy of just the prefix, so reading past it is caught by the sanitizers too.
      const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      try {
        // Either outcome passes, so the result is dropped; an exception of another type still
        // escapes and fails the test.
        Parse(prefix);
      } catch (const EInvalidImage&) {
      }
    }
  }
}
