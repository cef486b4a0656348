// JPEG pictures decoded smaller: the reduction chosen for the size a caller needs, the picture
// the right way up and in its colours, and bad files refused on that road as on the full one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/platform/imageio_support.h"
#include "tests/support/test_support.h"

namespace {

// Four flat quarters, red, green, blue and white from the top left, left to right: a picture
// turned, mirrored or with red and blue exchanged shows the wrong colour in some quarter.
ImageFrame Quarters(int width, int height) {
  ImageFrame frame(width, height);
  const TColor32 colours[4] = {MakeColor32(255, 0, 0), MakeColor32(0, 255, 0), MakeColor32(0, 0, 255),
                               MakeColor32(255, 255, 255)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.pixels[static_cast<size_t>(y) * width + x] = colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
  return frame;
}

std::vector<uint8_t> QuartersJpeg(int width, int height) {
  RasterImage image(Quarters(width, height), 24);
  image.options.jpegQuality = 95;
  return EncodeImage(image, ".jpg");
}

bool Near(TColor32 got, TColor32 want) {
  const int tolerance = 12;
  return std::abs(RedOf(got) - RedOf(want)) <= tolerance && std::abs(GreenOf(got) - GreenOf(want)) <= tolerance &&
         std::abs(BlueOf(got) - BlueOf(want)) <= tolerance;
}

TEST(JpegReduced, TakesTheSmallestFastReductionThatKeepsTheNeededSize) {
  const std::vector<uint8_t> jpeg = QuartersJpeg(200, 120);
  struct Case {
    int minWidth, minHeight;
    int width, height;
  };
  const Case cases[] = {
      {0, 0, 200, 120},      // nothing asked: whole
      {25, 15, 25, 15},      // an eighth fits exactly
      {1, 1, 25, 15},        // never below an eighth
      {26, 15, 50, 30},      // one pixel more in one direction: a quarter
      {25, 16, 50, 30},      // ... in the other
      {50, 31, 100, 60},     // a half
      {101, 60, 200, 120},   // more than half: whole
      {400, 300, 200, 120},  // more than the picture: whole, never enlarged
      {-5, 10, 200, 120},    // a nonsense minimum reads whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minWidth) + "x" + std::to_string(c.minHeight));
    const RasterImage image = ReadJpegReduced(jpeg.data(), jpeg.size(), c.minWidth, c.minHeight);
    ASSERT_EQ(image.frames.size(), 1u);
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    EXPECT_EQ(image.First().pixels.size(), static_cast<size_t>(c.width) * c.height);
    EXPECT_FALSE(image.damage.Damaged());
  }
  // Whole, it is exactly what the plain reader gives.
  const RasterImage whole = ReadJpegReduced(jpeg.data(), jpeg.size(), 0, 0);
  EXPECT_EQ(whole.First().pixels, ReadJpeg(jpeg.data(), jpeg.size()).First().pixels);
}

TEST(JpegReduced, KeepsOrientationColoursAndOpacityAtEveryReduction) {
  const std::vector<uint8_t> jpeg = QuartersJpeg(256, 192);
  const TColor32 want[4] = {MakeColor32(255, 0, 0), MakeColor32(0, 255, 0), MakeColor32(0, 0, 255),
                            MakeColor32(255, 255, 255)};
  for (const int side : {32, 64, 128}) {
    const RasterImage image = ReadJpegReduced(jpeg.data(), jpeg.size(), side, side * 3 / 4);
    SCOPED_TRACE(image.Width());
    ASSERT_EQ(image.Width(), side);
    const ImageFrame& f = image.First();
    // The middle of each quarter, away from the edges the transform blurs.
    const int qx[2] = {f.width / 4, f.width * 3 / 4}, qy[2] = {f.height / 4, f.height * 3 / 4};
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(Near(f.At(qx[q % 2], qy[q / 2]), want[q])) << q << ": " << std::hex << f.At(qx[q % 2], qy[q / 2]);
    for (const TColor32 c : f.pixels) ASSERT_EQ(AlphaOf(c), 255);
  }
}

TEST(JpegReduced, AGreyPictureReducesToo) {
  RasterImage grey(Quarters(160, 160), 8);
  grey.grayscale = true;
  for (TColor32& c : grey.frames[0].pixels) {
    const uint8_t v = static_cast<uint8_t>((RedOf(c) + GreenOf(c) + BlueOf(c)) / 3);
    c = MakeColor32(v, v, v);
  }
  const std::vector<uint8_t> jpeg = EncodeImage(grey, ".jpg");
  const RasterImage image = ReadJpegReduced(jpeg.data(), jpeg.size(), 40, 40);
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(image.Height(), 40);
  const TColor32 c = image.First().At(30, 30);  // white quarter
  EXPECT_TRUE(Near(c, MakeColor32(255, 255, 255))) << std::hex << c;
}

// A file cut inside its picture data keeps, reduced, the share of rows the whole decode keeps;
// the file readers refuse it, and every other hostile file is refused on the reduced road with
// the error of the full one.
TEST(JpegReduced, DamagedAndHostileFilesAreRefusedCleanly) {
  RasterImage source(TestPicture(256, 256, 0), 24);
  const std::vector<uint8_t> whole = EncodeImage(source, ".jpg");
  size_t scan = 0;
  for (size_t i = 0; i + 3 < whole.size(); ++i)
    if (whole[i] == 0xFF && whole[i + 1] == 0xDA) scan = i + 2 + GetBE16(&whole[i + 2]);
  ASSERT_GT(scan, 0u);
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>((scan + whole.size()) / 2));
  const RasterImage fullKept = ReadJpeg(cut.data(), cut.size());
  const RasterImage kept = ReadJpegReduced(cut.data(), cut.size(), 32, 32);
  ASSERT_TRUE(kept.damage.Damaged());
  EXPECT_EQ(kept.Height(), 32);
  EXPECT_EQ(kept.damage.rows, 32);
  EXPECT_EQ(kept.damage.rowsRead, fullKept.damage.rowsRead / 8);
  EXPECT_GT(kept.damage.rowsRead, 0);
  EXPECT_EQ(kept.First().pixels.size(), 32u * 32u);

  // The frame header with another height and width (they follow its length and precision).
  auto framed = [&](uint8_t height, uint8_t width) {
    std::vector<uint8_t> bytes = whole;
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
      if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
        bytes[i + 5] = bytes[i + 6] = height;
        bytes[i + 7] = bytes[i + 8] = width;
        break;
      }
    return bytes;
  };
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"cut.jpg", cut},
      {"header-only.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(scan / 2))},
      {"signature-only.jpg", {0xFF, 0xD8, 0xFF}},
      {"huge.jpg", framed(0xFF, 0xFF)},  // 65,535 x 65,535
      {"no-width.jpg", framed(0x01, 0x00)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.File(c.name), c.bytes);
    try {
      ReadImageFileReduced(dir.File(c.name), 32, 32);
      ADD_FAILURE() << "read";
    } catch (const EInvalidImage& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Invalid JPEG file: ", 0), 0u) << e.what();
    }
    if (c.bytes.size() < whole.size()) continue;  // a cut file keeps its rows when read directly
    EXPECT_THROW(ReadJpegReduced(c.bytes.data(), c.bytes.size(), 32, 32), EInvalidImage);
  }
}

TEST(JpegReduced, OtherTypesReadWhole) {
  TempDir dir;
  RasterImage png(Quarters(200, 120), 24);
  WriteImageFile(dir.File("q.png"), png);
  const RasterImage image = ReadImageFileReduced(dir.File("q.png"), 25, 15);
  EXPECT_EQ(image.Width(), 200);
  EXPECT_EQ(image.First().pixels, png.First().pixels);
  // A JPEG is known by its extension in any case of letters.
  WriteBytes(dir.File("q.JPeG"), QuartersJpeg(200, 120));
  EXPECT_EQ(ReadImageFileReduced(dir.File("q.JPeG"), 25, 15).Width(), 25);
}

}  // namespace
