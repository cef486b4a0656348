// The two readers of device-independent bitmaps (the image I/O layer's BMP reader and the
// form bitmap, both on one parser) against each other and against PIL, over one table of
// small files that covers every bit depth, bit-field layouts, top-down rows and run-length
// compression.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "paint/form_bitmap.h"
#include "platform/byte_order.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"

namespace {

struct DibCase {
  const char* name;
  int bits;
  uint32_t compression;         // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  std::vector<uint32_t> masks;  // with bit fields: red, green, blue behind the header
  bool topDown;
};

constexpr int kWidth = 13, kHeight = 5;

// A pseudo-random but fixed byte sequence, so every depth gets varied pixels.
uint8_t Noise(size_t i) { return static_cast<uint8_t>((i * 2654435761u) >> 13); }

std::vector<uint8_t> PixelBytes(const DibCase& c) {
  std::vector<uint8_t> out;
  if (c.compression == 1 || c.compression == 2) {
    // Runs of a few pixels each, every row closed by an end-of-line, then end-of-bitmap.
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth;) {
        int n = std::min(kWidth - x, 1 + (x + y) % 4);
        uint8_t value = c.compression == 1 ? static_cast<uint8_t>(x * 17 + y * 5)
                                           : static_cast<uint8_t>(((x + y) & 15) << 4 | ((x * 3) & 15));
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(value);
        x += n;
      }
      out.push_back(0);
      out.push_back(y + 1 == kHeight ? 1 : 0);
    }
    return out;
  }
  const size_t stride = ((static_cast<size_t>(kWidth) * c.bits + 31) / 32) * 4;
  out.resize(stride * kHeight);
  for (size_t i = 0; i < out.size(); ++i) out[i] = Noise(i + static_cast<size_t>(c.bits));
  if (c.bits == 32 && c.compression == 0)
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 0;  // the unused byte, as writers leave it
  return out;
}

std::vector<uint8_t> DibFile(const DibCase& c) {
  const int colours = c.bits <= 8 ? 1 << c.bits : 0;
  const std::vector<uint8_t> pixels = PixelBytes(c);
  const uint32_t offBits = 14 + 40 + static_cast<uint32_t>(4 * c.masks.size()) + 4u * colours;
  std::vector<uint8_t> f;
  f.push_back('B');
  f.push_back('M');
  AppendLE32(f, offBits + static_cast<uint32_t>(pixels.size()));
  AppendLE32(f, 0);
  AppendLE32(f, offBits);
  AppendLE32(f, 40);
  AppendLE32(f, kWidth);
  AppendLE32(f, static_cast<uint32_t>(c.topDown ? -kHeight : kHeight));
  AppendLE16(f, 1);
  AppendLE16(f, static_cast<uint32_t>(c.bits));
  AppendLE32(f, c.compression);
  AppendLE32(f, static_cast<uint32_t>(pixels.size()));
  AppendLE32(f, 2835);
  AppendLE32(f, 2835);
  AppendLE32(f, 0);
  AppendLE32(f, 0);
  for (uint32_t m : c.masks) AppendLE32(f, m);
  for (int i = 0; i < colours; ++i) {
    f.push_back(static_cast<uint8_t>(i * 37));  // blue, green, red, reserved
    f.push_back(static_cast<uint8_t>(255 - i * 11));
    f.push_back(static_cast<uint8_t>(i * 73 + 9));
    f.push_back(0);
  }
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

const DibCase kCases[] = {
    {"1bit", 1, 0, {}, false},
    {"2bit", 2, 0, {}, false},
    {"4bit", 4, 0, {}, false},
    {"8bit", 8, 0, {}, false},
    {"16bit_555", 16, 0, {}, false},
    {"16bit_555_fields", 16, 3, {0x7C00, 0x03E0, 0x001F}, false},
    {"16bit_565_fields", 16, 3, {0xF800, 0x07E0, 0x001F}, false},
    {"24bit", 24, 0, {}, false},
    {"24bit_top_down", 24, 0, {}, true},
    {"32bit", 32, 0, {}, false},
    {"32bit_fields", 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}, false},
    {"8bit_top_down", 8, 0, {}, true},
    {"rle8", 8, 1, {}, false},
    {"rle4", 4, 2, {}, false},
};

