// PNG images inside icons: a few bytes claiming a huge picture are refused before libpng
// allocates it, with a message naming the limit; ancillary chunks cannot take memory without end.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/png_icon.h"
#include "icon_fixtures.h"

using namespace fixtures;

namespace {

void PutBE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The IHDR chunk sits at offset 8: length, type, width, height, ..., CRC over type and data.
std::vector<uint8_t> WithSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  PutBE32(&png[16], width);
  PutBE32(&png[20], height);
  PutBE32(&png[29], static_cast<uint32_t>(crc32(0, &png[12], 17)));
  return png;
}

std::vector<uint8_t> Chunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(12 + data.size());
  PutBE32(&out[0], static_cast<uint32_t>(data.size()));
  std::copy(type, type + 4, out.begin() + 4);
  std::copy(data.begin(), data.end(), out.begin() + 8);
  PutBE32(&out[8 + data.size()], static_cast<uint32_t>(crc32(0, &out[4], static_cast<uInt>(4 + data.size()))));
  return out;
}

std::vector<uint32_t> Pixels(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010305);
  return px;
}

TEST(PngIconLimits, EntriesLargerThanTheLimitAreRefusedByTheirHeader) {
  const std::vector<uint8_t> small = PngBytes(2, 2, Pixels(2, 2));
  const struct {
    uint32_t width, height;
  } cases[] = {{8192, 8192}, {kMaxPngIconSide + 1, 1}, {1, kMaxPngIconSide + 1}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<uint8_t> png = WithSize(small, c.width, c.height);
    TBitmap32 image;
    try {
      DecodePngIcon(png.data(), png.size(), 0, image);
      ADD_FAILURE() << "accepted";
    } catch (const EIconFormatError& e) {
      const std::string expected = "the PNG image is " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                                   " pixels; an icon image may be at most 4096 x 4096";
      EXPECT_EQ(e.what(), expected);
    }
    EXPECT_TRUE(image.Empty());
    // In an icon file the entry is damage: the images before it are kept.
    const std::vector<uint8_t> icon = IconFile(1, {Entry{PngBytes(16, 16, Pixels(16, 16))}, Entry{png}});
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    const TIconReadResult read = LoadIconFile(doc, "big.ico", &icon);
    EXPECT_TRUE(read.Damaged);
    EXPECT_EQ(read.ImagesRead, 1);
    EXPECT_NE(read.Error.find("at most 4096 x 4096"), std::string::npos) << read.Error;
  }
}

TEST(PngIconLimits, ManyAndLargeAncillaryChunksDoNotStopTheImage) {
  const std::vector<uint32_t> px = Pixels(4, 3);
  const std::vector<uint8_t> plain = PngBytes(4, 3, px);
  std::vector<uint8_t> png(plain.begin(), plain.begin() + 33);  // signature and header
  for (int i = 0; i < 500; ++i) {
    const std::vector<uint8_t> text = Chunk("tEXt", {'k', 0, static_cast<uint8_t>('a' + i % 26)});
    png.insert(png.end(), text.begin(), text.end());
  }
  std::vector<uint8_t> large(3 << 20, 'x');
  large[1] = 0;
  const std::vector<uint8_t> huge = Chunk("tEXt", large);
  png.insert(png.end(), huge.begin(), huge.end());
  png.insert(png.end(), plain.begin() + 33, plain.end());
  TBitmap32 image;
  DecodePngIcon(png.data(), png.size(), 0, image);
  ASSERT_EQ(image.Width(), 4);
  ASSERT_EQ(image.Height(), 3);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(image.Bits()[i], px[static_cast<size_t>(i)]) << i;
}

// libpng allocates and clears a chunk's claimed length before reading it: a chunk claiming more
// than the entry holds is refused before libpng sees it, so a few bytes cannot cost a gigabyte.
TEST(PngIconLimits, ChunksClaimingMoreThanTheEntryHoldsAreRefusedUpFront) {
  const std::vector<uint8_t> plain = PngBytes(4, 3, Pixels(4, 3));
  for (const uint32_t claim : {0x7FFFFFFFu, 0x40000000u, 1000u}) {
    SCOPED_TRACE(claim);
    std::vector<uint8_t> png(plain.begin(), plain.begin() + 33);  // signature and header
    const std::vector<uint8_t> text = Chunk("tEXt", {'k', 0, 'v'});
    png.insert(png.end(), text.begin(), text.end());
    PutBE32(&png[33], claim);
    TBitmap32 image;
    try {
      DecodePngIcon(png.data(), png.size(), 0, image);
      ADD_FAILURE() << "accepted";
    } catch (const EIconFormatError& e) {
      EXPECT_STREQ(e.what(), "Bad PNG image: a chunk runs past the end of the image");
    }
    EXPECT_TRUE(image.Empty());
  }
}

}  // namespace
