// The read-only picture types: Photoshop, Photo-CD, Dr. Halo and fax, against the readings of
// ImageMagick and PIL; hostile and damaged files end with EInvalidImage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/binary_file.h"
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

std::vector<uint8_t> MagickRgb(const std::string& path) {
  std::string raw;
  EXPECT_EQ(RunCommand("convert '" + path + "[0]' -depth 8 rgb:- 2>/dev/null", &raw), 0);
  return {raw.begin(), raw.end()};
}

std::vector<uint8_t> PilRgb(const std::string& path) {
  std::string raw;
  EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGB').tobytes())\" '" +
                           path + "'",
                       &raw),
            0);
  return {raw.begin(), raw.end()};
}

bool HavePil() { return RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0; }

// The largest difference of one sample.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

void ExpectRead(const RasterImage& image, int width, int height) {
  EXPECT_EQ(image.Width(), width);
  EXPECT_EQ(image.Height(), height);
  EXPECT_EQ(image.dpiX, 72);
  EXPECT_EQ(image.dpiY, 72);
}

// The bytes of the file, or the test ends.
std::vector<uint8_t> Made(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  EXPECT_FALSE(bytes.empty()) << path;
  return bytes;
}

// The bytes of the file `convert <arguments> <output><path>` writes.
std::vector<uint8_t> Converted(const std::string& arguments, const std::string& output, const std::string& path) {
  EXPECT_EQ(RunCommand("convert " + arguments + " " + output + "'" + path + "'"), 0);
  return Made(path);
}

// What a reader says of the bytes; empty when it reads them.
// What a reader says of a damaged file: the error of a refused one, or the damage of one whose
// rows read are kept.
std::string ReadError(RasterImage (*read)(const uint8_t*, size_t), const std::vector<uint8_t>& bytes) {
  try {
    const RasterImage image = read(bytes.data(), bytes.size());
    if (image.damage.Damaged()) {
      EXPECT_EQ(image.First().pixels.size(), size_t(image.Width()) * image.Height());
      return image.damage.Describe();
    }
  } catch (const EInvalidImage& e) {
    return e.what();
  }
  return {};
}

}  // namespace

TEST(PhotoshopReader, ImageMagickFilesReadAsImageMagickReadsThem) {
  REQUIRE_PROGRAM("convert");
  struct Case {
    const char* options;
    int tolerance;  // 16 bits: ImageMagick rounds where we take the high byte
    bool byPil;     // ImageMagick does not read back the indexed files it writes
  };
  const Case cases[] = {
      {"-depth 8 -compress none", 0, false},
      {"-depth 8 -compress RLE", 0, false},
      {"-depth 16 -compress none", 1, false},
      {"-depth 16 -compress RLE", 1, false},
      {"-colorspace gray -depth 8 -compress none", 0, false},
      {"-colorspace gray -depth 8 -compress RLE", 0, false},
      {"-colorspace gray -depth 16 -compress RLE", 1, false},
      {"-type palette -depth 8 -compress RLE", 0, true},
      {"-type palette -depth 8 -compress none", 0, true},
      {"-monochrome -compress none", 0, false},
      {"-monochrome -compress RLE", 0, false},
      {"-colorspace cmyk -depth 8 -compress none", 1, false},
      {"-colorspace cmyk -depth 8 -compress RLE", 1, false},
      {"-colorspace cmyk -depth 16 -compress RLE", 1, false},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = dir.File("p" + std::to_string(n++) + ".psd");
    std::vector<uint8_t> bytes = Converted(std::string("rose: ") + c.options, "", path);
    RasterImage ours = ReadPsd(bytes.data(), bytes.size());
    ExpectRead(ours, 70, 46);
    if (c.byPil && !HavePil()) continue;
    EXPECT_LE(MaxDifference(OurRgb(ours), c.byPil ? PilRgb(path) : MagickRgb(path)), c.tolerance);
  }
}

