/*
 * Builds icon files and PNGs in memory, and patterned image records with a check that compares two
 * of them. A BmpImage turns itself into bytes, MakeEntry wraps those bytes with directory fields,
 * and Build joins the entries into one file; PNG bytes can be put into an Entry's data the same
 * way. The builders work on vectors passed in or returned, with no shared state. PatternRecord
 * prepares a record before FillPattern draws into it.
 */
#include "icon_fixtures.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <png.h>

#include <array>
#include <stdexcept>

#include "formats/format_services.h"

namespace fixtures {

// Low byte first. Bits above 16 are dropped, so callers may pass wider values.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Bytes in a row padded to whole 32-bit words: 1 bit takes 4 bytes, and 48 pixels of 24 bits (1152
// bits) take 144.
static int RowBytes(int bits) { return (bits + 31) / 32 * 4; }

// pixels must hold width * height values, and andBits too unless it is empty. The palette goes out
// exactly as long as it is, and colorsUsed is written independently of that length.
std::vector<uint8_t> BmpImage::Bytes() const {
  std::vector<uint8_t> out;
  const int xorRow = RowBytes(width * bitCount), andRow = RowBytes(width);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(width));
  // Doubled because the height counts the colour rows and the mask rows stacked together: a
  // 32-high image stores 64.
  PutU32(out, static_cast<uint32_t>(height * 2));
  PutU16(out, 1);
  PutU16(out, static_cast<uint32_t>(bitCount));
  PutU32(out, 0);
  // Colour and mask rows without the palette: 32x32 at 4 bits gives (16 + 4) * 32 = 640.
  PutU32(out, static_cast<uint32_t>((xorRow + andRow) * height));
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, colorsUsed);
  PutU32(out, 0);
  for (const auto& e : palette) {
    out.push_back(e[2]);
    out.push_back(e[1]);
    out.push_back(e[0]);
    out.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(xorRow), 0);
    for (int x = 0; x < width; ++x) {
      uint32_t v = pixels[static_cast<size_t>(y * width + x)];
      switch (bitCount) {
        case 1:
          // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
          if (v) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          break;
        case 4:
          // The even pixel takes the high half, so values 1 and 2 give 0x12. Values must stay
          // below 16, or an odd pixel spills into its neighbour's half.
          row[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
          break;
        case 8:
          row[x] = static_cast<uint8_t>(v);
          break;
        case 16:
          row[2 * x] = static_cast<uint8_t>(v);
          row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
          break;
        case 24:
          row[3 * x] = static_cast<uint8_t>(v);
          row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
          break;
        default:
          // Low byte first turns 0xAARRGGBB into B, G, R, A.
          for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<uint8_t>(v >> (8 * k));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  // The mask is written at every bit depth, 32 included; without andBits its rows are zeros.
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(andRow), 0);
    for (int x = 0; x < width; ++x)
      if (!andBits.empty() && andBits[static_cast<size_t>(y * width + x)])
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A size of 256 wraps to 0 in the byte fields, which is how an icon directory marks 256. A word2
// of 0 is replaced by the bit count, so a caller needing a real 0 there must set it on the
// returned entry.
Entry MakeEntry(const BmpImage& image, uint16_t word1, uint16_t word2) {
  Entry e;
  e.data = image.Bytes();
  e.width = static_cast<uint8_t>(image.width);
  e.height = static_cast<uint8_t>(image.height);
  e.colorCount = static_cast<uint8_t>(image.bitCount < 8 ? 1 << image.bitCount : 0);
  e.word1 = word1;
  e.word2 = word2 ? word2 : static_cast<uint16_t>(image.bitCount);
  return e;
}

static std::vector<uint8_t> Build(uint16_t type, const std::vector<Entry>& entries, bool reversed) {
  std::vector<uint8_t> out;
  PutU16(out, 0);
  PutU16(out, type);
  PutU16(out, static_cast<uint32_t>(entries.size()));
  std::vector<uint32_t> offsets(entries.size());
  // The first image follows the 6-byte header and 16 bytes per entry: at 38 for two entries.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    size_t i = reversed ? entries.size() - 1 - k : k;
    // Indexed by directory position, whatever the storage order. Reversed images of 100 and 50
    // bytes get offsets 88 and 38.
    offsets[i] = offset;
    offset += static_cast<uint32_t>(entries[i].data.size());
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    out.push_back(e.width);
    out.push_back(e.height);
    out.push_back(e.colorCount);
    out.push_back(0);
    PutU16(out, e.word1);
    PutU16(out, e.word2);
    PutU32(out, static_cast<uint32_t>(e.data.size()));
    PutU32(out, offsets[i]);
  }
  // Must visit the entries in the same order as the offset loop, or the directory would point at
  // the wrong images.
  for (size_t k = 0; k < entries.size(); ++k) {
    size_t i = reversed ? entries.size() - 1 - k : k;
    out.insert(out.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return out;
}

std::vector<uint8_t> IconFile(uint16_t type, const std::vector<Entry>& entries) { return Build(type, entries, false); }
std::vector<uint8_t> IconFileReversedData(uint16_t type, const std::vector<Entry>& entries) {
  return Build(type, entries, true);
}

// libpng hands over the output in pieces; the io pointer is the vector given to png_set_write_fn.
static void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Nothing is buffered, but a null callback would make libpng fall back on its stdio flush, which
// takes the io pointer for a FILE.
static void PngFlush(png_structp) {}

std::vector<uint8_t> PngBytes(int width, int height, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png write failed");
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = argb[static_cast<size_t>(y * width + x)];
      // PNG wants the bytes as R, G, B, A, so the alpha moves from the top of the value to the
      // end.
      row[4 * x] = static_cast<uint8_t>(c >> 16);
      row[4 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(c);
      row[4 * x + 3] = static_cast<uint8_t>(c >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Colors, Palette and the image size must be set beforehand, since all three are read here.
void FillPattern(tMultiRec& record, int seed) {
  const LogPalette& pal = record.Palette;
  const int w = record.Image.Width(), h = record.Image.Height();
  const int colorsInCode = record.Colors == 2 ? 2 : record.Colors == 16 ? 16 : 256;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColor32 c;
      // Depends only on position and seed, so equal arguments repeat the picture: x = 1, y = 2,
      // seed = 1 gives 7 + 26 + 31 = 64.
      const int v = (x * 7 + y * 13 + seed * 31) & 0xFF;
      const bool transparent = (x + y + seed) % 5 == 0;
      switch (record.Colors) {
        case 2:
          c = (v & 1) ? 0xFFFFFFFFu : 0xFF000000u;
          break;
        case 16:
        case 256:
          // The remainder keeps 16-colour pixels within the first 16 table entries: v = 200 picks
          // entry 8.
          c = pal.Color32(v % colorsInCode);
          break;
        case kColors24Bit:
          c = MakeColor32(static_cast<uint8_t>(v), static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 3));
          break;
        default:
          c = MakeColor32(static_cast<uint8_t>(v), static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 3),
                          static_cast<uint8_t>(2 + (x * 11 + y) % 254));
      }
      // Comes after the switch so that it overrides the drawn colour at every colour code.
      if (transparent) c = 0x00FFFFFF;  // white paper, alpha 0
      record.Image.SetPixel(x, y, c);
    }
}

std::unique_ptr<tMultiRec> PatternRecord(int width, int height, int32_t colors, int seed) {
  auto r = std::make_unique<tMultiRec>();
  r->Width = width;
  r->Height = height;
  r->Colors = colors;
  r->Image.SetSize(width, height);
  r->Palette = colors == 2 || colors == 16 ? StandardPalette16() : StandardPalette256();
  if (colors == 16) {
    r->Palette = StandardPalette256();  // first 16 = the standard colours
  }
  // Last, because it reads the size, colour code and palette set above.
  FillPattern(*r, seed);
  return r;
}

void ExpectSameRecord(const tMultiRec& a, const tMultiRec& b) {
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  EXPECT_EQ(a.Colors, b.Colors);
  EXPECT_EQ(a.HotSpotX, b.HotSpotX);
  EXPECT_EQ(a.HotSpotY, b.HotSpotY);
  EXPECT_EQ(a.StoredAsPng, b.StoredAsPng);
  EXPECT_EQ(a.BytesInRes, b.BytesInRes);
  EXPECT_TRUE(a.Palette.entries == b.Palette.entries);
  EXPECT_EQ(a.Stored.Empty(), b.Stored.Empty());
  EXPECT_EQ(a.Stored.Size, b.Stored.Size);
  // A size mismatch leaves the function here, before the pixel comparison could run past the
  // smaller image.
  ASSERT_EQ(a.Image.Width(), b.Image.Width());
  ASSERT_EQ(a.Image.Height(), b.Image.Height());
  const size_t n = static_cast<size_t>(a.Image.Width()) * static_cast<size_t>(a.Image.Height());
  // Compares whole 32-bit values, so a differing colour under alpha 0 also fails.
  EXPECT_TRUE(n == 0 || std::equal(a.Image.Bits(), a.Image.Bits() + n, b.Image.Bits())) << "the pixels differ";
}

}  // namespace fixtures
