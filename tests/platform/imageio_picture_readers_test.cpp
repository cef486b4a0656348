// The picture types read by our own decoders (Silicon Graphics, GEM bit images), against the
// readings of PIL, ImageMagick and netpbm; hostile and cut files end with EInvalidImage or say
// how many rows they gave.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/byte_order.h"
#include "platform/folders.h"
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
  {
    // Every row of a 2048 x 2048 picture names the same run of 2048 samples: a file of 32 KiB
    // whose runs can give 4 KiB of samples, however many rows repeat them.
    auto b = SgiHeader(1, 1, 2048, 2048, 1);
    const uint32_t tables = 512 + 8 * 2048;
    b.resize(tables);
    for (size_t r = 0; r < 2048; ++r) {
      PutBE32(b, 512 + 4 * r, tables);
      PutBE32(b, 512 + 4 * 2048 + 4 * r, 34);
    }
    for (int k = 0; k < 17; ++k) b.insert(b.end(), {uint8_t(k < 16 ? 127 : 16), 90});
    cases.push_back({"rows naming one run", b, "insufficient image data"});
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

namespace {

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / static_cast<double>(a.size());
}

// A picture of coloured blocks: what PostScript and our writer can both give exactly.
ImageFrame Blocks(int width, int height) {
  ImageFrame frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      frame.At(x, y) = 0xFF000000u | (TColor32(x * 255 / width) << 16) | (TColor32(y * 255 / height) << 8) |
                       ((x / 4 + y / 4) % 2 ? 0xC0u : 0x10u);
  return frame;
}

// A little EPS program whose box lies off the origin: a red page with a blue square.
const char* kOffOriginEps =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 200 140 230\n%%EndComments\n"
    "1 0 0 setrgbcolor 100 200 40 30 rectfill 0 0 1 setrgbcolor 110 210 10 10 rectfill showpage\n%%EOF\n";

// The same PostScript behind a DOS EPS header (no preview).
std::vector<uint8_t> DosEps(const std::string& ps) {
  std::vector<uint8_t> b = {0xC5, 0xD0, 0xD3, 0xC6};
  AppendLE32(b, 30);
  AppendLE32(b, static_cast<uint32_t>(ps.size()));
  b.resize(28, 0);
  b.push_back(0xFF), b.push_back(0xFF);  // no checksum
  b.insert(b.end(), ps.begin(), ps.end());
  return b;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

}  // namespace

TEST(EpsReader, FilesOfPilAndOfTheTestReadAsPilReadsThem) {
  REQUIRE_PROGRAM("gs");
  TempDir dir;
  const std::string pilEps = dir.File("pil.eps");
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "Image.radial_gradient('L').resize((90, 60)).convert('RGB').save(sys.argv[1])\" '" +
                       pilEps + "'"),
            0);
  WriteText(dir.File("off.eps"), kOffOriginEps);
  WriteBytes(dir.File("dos.eps"), DosEps(kOffOriginEps));
  struct Case {
    const char* name;
    int width, height;
  };
  for (const Case& c : {Case{"pil.eps", 90, 60}, Case{"off.eps", 40, 30}, Case{"dos.eps", 40, 30}}) {
    SCOPED_TRACE(c.name);
    const RasterImage ours = ReadImageFile(dir.File(c.name));
    EXPECT_EQ(ours.Width(), c.width);
    EXPECT_EQ(ours.Height(), c.height);
    EXPECT_LT(MeanDifference(OurRgb(ours), PilPixels(dir.File(c.name))), 2.0);
  }
  // The blue square lies 10 points in from the box's left and bottom.
  const RasterImage off = ReadImageFile(dir.File("dos.eps"));
  EXPECT_EQ(off.First().At(15, 14), 0xFF0000FFu);
  EXPECT_EQ(off.First().At(5, 14), 0xFFFF0000u);
}

