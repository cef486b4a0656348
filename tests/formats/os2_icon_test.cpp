// OS/2 bitmap-array icons built here from the byte layout of the format (1.x and 2.x headers)
// and compared with the pixels worked out in the test.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/os2_icon_format.h"
#include "tests/support/test_support.h"

namespace {

// Colour handed to the decoder as the paper and expected back, with alpha cleared, under every
// transparent pixel: 0xFF336699 in, 0x00336699 out. A decoder that left such pixels black would
// fail the comparison.
constexpr TColor32 kPaper = 0xFF336699u;

// Describes one square icon. BuildArray and Expected both call the two functions, so these must
// give the same answer each time for the same pixel. Bits is 1, 4 or 8 for a paletted icon; the
// row writer takes other values as 24-bit colour. Version2 selects the longer header with 4-byte
// palette entries.
struct TIconSpec {
  int Side = 32;
  int Bits = 4;
  bool Version2 = false;
  // Palette index (or 24-bit colour) of pixel (x, y), y from the top.
  std::function<uint32_t(int, int)> Colour = [](int x, int y) { return static_cast<uint32_t>((x + y) % 16); };
  // A corner 2 wide and 3 high, so a mask read upside down, mirrored or with x and y swapped gives
  // different pixels.
  std::function<bool(int, int)> Transparent = [](int x, int y) { return x < 2 && y < 3; };
};

// Low byte first, so 0x1234 is stored as 34 12. It overwrites in place and never grows the vector,
// so both bytes must already exist.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// Rows are padded to whole 4-byte units: 15 pixels of 1 bit give 46 / 32 = 1 unit, 4 bytes; 20
// pixels of 8 bits give 191 / 32 = 5 units, 20 bytes.
int RowBytes(int w, int bits) { return (w * bits + 31) / 32 * 4; }

// Palette entry i: blue i, green 2i, red 128 + i (as blue, green, red).
PaletteEntry EntryOf(int i) {
  // Entries from 128 up wrap in red and green (entry 255 has red 127 and green 254). The file and
  // the expected pixels both come from here, so they wrap alike.
  return {static_cast<uint8_t>(128 + i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(i), 0};
}

// Appends the mask header, the colour header (with palettes) and, at the end of the file,
// the bits of one icon; the headers go where `at` says and the bits after everything.
std::vector<uint8_t> BuildArray(const std::vector<TIconSpec>& icons) {
  std::vector<uint8_t> headers, bits;
  // Header sizes first, so every offset is known while writing.
  std::vector<size_t> headerStart;
  size_t total = 0;
  for (const TIconSpec& s : icons) {
    headerStart.push_back(total);
    const size_t info = s.Version2 ? 16 : 12, entry = s.Version2 ? 4 : 3;
    const size_t palette = s.Bits <= 8 ? (size_t{1} << s.Bits) : 0;
    // Array header, then mask header with two palette entries, then colour header with its
    // palette. A default icon takes 14 + 32 + 74 = 120 bytes. These sums must match how far `at`
    // moves below, or headers would overlap.
    total += 14 + (14 + info + 2 * entry) + (14 + info + palette * entry);
  }
  headers.resize(total);
  for (size_t n = 0; n < icons.size(); ++n) {
    const TIconSpec& s = icons[n];
    const int w = s.Side, h = s.Side;
    const size_t info = s.Version2 ? 16 : 12, entry = s.Version2 ? 4 : 3;
    size_t at = headerStart[n];
    headers[at] = 'B';
    headers[at + 1] = 'A';
    Put32(headers, at + 2, 40);
    // Offsets count from the start of the file, and 0 ends the chain. With two default icons the
    // first header holds 120 and the second 0.
    Put32(headers, at + 6, n + 1 < icons.size() ? static_cast<uint32_t>(headerStart[n + 1]) : 0);
    at += 14;
    // Mask: 1 bit, twice the height; the first half (ignored) all ones, the second the AND mask.
    const size_t maskBits = total + bits.size();
    const int maskRow = RowBytes(w, 1);
    std::vector<uint8_t> mask(static_cast<size_t>(maskRow * 2 * h), 0xFF);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Rows are stored bottom-up and the AND mask is the second half, so for h = 32 the top row
        // is stored row 63 and the bottom one row 32. A bit left at 1 means transparent.
        uint8_t& byte = mask[static_cast<size_t>((h + h - 1 - y) * maskRow + x / 8)];
        if (!s.Transparent(x, y)) byte = static_cast<uint8_t>(byte & ~(0x80 >> (x % 8)));
      }
    bits.insert(bits.end(), mask.begin(), mask.end());
    // Taken only after the mask has been appended. For one default icon the mask starts at 120 and
    // takes 256 bytes, so the colours start at 376.
    const size_t colourBits = total + bits.size();
    const int colourRow = RowBytes(w, s.Bits);
    std::vector<uint8_t> colour(static_cast<size_t>(colourRow * h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* row = colour.data() + static_cast<size_t>((h - 1 - y) * colourRow);
        const uint32_t v = s.Colour(x, y);
        switch (s.Bits) {
          case 1:
            row[x / 8] = static_cast<uint8_t>(row[x / 8] | (v ? 0x80 >> (x % 8) : 0));
            break;
          case 4:
            // The left pixel of each pair goes in the high four bits, so indices 1 and 2 make
            // 0x12. An index above 15 would spill into its neighbour.
            row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 ? v : v << 4));
            break;
          case 8:
            row[x] = static_cast<uint8_t>(v);
            break;
          default:
            row[x * 3] = static_cast<uint8_t>(v);
            row[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
        }
      }
    bits.insert(bits.end(), colour.begin(), colour.end());
    // Writes at `at` and moves it past the header and palette, so the second call continues where
    // the first stopped. The mask must therefore go first.
    auto header = [&](size_t offset, int height, int bitCount) {
      headers[at] = 'C';
      headers[at + 1] = 'I';
      Put32(headers, at + 2, 26);
      Put32(headers, at + 10, static_cast<uint32_t>(offset));
      Put32(headers, at + 14, static_cast<uint32_t>(info));
      if (s.Version2) {
        Put32(headers, at + 18, static_cast<uint32_t>(w));
        Put32(headers, at + 22, static_cast<uint32_t>(height));
        Put16(headers, at + 26, 1);
        Put16(headers, at + 28, static_cast<uint32_t>(bitCount));
      } else {
        // The 1.x header keeps width and height in 16 bits where 2.x uses 32, which also moves the
        // bit count from 28 to 24.
        Put16(headers, at + 18, static_cast<uint32_t>(w));
        Put16(headers, at + 20, static_cast<uint32_t>(height));
        Put16(headers, at + 22, 1);
        Put16(headers, at + 24, static_cast<uint32_t>(bitCount));
      }
      at += 14 + info;
      const size_t entries = bitCount <= 8 ? size_t{1} << bitCount : 0;
      for (size_t i = 0; i < entries; ++i, at += entry) {
        const PaletteEntry e = EntryOf(static_cast<int>(i));
        headers[at] = e.blue;
        headers[at + 1] = e.green;
        headers[at + 2] = e.red;
      }
    };
    // The doubled height covers both halves of the mask; the colour header gives the real height.
    header(maskBits, 2 * h, 1);
    header(colourBits, h, s.Bits);
  }
  headers.insert(headers.end(), bits.begin(), bits.end());
  return headers;
}

TColor32 Expected(const TIconSpec& s, int x, int y) {
  if (s.Transparent(x, y)) return kPaper & 0x00FFFFFFu;
  const uint32_t v = s.Colour(x, y);
  switch (s.Bits) {
    case 1:
      // A 1-bit icon is expected in plain black and white, although BuildArray writes entries 0
      // and 1 as two dark reds.
      return v ? 0xFFFFFFFFu : 0xFF000000u;
    case 24:
      return 0xFF000000u | v;
    default: {
      const PaletteEntry e = EntryOf(static_cast<int>(v));
      return MakeColor32(e.red, e.green, e.blue);
    }
  }
}

// The path only labels the bytes, which come from memory; the refusal test looks for its last part
// in the error.
std::vector<TOs2Icon> Decode(const std::vector<uint8_t>& bytes) {
  return DecodeOs2Icons(bytes.data(), bytes.size(), kPaper, LogPalette{}, "/tmp/t.os2");
}

TEST(Os2Icons, DecodesEachBitCountAndHeaderVersion) {
  struct Case {
    int side, bits;
    bool v2;
    int32_t colors;
  };
  // A 16 x 16 icon's 1-bit rows take 2 bytes and are stored in 4.
  const Case cases[] = {{32, 1, false, 2},  {32, 4, false, 16}, {32, 8, false, 256}, {16, 4, false, 16},
                        {20, 8, true, 256}, {32, 4, true, 16},  {24, 24, true, 257}, {15, 1, true, 2}};
  for (const Case& c : cases) {
    TIconSpec s;
    s.Side = c.side;
    s.Bits = c.bits;
    s.Version2 = c.v2;
    if (c.bits == 1) s.Colour = [](int x, int y) { return static_cast<uint32_t>((x ^ y) & 1); };
    if (c.bits == 8) s.Colour = [](int x, int y) { return static_cast<uint32_t>((x * 7 + y) % 256); };
    // Each channel stays at or below 23 * 4 = 92 for the 24-pixel icon, so no carry runs from one
    // colour into the next.
    if (c.bits == 24) s.Colour = [](int x, int y) { return static_cast<uint32_t>(x * 0x010203 + y * 0x30201); };
    const std::vector<TOs2Icon> icons = Decode(BuildArray({s}));
    ASSERT_EQ(icons.size(), 1u);
    const TOs2Icon& icon = icons[0];
    EXPECT_EQ(icon.Colors, c.colors);
    ASSERT_EQ(icon.Image.Width(), c.side);
    ASSERT_EQ(icon.Image.Height(), c.side);
    for (int y = 0; y < c.side; ++y)
      for (int x = 0; x < c.side; ++x)
        ASSERT_EQ(icon.Image.Pixel(x, y), Expected(s, x, y)) << c.side << "/" << c.bits << " " << x << "," << y;
  }
}

TEST(Os2Icons, PaletteTriplesAreBlueGreenRed) {
  TIconSpec s;
  s.Colour = [](int, int) { return 1u; };
  const std::vector<TOs2Icon> icons = Decode(BuildArray({s}));
  // Triple 1 is blue 1, green 2, red 129 in the file: the entry's red is 129.
  EXPECT_EQ(icons[0].Palette.entries[1], (PaletteEntry{129, 2, 1, 0}));
  EXPECT_EQ(icons[0].Image.Pixel(10, 10), MakeColor32(129, 2, 1));
}

TEST(Os2Icons, ArraysFollowTheirNextOffsets) {
  TIconSpec big, small;
  small.Side = 16;
  small.Bits = 8;
  const std::vector<TOs2Icon> icons = Decode(BuildArray({big, small}));
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].Image.Width(), 32);
  EXPECT_EQ(icons[1].Image.Width(), 16);
  EXPECT_EQ(icons[1].Colors, 256);
  // Bits that happen to read "BA" or "CI" are not headers.
  TIconSpec tricky;
  tricky.Bits = 8;
  // Every colour row reads "BABA...", so a reader that searched for signatures instead of
  // following offsets would find extra icons.
  tricky.Colour = [](int x, int) { return static_cast<uint32_t>(x % 2 ? 'A' : 'B'); };
  EXPECT_EQ(Decode(BuildArray({tricky})).size(), 1u);
}