TEST(PhotoshopReader, CorpusFilesReadAsPilReadsThem) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (!HavePil()) GTEST_SKIP() << "no PIL";
  for (const char* name : {"hopper.psd", "hopper_merged.psd", "rgba.psd", "five_channels.psd"}) {
    SCOPED_TRACE(name);
    const std::string path = corpus + "/pillow/" + name;
    RasterImage ours = ReadImageFile(path);
    EXPECT_EQ(MaxDifference(OurRgb(ours), PilRgb(path)), 0);
  }
}

// A negative layer count makes the first extra channel the merged picture's alpha: the clear
// pixels ImageMagick finds (Pillow agrees on the two it opens). Files with a positive count keep
// their extra channels out of the picture.
TEST(PhotoshopReader, MergedTransparencyOfCorpusFiles) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::pair<const char*, size_t> cases[] = {{"rgba.psd", 8704},
                                                  {"negative_layer_count.psd", 10000},
                                                  {"negative_top_left_layer.psd", 7500},
                                                  {"five_channels.psd", 0},
                                                  {"hopper.psd", 0}};
  for (const auto& [name, clear] : cases) {
    SCOPED_TRACE(name);
    const RasterImage ours = ReadImageFile(corpus + "/pillow/" + name);
    const std::vector<TColor32>& pixels = ours.First().pixels;
    EXPECT_EQ(size_t(std::count_if(pixels.begin(), pixels.end(), [](TColor32 c) { return AlphaOf(c) == 0; })), clear);
    EXPECT_EQ(ours.bitsPerPixel, clear > 0 ? 32 : 24);
  }
}

TEST(PhotoshopReader, HostileFilesEndCleanly) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  for (const char* name : {"psd-oob-write.psd", "psd-oob-write-overflow.psd", "psd-oob-write-x.psd",
                           "psd-oob-write-y.psd", "negative_layer_count.psd"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = ReadBytes(corpus + "/pillow/" + name);
    try {
      RasterImage image = ReadPsd(bytes.data(), bytes.size());
      EXPECT_EQ(image.First().pixels.size(), size_t(image.Width()) * image.Height());
    } catch (const EInvalidImage&) {
    }
  }
}

TEST(PhotoshopReader, CutFilesSayHowManyRowsWereRead) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  std::vector<uint8_t> bytes = Converted("rose: -compress RLE", "", dir.File("cut.psd"));
  bytes.resize(bytes.size() - 600);
  const std::string error = ReadError(ReadPsd, bytes);
  EXPECT_NE(error.find(" of 46 rows read)"), std::string::npos) << error;
}

TEST(PhotoshopReader, RegisteredForReadingOnlyAndFoundByItsSignature) {
  for (const char* name : {"a.psd", "b.PDD"}) {
    EXPECT_TRUE(CanReadImageFile(name)) << name;
    EXPECT_FALSE(CanWriteImageFile(name)) << name;
  }
  std::vector<uint8_t> header = {'8', 'B', 'P', 'S', 0, 1};
  header.resize(40);
  const ImageFileType* type = DetectImageFileType(header.data(), header.size());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name, "PSD");
}

