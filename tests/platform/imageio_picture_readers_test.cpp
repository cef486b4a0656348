// The picture types read by our own decoders (Silicon Graphics, GEM bit images), against the
// readings of PIL, ImageMagick and netpbm; hostile and cut files end with EInvalidImage or say
// how many rows they gave.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> OurRgb(const RasterImage& image) {
  std::vector<uint8_t> rgb;
  for (TColor32 c : image.First().pixels) {
    rgb.push_back(RedOf(c));
    rgb.push_back(GreenOf(c));
    rgb.push_back(BlueOf(c));
  }
  return rgb;
}

std::vector<uint8_t> OurRgba(const RasterImage& image) {
  std::vector<uint8_t> rgba;
  for (TColor32 c : image.First().pixels) {
    rgba.push_back(RedOf(c));
    rgba.push_back(GreenOf(c));
    rgba.push_back(BlueOf(c));
    rgba.push_back(static_cast<uint8_t>(c >> 24));
  }
  return rgba;
}

// PIL's pixels of a file in `mode` ("RGB", "RGBA").
std::vector<uint8_t> PilPixels(const std::string& path, const std::string& mode = "RGB") {
  std::string raw;
  EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(sys.argv[2]).tobytes())\" '" +
                           path + "' " + mode,
                       &raw),
            0);
  return {raw.begin(), raw.end()};
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

// What a reader says of the bytes: the error of a refused file, the damage of one whose rows
// read are kept, empty when it reads them whole.
std::string ReadError(RasterImage (*read)(const uint8_t*, size_t), const std::vector<uint8_t>& bytes) {
  try {
    const RasterImage image = read(bytes.data(), bytes.size());
    EXPECT_EQ(image.First().pixels.size(), size_t(image.Width()) * image.Height());
    return image.damage.Damaged() ? image.damage.Describe() : std::string();
  } catch (const EInvalidImage& e) {
    return e.what();
  }
}

void PutBE16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void PutBE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  PutBE16(b, at, static_cast<int>(v >> 16));
  PutBE16(b, at + 2, static_cast<int>(v & 0xFFFF));
}

// An SGI header: storage 0 verbatim or 1 run-length.
std::vector<uint8_t> SgiHeader(int storage, int bpc, int width, int height, int channels) {
  std::vector<uint8_t> b(512);
  PutBE16(b, 0, 474);
  b[2] = static_cast<uint8_t>(storage);
  b[3] = static_cast<uint8_t>(bpc);
  PutBE16(b, 4, channels > 1 ? 3 : 2);
  PutBE16(b, 6, width);
  PutBE16(b, 8, height);
  PutBE16(b, 10, channels);
  PutBE32(b, 16, bpc == 1 ? 255 : 65535);
  return b;
}

}  // namespace

TEST(SgiReader, CorpusFilesReadAsPilReadsThem) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  for (const char* name : {"hopper.sgi", "hopper.rgb", "hopper16.rgb"}) {
    SCOPED_TRACE(name);
    const std::string path = corpus + "/pillow/" + name;
    const RasterImage ours = ReadImageFile(path);
    EXPECT_EQ(ours.Width(), 128);
    EXPECT_EQ(MaxDifference(OurRgb(ours), PilPixels(path)), 0);
  }
}

TEST(SgiReader, ImageMagickFilesReadAsPilReadsThem) {
  REQUIRE_PROGRAM("convert");
  struct Case {
    const char* options;
    const char* mode;
  };
  const Case cases[] = {
      {"rose: -compress RLE", "RGB"},
      {"rose: -compress none", "RGB"},
      {"rose: -colorspace gray -compress RLE", "RGB"},
      {"rose: -colorspace gray -compress none", "RGB"},
      {"rose: -depth 16 -compress RLE", "RGB"},
      {"rose: -depth 16 -compress none", "RGB"},
      {"rose: -alpha set -channel A -fx 'i/w' +channel -compress RLE", "RGBA"},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = dir.File("p" + std::to_string(n++) + ".sgi");
    ASSERT_EQ(RunCommand(std::string("convert ") + c.options + " '" + path + "'"), 0);
    const RasterImage ours = ReadImageFile(path);
    EXPECT_EQ(ours.Width(), 70);
    EXPECT_EQ(ours.Height(), 46);
    const std::vector<uint8_t> pil = PilPixels(path, c.mode);
    EXPECT_EQ(MaxDifference(std::string(c.mode) == "RGBA" ? OurRgba(ours) : OurRgb(ours), pil), 0);
  }
}