// PostScript pictures whose first line names no EPSF version, which Ghostscript runs as a
// document: drawn on a page of their bounding box as python3-pil draws them, whether or not
// they end with showpage (python3-pil's own test file ends without one).
TEST(EpsReader, PicturesWithoutEpsfVersionOrShowpageAreDrawnOnTheirBox) {
  REQUIRE_PROGRAM("gs");
  TempDir dir;
  std::string plain = kOffOriginEps;
  plain.replace(0, plain.find('\n'), "%!PS-Adobe-2.0");
  std::string bare = plain;
  bare.erase(bare.find(" showpage"), 9);
  WriteText(dir.File("plain.eps"), plain);
  WriteText(dir.File("bare.eps"), bare);
  struct Case {
    std::string path;
    int width, height;
  };
  std::vector<Case> cases = {{dir.File("plain.eps"), 40, 30}, {dir.File("bare.eps"), 40, 30}};
  const std::string corpus = CorpusDir();
  if (!corpus.empty()) cases.push_back({corpus + "/pillow/eps/reqd_showpage.eps", 553, 475});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RasterImage ours = ReadImageFile(c.path);
    EXPECT_EQ(ours.Width(), c.width);
    EXPECT_EQ(ours.Height(), c.height);
    EXPECT_LT(MeanDifference(OurRgb(ours), PilPixels(c.path)), 1.0);
  }
  // The box's corner is the page's: the blue square lies 10 points in from its left and bottom.
  for (const char* name : {"plain.eps", "bare.eps"}) {
    const RasterImage image = ReadImageFile(dir.File(name));
    EXPECT_EQ(image.First().At(15, 14), 0xFF0000FFu) << name;
    EXPECT_EQ(image.First().At(5, 14), 0xFFFF0000u) << name;
  }
}

TEST(EpsWriter, GhostscriptAndPilDrawOurPixels) {
  REQUIRE_PROGRAM("gs");
  TempDir dir;
  struct Case {
    const char* what;
    RasterImage image;
    int boxWidth, boxHeight;
  };
  RasterImage colour(Blocks(37, 21), 24);
  RasterImage grey(ImageFrame(16, 9, 0xFF808080u), 24);
  grey.First().At(3, 4) = 0xFF202020u;
  RasterImage fine(Blocks(40, 20), 24);
  fine.dpiX = fine.dpiY = 144;  // a box of half the pixels
  RasterImage indexed(Blocks(24, 24), 4);
  for (const Case& c : {Case{"colour", colour, 37, 21}, Case{"grey", grey, 16, 9}, Case{"144 dpi", fine, 20, 10},
                        Case{"16 colours", indexed, 24, 24}}) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("w.eps");
    WriteImageFile(path, c.image);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
    EXPECT_NE(text.find("%%BoundingBox: 0 0 " + std::to_string(c.boxWidth) + " " + std::to_string(c.boxHeight) + "\n"),
              std::string::npos);
    EXPECT_NE(text.find(std::string(c.what) == "grey" ? "} image\n" : "} false 3 colorimage\n"), std::string::npos);
    EXPECT_NE(text.find("showpage"), std::string::npos);
    if (c.image.dpiX != 0) continue;  // Ghostscript draws it at 72 dpi: half the pixels
    // What the depth left of the picture: at most 16 colours for 4 bits.
    std::vector<TColor32> expected = c.image.First().pixels;
    if (c.image.bitsPerPixel == 4) {
      const IndexedPixels reduced = IndexFrame(c.image, c.image.First(), 4);
      for (size_t i = 0; i < expected.size(); ++i) expected[i] = reduced.palette.Color32(reduced.indices[i]);
    }
    const RasterImage drawn = ReadImageFile(path);
    EXPECT_EQ(drawn.First().pixels, expected);
    RasterImage expectedImage(ImageFrame(c.image.Width(), c.image.Height()));
    expectedImage.First().pixels = expected;
    EXPECT_LT(MeanDifference(OurRgb(expectedImage), PilPixels(path)), 1.0);
  }
}