namespace {

// A Dr. Halo picture of 7 x 3 whose lines use both kinds of run, indices up to 200.
std::vector<uint8_t> HaloPicture() {
  std::vector<uint8_t> cut = {7, 0, 3, 0, 0, 0};
  const std::vector<std::vector<uint8_t>> lines = {
      {0x83, 10, 0x04, 1, 2, 3, 200, 0},  // 10 10 10 1 2 3 200
      {0x87, 5, 0},                       // 5 x 7
      {0x02, 0, 255, 0x85, 128, 0},       // 0 255 128 128 128 128 128
  };
  for (const auto& line : lines) {
    cut.push_back(static_cast<uint8_t>(line.size()));
    cut.push_back(0);
    cut.insert(cut.end(), line.begin(), line.end());
  }
  return cut;
}

// Its palette: index i is (i, 255 - i, i / 2) in 6 bits per sample, as the boards stored them.
std::vector<uint8_t> HaloPalette() {
  std::vector<uint8_t> pal(40);
  pal[0] = 'A';
  pal[1] = 'H';
  pal[6] = 0x0A;  // palette file
  auto put16 = [&](size_t at, int v) {
    pal[at] = static_cast<uint8_t>(v);
    pal[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(12, 255);
  put16(14, 63);
  put16(16, 63);
  put16(18, 63);
  std::copy_n("Dr. Halo", 8, pal.begin() + 20);
  for (int i = 0; i < 256; ++i) {
    if (pal.size() % 512 > 512 - 6) pal.resize((pal.size() / 512 + 1) * 512);
    for (int v : {i >> 2, (255 - i) >> 2, i >> 3}) {
      pal.push_back(static_cast<uint8_t>(v));
      pal.push_back(0);
    }
  }
  return pal;
}

}  // namespace

TEST(HaloReader, GreyWithoutPaletteAndColoursWithIt) {
  TempDir dir;
  const std::string path = dir.File("Pict.cut");
  WriteBytes(path, HaloPicture());
  const uint8_t expected[3][7] = {{10, 10, 10, 1, 2, 3, 200}, {5, 5, 5, 5, 5, 5, 5}, {0, 255, 128, 128, 128, 128, 128}};
  RasterImage grey = ReadImageFile(path);
  ExpectRead(grey, 7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(grey.First().At(x, y), MakeColor32(expected[y][x], expected[y][x], expected[y][x]));

  // The palette's name differs in case from the picture's.
  WriteBytes(dir.File("PICT.PAL"), HaloPalette());
  RasterImage colour = ReadImageFile(path);
  auto scaled = [](int v) { return static_cast<uint8_t>((v * 255 + 31) / 63); };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      const int i = expected[y][x];
      EXPECT_EQ(colour.First().At(x, y), MakeColor32(scaled(i >> 2), scaled((255 - i) >> 2), scaled(i >> 3)))
          << x << "," << y;
    }
}

TEST(HaloReader, AgreesWithImageMagick) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  const std::string path = dir.File("pict.cut");
  WriteBytes(path, HaloPicture());
  EXPECT_EQ(MaxDifference(OurRgb(ReadImageFile(path)), MagickRgb(path)), 0);
  WriteBytes(dir.File("pict.pal"), HaloPalette());
  EXPECT_LE(MaxDifference(OurRgb(ReadImageFile(path)), MagickRgb(path)), 1);
}

TEST(HaloReader, CutLinesAreReported) {
  std::vector<uint8_t> cut = HaloPicture();
  cut.resize(cut.size() - 4);
  const std::string error = ReadError(ReadCut, cut);
  EXPECT_NE(error.find("(2 of 3 rows read)"), std::string::npos) << error;
  // A tall, small picture in a few bytes keeps its one line and says so; a big one is refused
  // before its pixels are made.
  std::vector<uint8_t> tall = {1, 0, 0xFF, 0x7F, 0, 0, 0, 0};
  EXPECT_NE(ReadError(ReadCut, tall).find("(1 of 32767 rows read)"), std::string::npos);
  std::vector<uint8_t> big = {0x00, 0x10, 0xFF, 0x7F, 0, 0, 0, 0};  // 4096 x 32767
  EXPECT_THROW(ReadCut(big.data(), big.size()), EInvalidImage);
  std::vector<uint8_t> wide = {0x60, 0xEA, 100, 0, 0, 0};  // 60000 x 100 of empty lines
  wide.resize(wide.size() + 200);
  EXPECT_THROW(ReadCut(wide.data(), wide.size()), EInvalidImage);
  // The same lines for a narrow picture are read: an empty line is all index 0.
  wide[0] = 10;
  wide[1] = 0;
  EXPECT_EQ(ReadCut(wide.data(), wide.size()).First().At(9, 99), MakeColor32(0, 0, 0));
}

TEST(PhotoCdReader, BasePictureAgreesWithPil) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  if (!HavePil()) GTEST_SKIP() << "no PIL";
  const std::string path = corpus + "/pillow/hopper.pcd";
  RasterImage ours = ReadImageFile(path);
  ExpectRead(ours, 768, 512);
  // PIL works with rounded conversion tables.
  EXPECT_LE(MaxDifference(OurRgb(ours), PilRgb(path)), 3);
}