TEST(SgiReader, DamagedAndHostileFilesSayWhatIsWrong) {
  // A 4 x 3 run-length grey picture whose rows are "4 x 9"; damaged copies of it below.
  auto rle = [] {
    std::vector<uint8_t> b = SgiHeader(1, 1, 4, 3, 1);
    b.resize(512 + 24);
    for (int r = 0; r < 3; ++r) {
      PutBE32(b, 512 + 4 * r, static_cast<uint32_t>(536 + 3 * r));
      PutBE32(b, 524 + 4 * r, 3);
      for (uint8_t v : {uint8_t{4}, uint8_t(9 + r), uint8_t{0}}) b.push_back(v);
    }
    return b;
  };
  const std::vector<uint8_t> good = rle();
  const RasterImage whole = ReadSgi(good.data(), good.size());
  EXPECT_EQ(whole.First().At(0, 0), 0xFF0B0B0Bu);  // the last row stored is the top one
  EXPECT_EQ(whole.First().At(3, 2), 0xFF090909u);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<Case> cases;
  cases.push_back({"not SGI", std::vector<uint8_t>(600, 1), "no SGI signature"});
  {
    auto b = rle();
    b.resize(100);
    cases.push_back({"short header", b, "header"});
  }
  {
    auto b = rle();
    b[3] = 3;
    cases.push_back({"3 bytes a sample", b, "3 bytes per sample"});
  }
  {
    auto b = rle();
    PutBE16(b, 10, 5);
    PutBE16(b, 4, 3);
    cases.push_back({"5 channels", b, "5 channels"});
  }
  {
    auto b = rle();
    PutBE32(b, 104, 3);
    cases.push_back({"colour map", b, "colour-map"});
  }
  {
    auto b = rle();
    b[536] = 5;  // five samples in a row of four
    cases.push_back({"run past the row", b, "a run leaves its row (0 of 3 rows read)"});
  }
  {
    auto b = rle();
    PutBE32(b, 512 + 8, 0xFFFFFFF0u);  // the top row's offset past the end
    cases.push_back({"row beyond the file", b, "the file is cut short (2 of 3 rows read)"});
  }
  {
    auto b = rle();
    b.resize(530);
    cases.push_back({"tables cut", b, "row tables"});
  }
  {
    auto b = SgiHeader(0, 2, 4, 3, 3);
    b.resize(512 + 2 * (3 * 8) + 2 * 8);  // two channels whole, two rows of the third
    cases.push_back({"verbatim cut", b, "the file is cut short (2 of 3 rows read)"});
  }
  {
    auto b = SgiHeader(0, 1, 6000, 6000, 1);
    b.resize(4096);
    cases.push_back({"huge picture, tiny file", b, "can give at most"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = ReadError(ReadSgi, c.bytes);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  const std::string corpus = CorpusDir();
  if (!corpus.empty()) {
    const std::vector<uint8_t> fuzzed = ReadBytes(corpus + "/pillow/ossfuzz-5730089102868480.sgi");
    ReadError(ReadSgi, fuzzed);
  }
}

TEST(SgiReader, RegisteredForReadingAndFoundByItsSignature) {
  for (const char* name : {"a.sgi", "b.RGB", "c.rgba", "d.bw"}) {
    EXPECT_TRUE(CanReadImageFile(name)) << name;
    EXPECT_FALSE(CanWriteImageFile(name)) << name;
  }
  const std::vector<uint8_t> header = SgiHeader(0, 1, 1, 1, 1);
  const ImageFileType* type = DetectImageFileType(header.data(), header.size());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name, "SGI");
}

namespace {

// A GEM header of 8 words, or more with an "XIMG" colour table (RGB in thousandths).
std::vector<uint8_t> GemHeader(int planes, int width, int height, const std::vector<std::array<int, 3>>& ximg = {}) {
  std::vector<uint8_t> b(16);
  const int words = ximg.empty() ? 8 : 11 + 3 * static_cast<int>(ximg.size());
  for (int i = 0, v[8] = {1, words, planes, 2, 85, 85, width, height}; i < 8; ++i) PutBE16(b, 2 * i, v[i]);
  if (!ximg.empty()) {
    for (char c : std::string("XIMG")) b.push_back(static_cast<uint8_t>(c));
    b.push_back(0), b.push_back(0);
    for (const auto& rgb : ximg)
      for (int v : rgb) b.push_back(static_cast<uint8_t>(v >> 8)), b.push_back(static_cast<uint8_t>(v));
  }
  return b;
}

void Append(std::vector<uint8_t>& b, std::initializer_list<int> bytes) {
  for (int v : bytes) b.push_back(static_cast<uint8_t>(v));
}

// A 4-plane picture of 16 x 5 that uses every kind of run: a repeated line whose planes are a
// pattern run, a solid run of ones, a bit string and a solid run of zeros; then lines of bit
// strings giving every colour, the last plane of the last line a pattern run.
std::vector<uint8_t> GemFourPlanes() {
  std::vector<uint8_t> b = GemHeader(4, 16, 5);
  Append(b, {0, 0, 0xFF, 2});     // the next line twice
  Append(b, {0, 1, 0xA5, 0x0F});  // plane 0: the pattern once
  Append(b, {0x82});              // plane 1: two bytes of ones
  Append(b, {0x80, 2, 0x3C, 0xC3});
  Append(b, {0x02});  // plane 3: two bytes of zeros
  for (int line = 0; line < 3; ++line)
    for (int plane = 0; plane < 4; ++plane) {
      // Pixel x has colour x (every colour once), shifted by the line.
      int bits = 0;
      for (int x = 0; x < 16; ++x)
        if ((((x + line) & 15) >> plane) & 1) bits |= 0x8000 >> x;
      if (line == 2 && plane == 3)
        Append(b, {0, 1, bits >> 8, bits & 0xFF});
      else
        Append(b, {0x80, 2, bits >> 8, bits & 0xFF});
    }
  return b;
}

}  // namespace

TEST(GemReader, OnePlaneFilesEqualTheirBitmaps) {
  REQUIRE_PROGRAM("pbmtogem");
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  // Widths off a byte and a picture with long runs, repeated lines and patterns.
  for (const char* picture : {"rose: -resize 37x23!", "-size 300x40 pattern:checkerboard", "logo: -resize 203x91!"}) {
    SCOPED_TRACE(picture);
    const std::string pbm = dir.File("a.pbm"), img = dir.File("a.img");
    ASSERT_EQ(RunCommand(std::string("convert ") + picture + " -monochrome '" + pbm + "'"), 0);
    ASSERT_EQ(RunCommand("pbmtogem '" + pbm + "' > '" + img + "' 2>/dev/null"), 0);
    const RasterImage ours = ReadImageFile(img);
    const RasterImage expected = ReadImageFile(pbm);
    ASSERT_EQ(ours.Width(), expected.Width());
    ASSERT_EQ(ours.Height(), expected.Height());
    EXPECT_EQ(ours.First().pixels, expected.First().pixels);
    EXPECT_EQ(ours.bitsPerPixel, 1);
  }
}

TEST(GemReader, FourPlanesReadAsGemtopnmReadsThem) {
  REQUIRE_PROGRAM("gemtopnm");
  TempDir dir;
  const std::string img = dir.File("c.img"), ppm = dir.File("c.ppm");
  WriteBytes(img, GemFourPlanes());
  ASSERT_EQ(RunCommand("gemtopnm '" + img + "' > '" + ppm + "'"), 0);
  const RasterImage ours = ReadImageFile(img);
  ASSERT_FALSE(ours.damage.Damaged()) << ours.damage.Describe();
  EXPECT_EQ(ours.First().pixels, ReadImageFile(ppm).First().pixels);
  EXPECT_EQ(ours.First().At(0, 4), 0xFF00FF00u);  // colour 2 (green) begins the last line
}

TEST(GemReader, ColourTablesGiveTheirColours) {
  // Eight planes whose table gives index i the red i * 4 thousandths; two lines of 8 pixels,
  // line y of indices y * 8 + x.
  std::vector<std::array<int, 3>> table;
  for (int i = 0; i < 256; ++i) table.push_back({i * 4 % 1001, 1000, 0});
  std::vector<uint8_t> b = GemHeader(8, 8, 2, table);
  for (int y = 0; y < 2; ++y)
    for (int plane = 0; plane < 8; ++plane) {
      int bits = 0;
      for (int x = 0; x < 8; ++x)
        if (((y * 8 + x) >> plane) & 1) bits |= 0x80 >> x;
      Append(b, {0x80, 1, bits});
    }
  const RasterImage image = ReadGem(b.data(), b.size());
  EXPECT_EQ(image.bitsPerPixel, 8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      const int red = ((y * 8 + x) * 4 * 255 + 500) / 1000;
      EXPECT_EQ(image.First().At(x, y), 0xFF00FF00u | (TColor32(red) << 16)) << x << "," << y;
    }
}

TEST(GemReader, OtherFilesAndDamageAreRefusedOrSaid) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<Case> cases;
  cases.push_back({"a disk image", std::vector<uint8_t>(4096, 0xE5), "not a GEM bit image"});
  cases.push_back({"short", std::vector<uint8_t>(10, 0), "header is cut short"});
  {
    auto b = GemHeader(6, 8, 1);
    Append(b, {0x81, 0x81, 0x81, 0x81, 0x81, 0x81});
    cases.push_back({"six planes without a table", b, "6 planes without a colour table"});
  }
  {
    auto b = GemHeader(2, 8, 1, {{0, 0, 0}, {1000, 0, 0}});  // four colours needed
    cases.push_back({"table short", b, "colour table is cut short"});
  }
  {
    auto b = GemFourPlanes();
    b.resize(b.size() - 3);
    cases.push_back({"cut in the last line", b, "the file is cut short (4 of 5 rows read)"});
  }
  {
    auto b = GemFourPlanes();
    b.resize(18);
    cases.push_back({"cut in the first line", b, "(0 of 5 rows read)"});
  }
  {
    auto b = GemHeader(1, 8000, 6000);  // 48 million pixels from a few bytes
    Append(b, {0x80, 1});
    cases.push_back({"huge picture, no data", b, "(0 of 6000 rows read)"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = ReadError(ReadGem, c.bytes);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}
