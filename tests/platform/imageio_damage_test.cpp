// Damaged and hostile raster files: a file cut short keeps the rows before the cut and says how
// many there were; a few bytes claiming a huge picture are refused before it is allocated.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/platform/imageio_support.h"
#include "tests/support/test_support.h"

namespace {

// Every row one colour (twelve colours in turn), so each row of a run-length file is one run
// and the bytes of a row are known.
ImageFrame Stripes(int width, int height) {
  ImageFrame frame(width, height);
  for (int y = 0; y < height; ++y) {
    const int i = y % 12;
    std::fill_n(
        frame.pixels.begin() + static_cast<ptrdiff_t>(y) * width, width,
        MakeColor32(static_cast<uint8_t>(i * 20), static_cast<uint8_t>(255 - i * 20), static_cast<uint8_t>(i * 7)));
  }
  return frame;
}

std::vector<uint8_t> Encoded(int bits, const std::string& extension, bool rle = false) {
  RasterImage image(Stripes(40, 30), bits);
  image.options.tgaRle = rle;
  return EncodeImage(image, extension);
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min(size, bytes.size())));
}

// A file whose rows take rowBytes each from dataStart, its first row stored at the bottom of
// the picture or at the top.
struct RowLayout {
  const char* name;
  std::vector<uint8_t> whole;
  std::string extension;
  size_t dataStart;
  size_t rowBytes;
  bool bottomUp;
  bool tableAtEnd = false;  // the colour table follows the pixels, so a cut loses it
};

std::vector<RowLayout> Layouts() {
  return {
      {"TGA 24-bit", Encoded(24, ".tga"), ".tga", 18, 40 * 3, true},
      {"TGA 24-bit RLE", Encoded(24, ".tga", true), ".tga", 18, 1 + 3, true},
      {"TGA 8-bit RLE", Encoded(8, ".tga", true), ".tga", 18 + 768, 1 + 1, true},
      {"BMP 8-bit", Encoded(8, ".bmp"), ".bmp", 14 + 40 + 1024, 40, true},
      {"BMP 24-bit", Encoded(24, ".bmp"), ".bmp", 14 + 40, 120, true},
      {"BMP RLE8", Encoded(8, ".rle"), ".rle", 14 + 40 + 1024, 4, true},  // a run and an end of line
      {"BMP RLE4", Encoded(4, ".rle"), ".rle", 14 + 40 + 64, 4, true},
      {"PCX 8-bit", Encoded(8, ".pcx"), ".pcx", 128, 2, false, true},  // one run
      {"PCX 24-bit", Encoded(24, ".pcx"), ".pcx", 128, 6, false},      // one run a plane
  };
}

TEST(RasterDamage, ACutFileKeepsTheRowsBeforeTheCutAndCountsThem) {
  for (const RowLayout& f : Layouts()) {
    SCOPED_TRACE(f.name);
    const RasterImage good = DecodeImage(f.whole.data(), f.whole.size(), f.extension);
    const int height = good.Height(), width = good.Width();
    ASSERT_EQ(height, 30);
    // At a row's end and inside the row after it, near the start, in the middle and near the end.
    for (const size_t rows : {size_t{1}, size_t{2}, size_t{15}, size_t{28}}) {
      for (const size_t extra : {size_t{0}, f.rowBytes / 2, f.rowBytes - 1}) {
        const size_t size = f.dataStart + rows * f.rowBytes + extra;
        SCOPED_TRACE(size);
        const std::vector<uint8_t> cut = Cut(f.whole, size);
        EXPECT_THROW(DecodeImage(cut.data(), cut.size(), f.extension), EInvalidImage);
        const RasterImage kept = DecodeImageKeepingDamage(cut.data(), cut.size(), f.extension);
        ASSERT_TRUE(kept.damage.Damaged());
        EXPECT_EQ(kept.damage.rowsRead, static_cast<int>(rows));
        EXPECT_EQ(kept.damage.rows, height);
        EXPECT_EQ(kept.damage.Describe(),
                  "the file is cut short (" + std::to_string(rows) + " of " + std::to_string(height) + " rows read)");
        ASSERT_EQ(kept.Width(), width);
        ASSERT_EQ(kept.Height(), height);
        for (size_t r = 0; r < rows; ++r) {
          const int y = f.bottomUp ? height - 1 - static_cast<int>(r) : static_cast<int>(r);
          for (int x = 0; x < width; x += 13) {
            const TColor32 c = kept.First().At(x, y);
            if (f.tableAtEnd)  // grey levels in place of the colours lost with the table
              ASSERT_TRUE(RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c)) << x << "," << y;
            else
              ASSERT_EQ(c, good.First().At(x, y)) << x << "," << y;
          }
        }
      }
    }
    // Nothing of the picture: refused, whatever the caller keeps.
    for (const size_t size : {f.dataStart - 1, f.dataStart, f.dataStart + f.rowBytes - 1}) {
      const std::vector<uint8_t> cut = Cut(f.whole, size);
      EXPECT_THROW(DecodeImageKeepingDamage(cut.data(), cut.size(), f.extension), EInvalidImage) << size;
    }
  }
}