TEST(PhotoCdReader, OrientationTurnsThePicture) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::vector<uint8_t> bytes = ReadBytes(corpus + "/pillow/hopper.pcd");
  const RasterImage upright = ReadPcd(bytes.data(), bytes.size());
  const ImageFrame& u = upright.First();
  for (int orientation : {1, 3}) {
    SCOPED_TRACE(orientation);
    bytes[2048 + 1538] = static_cast<uint8_t>((bytes[2048 + 1538] & ~3) | orientation);
    const RasterImage turned = ReadPcd(bytes.data(), bytes.size());
    ASSERT_EQ(turned.Width(), 512);
    ASSERT_EQ(turned.Height(), 768);
    const ImageFrame& t = turned.First();
    // 1: the top right corner comes to the top left; 3: the bottom left.
    EXPECT_EQ(t.At(0, 0), orientation == 1 ? u.At(767, 0) : u.At(0, 511));
    EXPECT_EQ(t.At(100, 7), orientation == 1 ? u.At(767 - 7, 100) : u.At(7, 511 - 100));
  }
}

TEST(PhotoCdReader, ShortAndForeignFilesAreRefused) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::vector<uint8_t> bytes = ReadBytes(corpus + "/pillow/hopper.pcd");
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 96 * 2048 + 3 * 768 * 10 + 5);
  const std::string error = ReadError(ReadPcd, cut);
  EXPECT_NE(error.find("(20 of 512 rows read)"), std::string::npos) << error;
  bytes[2048] = 'X';
  EXPECT_THROW(ReadPcd(bytes.data(), bytes.size()), EInvalidImage);
  EXPECT_THROW(ReadPcd(bytes.data(), 100), EInvalidImage);
}

namespace {

// The top left width x height of what ImageMagick reads (it gives raw faxes a page of its own
// size).
std::vector<uint8_t> MagickRgbCrop(const std::string& path, int width, int height) {
  std::string raw;
  EXPECT_EQ(RunCommand("convert '" + path + "' -crop " + std::to_string(width) + "x" + std::to_string(height) +
                           "+0+0 -depth 8 rgb:- 2>/dev/null",
                       &raw),
            0);
  return {raw.begin(), raw.end()};
}

}  // namespace

TEST(FaxReader, RawGroup3AndTiffFaxesAgreeWithImageMagick) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  struct Case {
    const char* make;  // convert arguments before the output
    const char* output;
    int width, height;
  };
  const Case cases[] = {
      {"rose: -monochrome", "fax:", 1728, 46},  // narrower lines are padded to the fax width
      {"-size 2000x30 xc:white -fill black -draw 'rectangle 100,5 1990,20'", "fax:", 2000, 30},
      {"rose: -monochrome -compress Fax", "tiff:", 70, 46},
      {"rose: -monochrome -compress Group4", "tiff:", 70, 46},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make);
    const std::string path = dir.File("f" + std::to_string(n++) + ".fax");
    Converted(c.make, c.output, path);
    RasterImage ours = ReadImageFile(path);
    ExpectRead(ours, c.width, c.height);
    const std::string magickName = std::string(c.output) + path;
    EXPECT_EQ(MaxDifference(OurRgb(ours), MagickRgbCrop(magickName, c.width, c.height)), 0);
  }
}

namespace {

// The coded lines of a one-strip TIFF, as a fax modem would pass them on.
std::vector<uint8_t> StripOf(const std::string& tiffPath) {
  std::string raw;
  EXPECT_EQ(
      RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                 "d = open(sys.argv[1], 'rb').read(); "
                 "sys.stdout.buffer.write(b''.join(d[o:o + n] for o, n in zip(im.tag_v2[273], im.tag_v2[279])))\" '" +
                     tiffPath + "'",
                 &raw),
      0);
  return {raw.begin(), raw.end()};
}

// A Group 3 page's end mark: six end-of-line codes, each with its tag bit in two-dimensional
// coding, from the next byte on.
void AppendEndOfPage(std::vector<uint8_t>& bytes, bool tagBit) {
  std::vector<bool> bits;
  for (int i = 0; i < 6; ++i) {
    bits.insert(bits.end(), 11, false);
    bits.push_back(true);
    if (tagBit) bits.push_back(true);
  }
  for (size_t i = 0; i < bits.size(); i += 8) {
    uint8_t byte = 0;
    for (size_t j = 0; j < 8; ++j) byte = uint8_t(byte << 1 | (i + j < bits.size() && bits[i + j] ? 1 : 0));
    bytes.push_back(byte);
  }
}

}  // namespace