// PIL's RGB bytes for each file (empty where PIL refuses it), from one python run.
std::vector<std::vector<uint8_t>> PilRgb(const std::vector<std::string>& paths, const TempDir& dir) {
  WriteText(dir.File("rgb.py"),
            "import sys\nfrom PIL import Image\n"
            "for p in sys.argv[1:]:\n"
            "  try:\n    data = Image.open(p).convert('RGB').tobytes()\n"
            "  except Exception:\n    data = b''\n"
            "  open(p + '.rgb', 'wb').write(data)\n");
  std::string command = "/usr/bin/python3 '" + dir.File("rgb.py") + "'";
  for (const std::string& p : paths) command += " '" + p + "'";
  std::vector<std::vector<uint8_t>> out(paths.size());
  if (RunCommand(command + " 2>/dev/null") != 0) return out;
  for (size_t i = 0; i < paths.size(); ++i) out[i] = ReadBytes(paths[i] + ".rgb");
  return out;
}

std::vector<uint8_t> Rgb(const std::vector<TColor32>& pixels) {
  std::vector<uint8_t> out;
  for (TColor32 c : pixels) {
    out.push_back(RedOf(c));
    out.push_back(GreenOf(c));
    out.push_back(BlueOf(c));
  }
  return out;
}

}  // namespace

TEST(DibReaders, AgreeWithEachOtherAndWithPil) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  std::vector<std::string> paths;
  for (const DibCase& c : kCases) {
    paths.push_back(dir.File(std::string(c.name) + ".bmp"));
    WriteBytes(paths.back(), DibFile(c));
  }
  const auto pil = PilRgb(paths, dir);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const DibCase& c = kCases[i];
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = DibFile(c);
    RasterImage image = DecodeImage(bytes.data(), bytes.size(), ".BMP");
    ASSERT_EQ(image.Width(), kWidth);
    ASSERT_EQ(image.Height(), kHeight);
    const std::vector<uint8_t> ours = Rgb(image.First().pixels);
    if (c.bits == 2) {
      // PIL does not read 2-bit bitmaps: the indices are unpacked here instead.
      const std::vector<uint8_t> packed = PixelBytes(c);
      const size_t stride = packed.size() / kHeight;
      std::vector<uint8_t> expected;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const int index = (packed[stride * static_cast<size_t>(kHeight - 1 - y) + x / 4] >> (6 - 2 * (x & 3))) & 3;
          expected.push_back(static_cast<uint8_t>(index * 73 + 9));
          expected.push_back(static_cast<uint8_t>(255 - index * 11));
          expected.push_back(static_cast<uint8_t>(index * 37));
        }
      EXPECT_EQ(ours, expected);
    } else {
      ASSERT_EQ(pil[i].size(), ours.size()) << "PIL refused or sized the file differently";
      // PIL widens 5- and 6-bit fields as v * 255 / max, truncated; we repeat the bits
      // ((v << 3) | (v >> 2) for 5 bits), which can be one step higher.
      const int tolerance = c.bits == 16 ? 1 : 0;
      for (size_t k = 0; k < ours.size(); ++k)
        ASSERT_LE(std::abs(int(ours[k]) - int(pil[i][k])), tolerance) << "byte " << k;
    }
    TBitmap form;
    form.LoadFromStream(bytes);
    // A 2-bit picture has no format of its own there and opens as a 4-bit one.
    EXPECT_EQ(form.BitsPerPixel(), c.bits == 2 ? 4 : c.bits == 16 ? 24 : c.bits);
    ASSERT_EQ(form.Width(), kWidth);
    ASSERT_EQ(form.Height(), kHeight);
    std::vector<TColor32> formPixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) formPixels.push_back(form.PixelColor(x, y));
    EXPECT_EQ(Rgb(formPixels), ours);
  }
}