TEST(RasterDamage, WhatFollowsAWholePictureMayBeCutWithoutLoss) {
  // The Targa footer and the last half of the end-of-bitmap mark carry no pixels.
  const struct {
    const char* name;
    std::vector<uint8_t> whole;
    const char* extension;
    size_t trailer;
  } cases[] = {
      {"TGA footer", Encoded(24, ".tga", true), ".tga", 26},
      {"BMP end-of-bitmap mark", Encoded(8, ".rle"), ".rle", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> cut = Cut(c.whole, c.whole.size() - c.trailer);
    const RasterImage image = DecodeImage(cut.data(), cut.size(), c.extension);
    EXPECT_FALSE(image.damage.Damaged());
    EXPECT_EQ(image.Height(), 30);
  }
}

TEST(RasterDamage, APcxCutInsideItsColourTableIsDamagedNotGrey) {
  const std::vector<uint8_t> whole = Encoded(8, ".pcx");
  const size_t pixelsEnd = whole.size() - 769;
  ASSERT_EQ(whole[pixelsEnd], 0x0C);
  for (const size_t size : {pixelsEnd, pixelsEnd + 1, pixelsEnd + 400, whole.size() - 1}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> cut = Cut(whole, size);
    EXPECT_THROW(DecodeImage(cut.data(), cut.size(), ".pcx"), EInvalidImage);
    const RasterImage kept = DecodeImageKeepingDamage(cut.data(), cut.size(), ".pcx");
    EXPECT_EQ(kept.damage.Describe(),
              "the colour table at the end of the file is missing; the picture is shown in grey levels "
              "(30 of 30 rows read)");
  }
  // A cut inside the table leaves picture bytes 769 before the end; the seed's pixels hold a
  // 0x0C there for cuts of 2 and 13 bytes, which must not pass for the table's marker.
  const std::vector<uint8_t> seed = ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_pcx/p8.pcx");
  ASSERT_EQ(seed.size(), 947u);
  ASSERT_EQ(seed[seed.size() - 769 - 2], 0x0C);
  const RasterImage seedWhole = DecodeImage(seed.data(), seed.size(), ".pcx");
  EXPECT_FALSE(seedWhole.grayscale);
  for (const size_t lost : {1, 2, 3, 13, 100, 768}) {
    SCOPED_TRACE("seed less " + std::to_string(lost));
    const std::vector<uint8_t> cut = Cut(seed, seed.size() - lost);
    EXPECT_THROW(DecodeImage(cut.data(), cut.size(), ".pcx"), EInvalidImage);
    const RasterImage kept = DecodeImageKeepingDamage(cut.data(), cut.size(), ".pcx");
    EXPECT_EQ(kept.damage.Describe(),
              "the colour table at the end of the file is missing; the picture is shown in grey levels "
              "(5 of 5 rows read)");
  }
  // A header that says the picture is grey needs no table.
  std::vector<uint8_t> grey = Cut(whole, pixelsEnd);
  PutLE16(&grey[68], 2);
  const RasterImage image = DecodeImage(grey.data(), grey.size(), ".pcx");
  EXPECT_TRUE(image.grayscale);
  EXPECT_FALSE(image.damage.Damaged());
}

TEST(RasterDamage, ACutJpegKeepsTheRowsDecodedBeforeTheCut) {
  RasterImage source(Stripes(64, 64), 24);
  source.options.jpegQuality = 90;
  const std::vector<uint8_t> whole = EncodeImage(source, ".jpg");
  const RasterImage good = DecodeImage(whole.data(), whole.size(), ".jpg");
  // The scan data follows the start-of-scan segment.
  size_t scan = 0;
  for (size_t i = 0; i + 3 < whole.size(); ++i)
    if (whole[i] == 0xFF && whole[i + 1] == 0xDA) scan = i + 2 + GetBE16(&whole[i + 2]);
  ASSERT_GT(scan, 0u);
  const size_t data = whole.size() - 2 - scan;
  int last = -1;
  for (const size_t size :
       {scan + data / 10, scan + data / 3, scan + data / 2, scan + data * 4 / 5, whole.size() - 1}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> cut = Cut(whole, size);
    EXPECT_THROW(DecodeImage(cut.data(), cut.size(), ".jpg"), EInvalidImage);
    RasterImage kept;
    try {
      kept = DecodeImageKeepingDamage(cut.data(), cut.size(), ".jpg");
    } catch (const EInvalidImage& e) {
      // Only a cut in the first row of blocks may give nothing at all.
      EXPECT_EQ(last, -1) << e.what();
      EXPECT_NE(std::string(e.what()).find("(0 of 64 rows read)"), std::string::npos) << e.what();
      continue;
    }
    ASSERT_TRUE(kept.damage.Damaged());
    EXPECT_EQ(kept.damage.rows, 64);
    EXPECT_EQ(kept.damage.rowsRead % 8, 0);
    EXPECT_GE(kept.damage.rowsRead, last);
    last = kept.damage.rowsRead;
    // The rows read are the picture's, except the last two, which the colour planes' smoothing
    // blends with the damaged rows below them.
    for (int y = 0; y + 2 < kept.damage.rowsRead; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(kept.First().At(x, y), good.First().At(x, y)) << x << "," << y;
  }
  EXPECT_GE(last, 48);
}

TEST(RasterDamage, AProgressiveJpegCutAfterItsFirstScanKeepsEveryRowWithLessDetail) {
  RasterImage source(TestPicture(64, 48, 0), 24);
  source.options.jpegProgressive = true;
  const std::vector<uint8_t> whole = EncodeImage(source, ".jpg");
  std::vector<size_t> scans;  // where each scan's data starts
  for (size_t i = 0; i + 3 < whole.size(); ++i)
    if (whole[i] == 0xFF && whole[i + 1] == 0xDA) scans.push_back(i + 2 + GetBE16(&whole[i + 2]));
  ASSERT_GE(scans.size(), 3u);
  for (const size_t size : {scans[1] + 2, scans[2] - 4, scans.back() + 3}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> cut = Cut(whole, size);
    EXPECT_THROW(DecodeImage(cut.data(), cut.size(), ".jpg"), EInvalidImage);
    const RasterImage kept = DecodeImageKeepingDamage(cut.data(), cut.size(), ".jpg");
    EXPECT_EQ(kept.damage.Describe(),
              "the file is cut short; the picture is shown with less detail (48 of 48 rows read)");
  }
}

// A progressive file large enough to be decoded through a sequential copy of its coefficients
// (so that they are not held beside the picture): the same pixels as the sequential file of the
// same picture, and a cut one still read as the decoder reads it, with what was lost.
TEST(RasterDamage, ALargeProgressiveJpegGivesTheSequentialPixelsAndItsDamage) {
  constexpr int kSide = 4800;  // past 64 MiB of coefficients at 4:2:0
  RasterImage source(TestPicture(kSide, kSide, 0), 24);
  const std::vector<uint8_t> sequential = EncodeImage(source, ".jpg");
  source.options.jpegProgressive = true;
  const std::vector<uint8_t> whole = EncodeImage(source, ".jpg");
  source = RasterImage();
  {
    const RasterImage want = DecodeImage(sequential.data(), sequential.size(), ".jpg");
    const RasterImage got = DecodeImage(whole.data(), whole.size(), ".jpg");
    EXPECT_TRUE(got.options.jpegProgressive);
    EXPECT_FALSE(got.damage.Damaged());
    ASSERT_EQ(got.Width(), kSide);
    ASSERT_EQ(got.Height(), kSide);
    EXPECT_TRUE(got.First().pixels == want.First().pixels);
  }
  std::vector<size_t> scans;
  for (size_t i = 0; i + 3 < whole.size(); ++i)
    if (whole[i] == 0xFF && whole[i + 1] == 0xDA) scans.push_back(i + 2 + GetBE16(&whole[i + 2]));
  ASSERT_GE(scans.size(), 3u);
  const std::vector<uint8_t> cut = Cut(whole, scans[2] - 4);
  EXPECT_THROW(DecodeImage(cut.data(), cut.size(), ".jpg"), EInvalidImage);
  EXPECT_EQ(DecodeImageKeepingDamage(cut.data(), cut.size(), ".jpg").damage.Describe(),
            "the file is cut short; the picture is shown with less detail (4800 of 4800 rows read)");
}

TEST(RasterDamage, ACutGifKeepsTheFramesAndRowsBeforeTheCut) {
  // Colours that change from pixel to pixel, so the picture data outweighs the colour table.
  RasterImage single(TestPicture(40, 30, 0), 8);
  const std::vector<uint8_t> one = EncodeImage(single, ".gif");
  const RasterImage good = DecodeImage(one.data(), one.size(), ".gif");
  const std::vector<uint8_t> cut = Cut(one, one.size() * 4 / 5);
  EXPECT_THROW(DecodeImage(cut.data(), cut.size(), ".gif"), EInvalidImage);
  const RasterImage kept = DecodeImageKeepingDamage(cut.data(), cut.size(), ".gif");
  EXPECT_EQ(kept.damage.what, "the file is cut short");
  EXPECT_GT(kept.damage.rowsRead, 0);
  EXPECT_LT(kept.damage.rowsRead, 30);
  for (int y = 0; y < kept.damage.rowsRead; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(kept.First().At(x, y), good.First().At(x, y)) << x << "," << y;

  RasterImage animation;
  animation.bitsPerPixel = 8;
  for (int i = 0; i < 3; ++i) animation.frames.push_back(TestPicture(40, 30, 0));
  const std::vector<uint8_t> three = EncodeImage(animation, ".gif");
  const std::vector<uint8_t> cutThree = Cut(three, three.size() / 2);
  const RasterImage frames = DecodeImageKeepingDamage(cutThree.data(), cutThree.size(), ".gif");
  ASSERT_EQ(frames.frames.size(), 2u);
  EXPECT_EQ(frames.damage.what, "the file is cut short in frame 2");
  EXPECT_EQ(frames.damage.rows, 30);
}

TEST(RasterDamage, CutsInsideTheHeadersAreRefused) {
  for (const RowLayout& f : Layouts()) {
    SCOPED_TRACE(f.name);
    for (size_t size = 0; size < std::min<size_t>(f.dataStart, 60); size += 7) {
      const std::vector<uint8_t> cut = Cut(f.whole, size);
      EXPECT_THROW(DecodeImageKeepingDamage(cut.data(), cut.size(), f.extension), EInvalidImage) << size;
    }
  }
}

// Headers of a few dozen bytes that claim pictures of tens of millions of pixels.
std::vector<uint8_t> TgaClaiming(int width, int height, int imageType, size_t dataBytes) {
  std::vector<uint8_t> d = {0, 0, static_cast<uint8_t>(imageType), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  AppendLE16(d, static_cast<uint16_t>(width));
  AppendLE16(d, static_cast<uint16_t>(height));
  d.push_back(24);
  d.push_back(0);
  for (size_t i = 0; i < dataBytes; i += 4) d.insert(d.end(), {0xFF, 0x10, 0x20, 0x30});  // 128 pixels a packet
  return d;
}

// A run-length bitmap of our writer with its size and runs replaced.
std::vector<uint8_t> BmpClaiming(int width, int height, int bits, const std::vector<uint8_t>& runs) {
  std::vector<uint8_t> d = EncodeImage(RasterImage(ImageFrame(1, 1), bits), ".rle");
  d.resize(GetLE32(&d[10]));  // the headers and the colour table
  PutLE32(&d[18], static_cast<uint32_t>(width));
  PutLE32(&d[22], static_cast<uint32_t>(height));
  d.insert(d.end(), runs.begin(), runs.end());
  return d;
}

std::vector<uint8_t> PcxClaiming(int width, int height, size_t dataBytes) {
  std::vector<uint8_t> d(128, 0);
  d[0] = 0x0A;
  d[1] = 5;
  d[2] = 1;
  d[3] = 8;
  PutLE16(&d[8], static_cast<uint16_t>(width - 1));
  PutLE16(&d[10], static_cast<uint16_t>(height - 1));
  d[65] = 1;
  PutLE16(&d[66], static_cast<uint16_t>(width));
  for (size_t i = 0; i < dataBytes; i += 2) d.insert(d.end(), {0xFF, 0x33});  // 63 bytes a run
  return d;
}

TEST(RasterDamage, AFewBytesClaimingAHugePictureAreRefusedBeforeItIsAllocated) {
  // Runs of 255 pixels each, then an end of line, for a few rows: the rest is skipped.
  std::vector<uint8_t> fewRuns;
  for (int i = 0; i < 8; ++i) fewRuns.insert(fewRuns.end(), {255, 1, 0, 0});
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* extension;
  } cases[] = {
      {"62-byte RLE TGA", TgaClaiming(8192, 8192, 10, 44), ".tga"},
      {"uncompressed TGA", TgaClaiming(8192, 8192, 2, 44), ".tga"},
      {"RLE8 BMP ending at once", BmpClaiming(8000, 8000, 8, {0, 1}), ".bmp"},
      {"RLE8 BMP of a few runs", BmpClaiming(8000, 8000, 8, fewRuns), ".bmp"},
      {"RLE4 BMP skipping by deltas", BmpClaiming(8000, 8000, 4, {0, 2, 255, 255, 0, 2, 255, 255, 0, 1}), ".bmp"},
      {"RLE8 BMP of 9220 x 32817", BmpClaiming(9220, 32817, 8, {0, 1}), ".bmp"},
      {"RLE PCX", PcxClaiming(8000, 8000, 100), ".pcx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.bytes.size(), 2048u);
    EXPECT_THROW(DecodeImage(c.bytes.data(), c.bytes.size(), c.extension), EInvalidImage);
    EXPECT_THROW(DecodeImageKeepingDamage(c.bytes.data(), c.bytes.size(), c.extension), EInvalidImage);
  }
}

TEST(RasterDamage, RunLengthPicturesAreAllocatedOnlyAsFarAsTheirDataCanFillThem) {
  const struct {
    int64_t provable, area;
    bool accepted;
  } cases[] = {
      {0, kFreeShortArea, true},                                         // small pictures always
      {0, kFreeShortArea + 1, false},                                    // larger ones need data
      {(kFreeShortArea * 4) / kMinDataShare, kFreeShortArea * 4, true},  // enough of it
      {(kFreeShortArea * 4) / kMinDataShare - 1, kFreeShortArea * 4, false},
      {int64_t{8192} * 8192, int64_t{8192} * 8192, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.provable) + " of " + std::to_string(c.area));
    if (c.accepted)
      EXPECT_NO_THROW(CheckDataCanFill(c.provable, c.area, "TGA"));
    else
      EXPECT_THROW(CheckDataCanFill(c.provable, c.area, "TGA"), EInvalidImage);
  }
  // A sparse picture (a 1024 x 1024 corner coded, the rest skipped) is a picture, not a trick:
  // a run-length bitmap of 4096 x 4096 whose runs give a sixteenth of it is read.
  std::vector<uint8_t> runs;
  for (int y = 0; y < 1024; ++y) {
    for (int i = 0; i < 4; ++i) runs.insert(runs.end(), {255, 3});
    runs.insert(runs.end(), {4, 3, 0, 0});
  }
  runs.insert(runs.end(), {0, 1});
  const std::vector<uint8_t> sparse = BmpClaiming(4096, 4096, 8, runs);
  const RasterImage image = DecodeImage(sparse.data(), sparse.size(), ".bmp");
  EXPECT_EQ(image.Width(), 4096);
  EXPECT_EQ(AlphaOf(image.First().At(0, 4095)), 255);
  EXPECT_EQ(AlphaOf(image.First().At(1024, 4095)), 0);  // skipped
}

}  // namespace