TEST(FaxReader, TwoDimensionalAndGroup4StreamsAgreeWithFax2tiff) {
  REQUIRE_PROGRAM("convert");
  REQUIRE_PROGRAM("tiffcp");
  REQUIRE_PROGRAM("fax2tiff");
  if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
  TempDir dir;
  struct Case {
    const char* make;   // convert arguments of the picture
    const char* codec;  // tiffcp's coding of the lines
    int width, height;  // of the page read
    const char* fax2tiff;
  };
  const Case cases[] = {
      // Narrower lines are padded to the fax width.
      {"rose: -resize 300x", "g3:2d", 1728, 197, "-2"},
      {"-size 2000x30 xc:white -fill black -draw 'rectangle 100,5 1990,20' -draw 'circle 600,15 610,25'", "g3:2d", 2000,
       30, "-2"},
      {"-size 1728x40 xc:white -fill black -draw 'rectangle 100,5 1000,20' -draw 'circle 1500,20 1510,30'", "g4", 1728,
       40, "-4"},
      {"rose: -resize 2048x20! -threshold 50%", "g4", 2048, 20, "-4"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.make) + " " + c.codec);
    const std::string name = dir.File("p" + std::to_string(n++));
    Converted(std::string(c.make) + " -monochrome -compress Group4", "tiff:", name + ".tif");
    ASSERT_EQ(RunCommand("tiffcp -c " + std::string(c.codec) + " -r 100000 '" + name + ".tif' '" + name + "-" +
                         c.codec + ".tif'"),
              0);
    std::vector<uint8_t> stream = StripOf(name + "-" + c.codec + ".tif");
    ASSERT_FALSE(stream.empty());
    if (std::string(c.codec) != "g4") AppendEndOfPage(stream, true);
    WriteBytes(name + ".fax", stream);

    const RasterImage ours = ReadImageFile(name + ".fax");
    ExpectRead(ours, c.width, c.height);
    EXPECT_FALSE(ours.damage.Damaged()) << ours.damage.Describe();
    EXPECT_EQ(ours.options.tiffCompression,
              std::string(c.codec) == "g4" ? TiffCompression::Group4 : TiffCompression::Group3_2D);
    ASSERT_EQ(RunCommand("fax2tiff -M " + std::string(c.fax2tiff) + " -X " + std::to_string(c.width) + " -o '" + name +
                         "-ref.tif' '" + name + ".fax' 2>/dev/null"),
              0);
    std::vector<uint8_t> theirs = PilRgb(name + "-ref.tif");
    ASSERT_GE(theirs.size(), size_t(c.width) * c.height * 3);
    theirs.resize(size_t(c.width) * c.height * 3);  // its page may go on with the end mark's empty lines
    EXPECT_EQ(MaxDifference(OurRgb(ours), theirs), 0);
    // The picture is not blank: the coding was followed, not skipped.
    EXPECT_NE(std::count(ours.First().pixels.begin(), ours.First().pixels.end(), 0xFF000000u), 0);
  }

  // Cut inside a line: the rows before it are kept and the cut is told. Without end-of-line codes or
  // at no fax width, nothing is read.
  std::vector<uint8_t> g4 = StripOf(dir.File("p2-g4.tif"));
  ASSERT_GT(g4.size(), 20u);
  g4.resize(g4.size() / 2);
  const RasterImage cut = ReadFax(g4.data(), g4.size());
  EXPECT_TRUE(cut.damage.Damaged());
  EXPECT_GT(cut.Height(), 1);
  EXPECT_LT(cut.Height(), 40);
  const std::vector<uint8_t> narrow = StripOf(dir.File("p0-g3:2d.tif"));
  std::vector<uint8_t> notFax = narrow;
  for (size_t i = 0; i < notFax.size(); ++i) notFax[i] = uint8_t(i * 37 + 11) | 0x11;  // no long zero runs
  EXPECT_THROW(ReadFax(notFax.data(), notFax.size()), EInvalidImage);
}