TEST(Os2Icons, RefusesDamagedFilesNamingTheFile) {
  TIconSpec s;
  const std::vector<uint8_t> good = BuildArray({s});
  struct Case {
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* why;
  };
  // Offset 14 is the mask header, and 14 + 14 + 12 + 6 = 46 is the colour header of this 1.x icon.
  // Within a header, 10 holds the bits' offset, 14 the info size, 18 the width and 24 the bit
  // count.
  const Case cases[] = {
      {[](std::vector<uint8_t>& b) { b.resize(20); }, "runs past the end"},
      {[](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, "run past the end"},
      {[](std::vector<uint8_t>& b) { Put32(b, 14 + 14 + 12 + 6 + 10, 0x7FFFFFF0); }, "run past the end"},
      {[](std::vector<uint8_t>& b) { Put16(b, 14 + 14 + 12 + 6 + 24, 16); }, "16 bits per pixel"},
      {[](std::vector<uint8_t>& b) { Put32(b, 14 + 14, 100); }, "neither OS/2 1.x nor 2.x"},
      {[](std::vector<uint8_t>& b) { b[14] = 'X'; }, "no icon header"},
      {[](std::vector<uint8_t>& b) { Put16(b, 14 + 14 + 12 + 6 + 18, 0); }, "not a size"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.damage(bad);
    // Stays empty when nothing is thrown, so a damaged file that decodes fails both searches
    // below.
    std::string why;
    try {
      Decode(bad);
    } catch (const std::exception& e) {
      why = e.what();
    }
    EXPECT_NE(why.find("t.os2"), std::string::npos) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  // A chain that points backwards ends with a refusal instead of a loop.
  std::vector<uint8_t> loop = BuildArray({s, s});
  // Starts at 1 to pass over the first array header and stops at the second, at 120.
  for (size_t at = 1; at + 1 < loop.size(); ++at)
    if (loop[at] == 'B' && loop[at + 1] == 'A') {
      Put32(loop, at + 6, 0);
      Put32(loop, 6, static_cast<uint32_t>(at));
      // The second header now names itself as the next one, so the chain never reaches the closing
      // 0.
      Put32(loop, at + 6, static_cast<uint32_t>(at));
      break;
    }
  EXPECT_THROW(Decode(loop), Exception);
}

TEST(Os2Icons, ReadThroughTheRegistryAsAnIconDocument) {
  TempDir dir;
  TIconSpec a, b;
  b.Side = 16;
  const std::string file = dir.File("arrows.ico");
  WriteBytes(file, BuildArray({a, b}));
  EXPECT_TRUE(IsOs2BitmapArrayFile(file));
  TStandaloneFormatServices services;
  services.Paper = kPaper;
  TImageDocument doc(services);
  // The format is fetched by its own extension and called directly, so the file's ".ico" name
  // plays no part in choosing the reader.
  const TFileFormat* format = TFormatRegistry::Instance().ForExtension(".OS2");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Read(doc, file, {}).ImagesRead, 2);
  EXPECT_EQ(doc.DocKind, dkIcon);
  EXPECT_EQ(doc.ImageCount(), 2);
  EXPECT_EQ(doc.Canvas.Width(), 32);
  EXPECT_EQ(doc.Images[1]->Colors, 16);
  EXPECT_EQ(doc.Images[0]->Image.Pixel(0, 0), kPaper & 0x00FFFFFFu);
}

}  // namespace