TEST(EpsReader, HostileProgramsAndFilesAreStopped) {
  REQUIRE_PROGRAM("gs");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
    double seconds = 60;  // Ghostscript's start alone can take seconds on a busy machine
  };
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::vector<Case> cases = {
      // The one case about the limit: a program that never ends, against a short one.
      {"endless loop", bytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n{} loop\n"),
       "did not finish the PostScript picture within 1 seconds and was stopped", 1},
      {"huge page", bytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 70000 10\nshowpage\n"), "too large"},
      {"page over 256 MiB", bytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 9000 9000\nshowpage\n"), "too large"},
      {"a page beyond any integer", bytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1e308 1e308\nshowpage\n"),
       "its page of 1e+308 x 1e+308 points is too large"},
      {"not PostScript", bytes("GIF89a......"), "not an Encapsulated PostScript file"},
      {"a failing program", bytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnosuchoperator\n"),
       "Ghostscript could not draw"},
      {"safe mode", bytes("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n(/etc/passwd) (r) file pop showpage\n"),
       "Ghostscript could not draw"},
  };
  std::vector<uint8_t> dos = DosEps(kOffOriginEps);
  dos[8] = 0xFF;  // its PostScript section runs past the end
  cases.push_back({"DOS header outside the file", dos, "outside the file"});
  const std::vector<std::string> before = FilesIn(UserTempFolder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      RenderEps(c.bytes.data(), c.bytes.size(), c.seconds);
      ADD_FAILURE() << "read";
    } catch (const EInvalidImage& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // Neither the program nor its bitmap stays behind.
  EXPECT_EQ(FilesIn(UserTempFolder()), before);
}

// Ghostscript's memory is capped as well as its time: a program that allocates gigabytes stops
// with Ghostscript's memory error, told in the open's own words, instead of taking the
// machine's memory. Ghostscript grants no object above 256 MiB, so under the program's cap of
// 512 MiB a program first fills one such object, seconds of page faults that a busy machine
// stretches to minutes. Under a cap of 128 MiB its first 256 MiB array fails at once; a program
// that fits the same cap draws, so the memory is what stops the other. The allocations are
// bounded (2 GiB in all): were the cap lost, the picture would draw and the test fail, without
// the machine's memory taken until the time limit.
TEST(EpsReader, AProgramThatAllocatesPastItsCapRunsOutOfMemory) {
  REQUIRE_PROGRAM("gs");
  constexpr int64_t kCap = int64_t{128} << 20;
  // Each program takes well under a second; the limit leaves room for Ghostscript's start on a
  // busy machine.
  constexpr double kSeconds = 60;
  const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
  const std::string fits = head + "/a 1000000 array def 0 0 1 setrgbcolor 0 0 10 10 rectfill showpage\n";
  const RasterImage drawn = RenderEps(reinterpret_cast<const uint8_t*>(fits.data()), fits.size(), kSeconds, kCap);
  EXPECT_EQ(drawn.First().At(5, 5), 0xFF0000FFu);
  const std::string hog = head + "/a [ 0 1 7 { pop 16777216 array } for ] def showpage\n";
  try {
    RenderEps(reinterpret_cast<const uint8_t*>(hog.data()), hog.size(), kSeconds, kCap);
    ADD_FAILURE() << "read";
  } catch (const EInvalidImage& e) {
    EXPECT_NE(std::string(e.what()).find("Ghostscript could not draw"), std::string::npos) << e.what();
  }
}

TEST(EpsReader, WithoutGhostscriptTheMessageNamesIt) {
  const char* path = std::getenv("PATH");
  const std::string saved = path != nullptr ? path : "";
  TempDir empty;
  ::setenv("PATH", empty.Path().c_str(), 1);
  const std::string eps = kOffOriginEps;
  std::string error;
  try {
    ReadEps(reinterpret_cast<const uint8_t*>(eps.data()), eps.size());
  } catch (const EInvalidImage& e) {
    error = e.what();
  }
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_NE(error.find("Ghostscript (gs)"), std::string::npos) << error;
}

namespace {

// A raw Photoshop file of one row: `samples` holds each channel's bytes in turn.
std::vector<uint8_t> RawPsd(int mode, int depth, int channels, int width, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  b.resize(26);
  PutBE16(b, 12, channels);
  PutBE32(b, 14, 1);
  PutBE32(b, 18, static_cast<uint32_t>(width));
  PutBE16(b, 22, depth);
  PutBE16(b, 24, mode);
  b.resize(26 + 12 + 2, 0);  // three empty sections, no compression
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

double Srgb(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

int Byte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Lab (D50) to sRGB the long way: XYZ under D50, Bradford's cone space to D65, then the sRGB
// primaries of D65.
std::array<int, 3> LabExpected(double l, double a, double b) {
  auto f = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * std::pow(6.0 / 29, 2) * (t - 4.0 / 29); };
  const double fy = (l + 16) / 116;
  const double xyz[3] = {0.96422 * f(fy + a / 500), f(fy), 0.82521 * f(fy - b / 200)};
  const double bradford[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
  const double inverse[3][3] = {
      {0.9869929, -0.1470543, 0.1599627}, {0.4323053, 0.5183603, 0.0492912}, {-0.0085287, 0.0400428, 0.9684867}};
  const double d50[3] = {0.96422, 1.0, 0.82521}, d65[3] = {0.95047, 1.0, 1.08883};
  double cone[3], white50[3], white65[3];
  for (int i = 0; i < 3; ++i) {
    cone[i] = white50[i] = white65[i] = 0;
    for (int j = 0; j < 3; ++j) {
      cone[i] += bradford[i][j] * xyz[j];
      white50[i] += bradford[i][j] * d50[j];
      white65[i] += bradford[i][j] * d65[j];
    }
    cone[i] *= white65[i] / white50[i];
  }
  double adapted[3];
  for (int i = 0; i < 3; ++i) {
    adapted[i] = 0;
    for (int j = 0; j < 3; ++j) adapted[i] += inverse[i][j] * cone[j];
  }
  const double toRgb[3][3] = {
      {3.2404542, -1.5371385, -0.4985314}, {-0.9692660, 1.8760108, 0.0415560}, {0.0556434, -0.2040259, 1.0572252}};
  std::array<int, 3> rgb;
  for (int i = 0; i < 3; ++i)
    rgb[i] = Byte(Srgb(toRgb[i][0] * adapted[0] + toRgb[i][1] * adapted[1] + toRgb[i][2] * adapted[2]));
  return rgb;
}

}  // namespace

TEST(PhotoshopReader, LabMultichannelAndFloatPicturesFollowTheirFormulas) {
  // Lab: lightness in 0..255 for 0..100, a and b offset by 128.
  const std::vector<std::array<int, 3>> lab = {{255, 128, 128}, {0, 128, 128}, {138, 208, 195},
                                               {180, 90, 230},  {60, 150, 40}, {220, 0, 255}};
  std::vector<uint8_t> samples;
  for (int c = 0; c < 3; ++c)
    for (const auto& v : lab) samples.push_back(static_cast<uint8_t>(v[static_cast<size_t>(c)]));
  const std::vector<uint8_t> labFile = RawPsd(9, 8, 3, static_cast<int>(lab.size()), samples);
  const RasterImage labImage = ReadPsd(labFile.data(), labFile.size());
  for (size_t i = 0; i < lab.size(); ++i) {
    SCOPED_TRACE(i);
    const std::array<int, 3> want = LabExpected(lab[i][0] * 100.0 / 255, lab[i][1] - 128.0, lab[i][2] - 128.0);
    const TColor32 got = labImage.First().At(static_cast<int>(i), 0);
    EXPECT_LE(std::abs(RedOf(got) - want[0]), 1);
    EXPECT_LE(std::abs(GreenOf(got) - want[1]), 1);
    EXPECT_LE(std::abs(BlueOf(got) - want[2]), 1);
  }
  EXPECT_EQ(labImage.First().At(0, 0), 0xFFFFFFFFu);  // D50 white is sRGB white
  EXPECT_EQ(labImage.First().At(1, 0), 0xFF000000u);

  // Multichannel: two channels, the first shown as grey.
  const std::vector<uint8_t> multi = RawPsd(7, 8, 2, 3, {10, 128, 250, 99, 99, 99});
  const RasterImage multiImage = ReadPsd(multi.data(), multi.size());
  EXPECT_EQ(multiImage.First().pixels, (std::vector<TColor32>{0xFF0A0A0Au, 0xFF808080u, 0xFFFAFAFAu}));

  // 32 bits: linear floats given the sRGB curve, cut to 0..1 (NaN as 0).
  const std::vector<float> linear = {0.0f, 0.002f, 0.2140f, 0.5f, 1.0f, 7.5f, -1.0f, std::nanf("")};
  for (int mode : {1, 3}) {
    SCOPED_TRACE(mode);
    const int channels = mode == 3 ? 3 : 1;
    std::vector<uint8_t> floats;
    for (int c = 0; c < channels; ++c)
      for (size_t i = 0; i < linear.size(); ++i) {
        // Each RGB channel takes the list turned by one, so the channels differ.
        const float v = linear[(i + static_cast<size_t>(c)) % linear.size()];
        floats.resize(floats.size() + 4);
        PutBE32(floats, floats.size() - 4, std::bit_cast<uint32_t>(v));
      }
    const std::vector<uint8_t> file = RawPsd(mode, 32, channels, static_cast<int>(linear.size()), floats);
    const RasterImage image = ReadPsd(file.data(), file.size());
    for (size_t i = 0; i < linear.size(); ++i) {
      auto want = [&](int c) {
        const float v = linear[(i + static_cast<size_t>(c)) % linear.size()];
        return std::isnan(v) ? 0 : Byte(Srgb(v));
      };
      const TColor32 got = image.First().At(static_cast<int>(i), 0);
      EXPECT_EQ(RedOf(got), want(0)) << i;
      EXPECT_EQ(GreenOf(got), want(mode == 3 ? 1 : 0)) << i;
      EXPECT_EQ(BlueOf(got), want(mode == 3 ? 2 : 0)) << i;
    }
  }
  // Depths a mode does not have are refused.
  const std::vector<uint8_t> cmyk32 = RawPsd(4, 32, 4, 1, std::vector<uint8_t>(16));
  EXPECT_NE(ReadError(ReadPsd, cmyk32).find("unsupported depth of 32 bits"), std::string::npos);
}

namespace {

// A Wavefront picture of width x height from its layout: channels per row from the bottom,
// each channel packed in runs (repeats where bytes repeat, literals elsewhere).
std::vector<uint8_t> RlaFile(int width, int height, int colours, bool matte,
                             const std::function<std::array<uint8_t, 4>(int x, int y)>& pixel) {
  std::vector<uint8_t> b(740, 0);
  PutBE16(b, 2, width - 1);
  PutBE16(b, 6, height - 1);
  PutBE16(b, 10, width - 1);
  PutBE16(b, 14, height - 1);
  PutBE16(b, 20, colours);
  PutBE16(b, 22, matte ? 1 : 0);
  PutBE16(b, 26, 0xFFFE);
  PutBE16(b, 658, 8);
  PutBE16(b, 662, 8);
  b.resize(740 + 4 * height);
  for (int r = 0; r < height; ++r) {
    PutBE32(b, 740 + 4 * r, static_cast<uint32_t>(b.size()));
    const int y = height - 1 - r;
    for (int c = 0; c < colours + (matte ? 1 : 0); ++c) {
      std::vector<uint8_t> samples, packed;
      for (int x = 0; x < width; ++x) samples.push_back(pixel(x, y)[static_cast<size_t>(c == colours ? 3 : c)]);
      for (size_t i = 0; i < samples.size();) {
        size_t same = 1;
        while (i + same < samples.size() && same < 128 && samples[i + same] == samples[i]) ++same;
        if (same >= 2) {
          packed.push_back(static_cast<uint8_t>(same - 1));
          packed.push_back(samples[i]);
          i += same;
        } else {
          size_t literal = 1;
          while (i + literal < samples.size() && literal < 128 &&
                 !(i + literal + 1 < samples.size() && samples[i + literal] == samples[i + literal + 1]))
            ++literal;
          packed.push_back(static_cast<uint8_t>(256 - literal));
          packed.insert(packed.end(), samples.begin() + long(i), samples.begin() + long(i + literal));
          i += literal;
        }
      }
      b.push_back(static_cast<uint8_t>(packed.size() >> 8));
      b.push_back(static_cast<uint8_t>(packed.size()));
      b.insert(b.end(), packed.begin(), packed.end());
    }
  }
  return b;
}

std::array<uint8_t, 4> RlaPixel(int x, int y) {
  return {static_cast<uint8_t>(x < 10 ? 200 : x * 7), static_cast<uint8_t>(y * 11), static_cast<uint8_t>((x ^ y) * 5),
          static_cast<uint8_t>(x < 20 ? 255 : 128 + y)};
}

}  // namespace

// ImageMagick 6 refuses these files as corrupt (so it is no checker here): the pixels are
// checked against the ones the file was built from.
TEST(RlaReader, LayoutBuiltFilesGiveTheirPixels) {
  TempDir dir;
  struct Case {
    int colours;
    bool matte;
  };
  for (const Case& c : {Case{3, false}, Case{3, true}, Case{1, false}, Case{1, true}}) {
    SCOPED_TRACE(std::to_string(c.colours) + (c.matte ? " with matte" : ""));
    const std::string path = dir.File("p.RPF");
    WriteBytes(path, RlaFile(37, 13, c.colours, c.matte, RlaPixel));
    const RasterImage ours = ReadImageFile(path);
    ASSERT_EQ(ours.Width(), 37);
    ASSERT_EQ(ours.Height(), 13);
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 37; ++x) {
        const std::array<uint8_t, 4> p = RlaPixel(x, y);
        const TColor32 want = c.colours == 3 ? MakeColor32(p[0], p[1], p[2], c.matte ? p[3] : 255)
                                             : MakeColor32(p[0], p[0], p[0], c.matte ? p[3] : 255);
        ASSERT_EQ(ours.First().At(x, y), want) << x << "," << y;
      }
  }
}

TEST(RlaReader, DamagedFilesSayWhatIsWrong) {
  const std::vector<uint8_t> good = RlaFile(8, 3, 3, false, RlaPixel);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<Case> cases;
  cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 700), "header"});
  {
    auto b = good;
    PutBE16(b, 10, 0xFFF0);  // right edge left of the left one
    cases.push_back({"empty window", b, "active window is empty"});
  }
  {
    auto b = good;
    PutBE16(b, 658, 16);
    cases.push_back({"16 bits", b, "16-bit channels"});
  }
  {
    auto b = good;
    b.resize(b.size() - 4);
    cases.push_back({"top row cut", b, "the file is cut short (2 of 3 rows read)"});
  }
  {
    auto b = good;
    b[GetBE32(&b[740]) + 2] = 100;  // a repeat of 101 in a row of 8
    cases.push_back({"run past the row", b, "a run leaves its row (0 of 3 rows read)"});
  }
  {
    std::vector<uint8_t> b(744, 0);
    PutBE16(b, 10, 7999);
    PutBE16(b, 14, 7999);
    PutBE16(b, 20, 3);
    cases.push_back({"huge picture, tiny file", b, "table of rows is cut short"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = ReadError(ReadRla, c.bytes);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(AnimatorPicture, HeaderAndHeaderlessPicturesGiveTheirColours) {
  // With the header: 5 x 2, colour i = (i, 63 - i, i / 2) in 6-bit samples.
  std::vector<uint8_t> pic = {0x19, 0x91, 5, 0, 2, 0, 0, 0, 0, 0, 8, 0, 10, 0, 0, 0};
  pic.resize(32, 0);
  for (int i = 0; i < 256; ++i)
    for (int v : {i % 64, 63 - i % 64, i % 64 / 2}) pic.push_back(static_cast<uint8_t>(v));
  for (int v : {0, 1, 2, 3, 63, 10, 10, 10, 10, 10}) pic.push_back(static_cast<uint8_t>(v));
  const RasterImage image = ReadPic(pic.data(), pic.size());
  ASSERT_EQ(image.Width(), 5);
  ASSERT_EQ(image.Height(), 2);
  EXPECT_EQ(image.First().At(0, 0), MakeColor32(0, 255, 0, 255));
  EXPECT_EQ(image.First().At(4, 0), MakeColor32(255, 0, 125, 255));  // 63 is full, 31 of 63 is 125
  EXPECT_EQ(image.First().At(2, 1), MakeColor32(40, 215, 20, 255));

  // Without the header: 320 x 200 after the colours.
  std::vector<uint8_t> old(768 + 64000, 0);
  old[3 * 7] = 63;
  old[768 + 199 * 320 + 319] = 7;
  const RasterImage headerless = DecodeImage(old.data(), old.size(), "old.PIC");
  EXPECT_EQ(headerless.Width(), 320);
  EXPECT_EQ(headerless.First().At(319, 199), MakeColor32(255, 0, 0, 255));
  EXPECT_EQ(headerless.First().At(0, 0), MakeColor32(0, 0, 0, 255));

  // Cut and foreign files.
  EXPECT_NE(ReadError(ReadPic, std::vector<uint8_t>(pic.begin(), pic.end() - 3)).find("(1 of 2 rows read)"),
            std::string::npos);
  EXPECT_NE(ReadError(ReadPic, std::vector<uint8_t>(900, 1)).find("no Animator picture signature"), std::string::npos);
  auto sixteen = pic;
  sixteen[10] = 16;
  EXPECT_NE(ReadError(ReadPic, sixteen).find("16 bits a pixel"), std::string::npos);
}