// Fax modems often pass a Group 3 page on without its end-of-page mark and without an
// end-of-line code after the last line. Every line reaches the page width, so the page is whole:
// all its rows, the last one too, as fax2tiff reads them, and no word of damage.
TEST(FaxReader, Group3PagesWithoutTheirEndMarkAreWhole) {
  REQUIRE_PROGRAM("convert");
  REQUIRE_PROGRAM("tiffcp");
  REQUIRE_PROGRAM("fax2tiff");
  if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
  TempDir dir;
  // Black reaches the last row, so a row lost at the end shows.
  Converted(
      "-size 1728x300 xc:white -fill black -draw 'rectangle 100,5 1000,299' -draw 'circle 1500,150 1510,290' "
      "-monochrome -compress Group4",
      "tiff:", dir.File("page.tif"));
  for (const char* codec : {"g3:1d", "g3:2d"}) {
    SCOPED_TRACE(codec);
    const std::string name = dir.File(std::string("page-") + (codec[3] == '1' ? "1d" : "2d"));
    ASSERT_EQ(
        RunCommand("tiffcp -c " + std::string(codec) + " -r 100000 '" + dir.File("page.tif") + "' '" + name + ".tif'"),
        0);
    const std::vector<uint8_t> stream = StripOf(name + ".tif");
    ASSERT_FALSE(stream.empty());
    WriteBytes(name + ".fax", stream);

    const RasterImage ours = ReadImageFile(name + ".fax");
    ExpectRead(ours, 1728, 300);
    EXPECT_FALSE(ours.damage.Damaged()) << ours.damage.Describe();
    ASSERT_EQ(RunCommand("fax2tiff -M " + std::string(codec[3] == '1' ? "-1" : "-2") + " -X 1728 -o '" + name +
                         "-ref.tif' '" + name + ".fax' 2>/dev/null"),
              0);
    const std::vector<uint8_t> theirs = PilRgb(name + "-ref.tif");
    ASSERT_EQ(theirs.size(), size_t(1728) * 300 * 3);
    EXPECT_EQ(MaxDifference(OurRgb(ours), theirs), 0);
    EXPECT_EQ(ours.First().At(100, 299), 0xFF000000u);
  }
}

// A page cut inside a line leaves code that can read as a line of any length: the page keeps
// the width its whole lines have, and a last line that codes more than they do is told as cut.
TEST(FaxReader, APageCutInsideALineKeepsItsWidth) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  const std::vector<uint8_t> whole = Converted(
      "-size 1728x84 xc:white -fill black -draw 'rectangle 100,5 1600,80' -draw 'circle 900,40 960,70' -monochrome",
      "fax:", dir.File("page.fax"));
  ASSERT_GT(whole.size(), 400u);
  int cutsTold = 0, wider = 0;
  for (size_t size = 60; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    try {
      const RasterImage cut = ReadFax(whole.data(), size);
      if (cut.Width() != 1728) ++wider;
      EXPECT_LE(cut.Height(), 85);
      if (cut.damage.Damaged()) ++cutsTold;
    } catch (const EInvalidImage& e) {
      EXPECT_NE(std::string(e.what()).find("rows read)"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(wider, 0);
  EXPECT_GT(cutsTold, 0);
}

// A page wider than the fax width (1800 pixels, ImageMagick's fax: writer) cut at every byte:
// each reading keeps the width of its whole lines or says the file was cut. Read as a
// two-dimensional stream, a one-dimensional page cut inside its last line gave 1729-pixel lines.
TEST(FaxReader, AWidePageCutAnywhereKeepsItsWidthOrIsToldCut) {
  const std::vector<uint8_t> whole = ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_g3/wide.fax");
  ASSERT_EQ(ReadFax(whole.data(), whole.size()).Width(), 1800);
  int cutsTold = 0;
  for (size_t size = 9; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    try {
      const RasterImage cut = ReadFax(whole.data(), size);
      EXPECT_EQ(cut.Width(), 1800);
      if (cut.damage.Damaged()) ++cutsTold;
    } catch (const EInvalidImage& e) {
      EXPECT_NE(std::string(e.what()).find("rows read)"), std::string::npos) << e.what();
    }
  }
  EXPECT_GE(cutsTold, 3);
}

// A page cut inside its first line has no whole line to take its width from: what is left of
// the line codes any number of pixels (1740 of a 1728 page, 1795 of an 1800 one), so the file is
// told as cut, not read at that width. The seeds themselves read whole.
TEST(FaxReader, APageCutInsideItsFirstLineIsToldCut) {
  const struct {
    const char* seed;
    int width;
    size_t firstCut, lastCut;  // the cuts that leave the first end-of-line code and part of the line
  } cases[] = {
      {"wide.fax", 1800, 3, 4},
      {"cut_at_a_line.g3", 1728, 2, 5},
      {"two_dimensional.fax", 1728, 2, 5},
      {"rose.fax", 1728, 2, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::vector<uint8_t> whole =
        ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_g3/" + c.seed);
    EXPECT_EQ(ReadFax(whole.data(), whole.size()).Width(), c.width);
    for (size_t size = c.firstCut; size <= c.lastCut; ++size) {
      SCOPED_TRACE(size);
      try {
        const RasterImage image = ReadFax(whole.data(), size);
        ADD_FAILURE() << "read at " << image.Width() << " x " << image.Height();
      } catch (const EInvalidImage& e) {
        EXPECT_NE(std::string(e.what()).find("the file is cut short in its first line"), std::string::npos)
            << e.what();
      }
    }
  }
}

TEST(FaxReader, DamagedStreamsAreReportedAndWritingGivesTiff) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  std::vector<uint8_t> bytes = Converted("rose: -monochrome", "fax:", dir.File("rose.fax"));
  // Garbage in the middle of the lines.
  for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 8; ++i) bytes[i] = 0xFF;
  try {
    RasterImage image = ReadFax(bytes.data(), bytes.size());
    EXPECT_EQ(image.First().pixels.size(), size_t(image.Width()) * image.Height());
  } catch (const EInvalidImage& e) {
    EXPECT_NE(std::string(e.what()).find("rows read)"), std::string::npos) << e.what();
  }
  const std::vector<uint8_t> none(100, 0xFF);
  EXPECT_THROW(ReadFax(none.data(), none.size()), EInvalidImage);

  RasterImage picture(ImageFrame(16, 4, 0xFFFFFFFFu), 1);
  const std::vector<uint8_t> written = EncodeImage(picture, "out.fax");
  ASSERT_GE(written.size(), 4u);
  EXPECT_TRUE(written[0] == 'I' || written[0] == 'M');
  EXPECT_EQ(DetectImageFileType(written.data(), written.size())->name, "TIFF");
}

TEST(ExtraReaders, ExtensionsAndSignatures) {
  for (const char* name : {"a.pcd", "a.CUT", "a.fax"}) EXPECT_TRUE(CanReadImageFile(name)) << name;
  for (const char* name : {"a.pcd", "a.cut"}) EXPECT_FALSE(CanWriteImageFile(name)) << name;
  EXPECT_TRUE(CanWriteImageFile("a.fax"));
  // A file whose extension no type takes is read as its signature says.
  RasterImage picture(ImageFrame(3, 2, 0xFF102030u), 24);
  const std::vector<uint8_t> png = EncodeImage(picture, ".png");
  EXPECT_EQ(DecodeImage(png.data(), png.size(), "picture.unknown").First().At(2, 1), 0xFF102030u);
  EXPECT_EQ(DetectImageFileType(png.data(), png.size())->name, "PNG");
  // No signature, no type: a Dr. Halo picture is known by its name alone.
  const std::vector<uint8_t> cut = {1, 0, 1, 0, 0, 0, 3, 0, 0x81, 9, 0};
  EXPECT_EQ(DetectImageFileType(cut.data(), cut.size()), nullptr);
  EXPECT_THROW(DecodeImage(cut.data(), cut.size(), "x.unknown"), EInvalidImage);
}
