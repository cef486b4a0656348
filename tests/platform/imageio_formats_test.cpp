// Every writer of the image I/O layer, checked by an independent reader (PIL, ImageMagick's
// identify, tiffinfo) and by our own reader: size, depth, compression, transparency,
// interlacing, JPEG quality, and the pixels (exact for lossless formats).

#include <gtest/gtest.h>

#include <functional>

#include "platform/imageio/image_file_types.h"
#include "tests/platform/imageio_support.h"
#include "tests/support/test_support.h"

namespace {

// Runs a table of round trips: Cases() builds the FormatCase rows, gtest makes one ImageFormats
// test of each, and the test body draws a small picture, applies the row's options, writes the
// file and compares two separate readings with the source pixels. Equal pixels cannot show that a
// file was really compressed or interlaced, so a row may carry a check, which gets the path, PIL's
// report and our reading and looks at header bytes, tool output or recovered options. The order
// matters: options are set before the write, and PIL must have accepted the file before its report
// is used.
struct FormatCase {
  const char* name;
  // Several rows share a name such as a.bmp. The extension is what tells the rows' formats apart
  // when writing, so a.rle and a.JPG are cases of their own.
  const char* file;  // written under this name
  // This need not be the depth of the file: the CCITT TIFF rows hand over 24 bits and expect PIL
  // to report mode 1, which can be exact because their picture has only two colours.
  int bits;          // depth handed to the writer
  int colors;        // colours of the test picture (0: gradient)
  std::function<void(ImageOptions&)> options;
  const char* pilFormat;
  std::vector<std::string> pilModes;  // any of these
  // Exactly 0 selects a byte for byte comparison, and a larger value is a strict upper bound on
  // the mean difference, applied to both PIL's reading and ours.
  double maxError;                    // mean channel error allowed; 0 = exact
  bool alpha = false;                 // the format keeps the alpha channel
  std::function<void(const std::string& path, const PilReport& pil, const RasterImage& back)> check = nullptr;
  // Pixels checked with ImageMagick instead of PIL, where PIL's reader is at fault: it takes
  // the plane lines of 16-colour PCX files as unpadded, and drops the last pixel of an RLE4
  // absolute run of odd length.
  bool magickPixels = false;
};

auto None = [](ImageOptions&) {};

// The exit status is dropped, so a tool that fails is noticed only through output that does not
// match what the caller expects.
std::string Run(const std::string& command) {
  std::string out;
  RunCommand(command, &out);
  return out;
}

uint32_t LeU32(const std::vector<uint8_t>& b, size_t at) {
  // The lowest byte comes first, so 40 0 0 0 gives 40. The top byte is cast before the shift
  // because a value of 128 or more moved up 24 bits does not fit a signed int. The caller must
  // make sure that at + 3 lies inside the vector.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

std::vector<FormatCase> Cases() {
  auto bmpCompression = [](uint32_t expected, uint32_t header) {
    // The checks capture by value because they run long after this helper has returned, when
    // references to its parameters would dangle.
    return [=](const std::string& path, const PilReport&, const RasterImage& back) {
      auto bytes = ReadBytes(path);
      // The information header follows the 14-byte file header and begins with its own size: 12
      // for the OS/2 1 layout, 40 for the Windows one, 64 for OS/2 2.
      EXPECT_EQ(LeU32(bytes, 14), header);
      // The compression field lies 16 bytes into the header, at 14 + 16 = 30. A 12-byte header has
      // no such field, and the bytes there already belong to what follows it.
      if (header >= 40) {
        EXPECT_EQ(LeU32(bytes, 30), expected);
      }
      // Compression 1 is RLE8 and 2 is RLE4; our reader reports both through the one flag.
      EXPECT_EQ(back.options.bmpRle, expected == 1 || expected == 2);
    };
  };
  auto tiffScheme = [](const std::string& scheme) {
    return [=](const std::string& path, const PilReport&, const RasterImage&) {
      // Error output is merged in so that a failed expectation also prints tiffinfo's warnings.
      std::string info = Run("tiffinfo '" + path + "' 2>&1");
      EXPECT_NE(info.find("Compression Scheme: " + scheme), std::string::npos) << info;
    };
  };
  auto jpegQuality = [](int quality, bool progressive) {
    return [=](const std::string& path, const PilReport& pil, const RasterImage& back) {
      // JPEG stores no quality number. ImageMagick works it out from the quantisation tables, so
      // this shows that the requested quality reached the tables.
      EXPECT_EQ(std::stoi(Run("identify -format %Q '" + path + "'")), quality);
      // PIL adds this key only for progressive files, so its presence is the answer whatever its
      // value.
      EXPECT_EQ(pil.json["info"].contains("progressive"), progressive);
      EXPECT_EQ(back.options.jpegProgressive, progressive);
    };
  };
  auto pngDepth = [](int bitDepth, int colorType, bool interlaced) {
    return [=](const std::string& path, const PilReport& pil, const RasterImage& back) {
      // The signature takes 8 bytes and the IHDR length and type 8 more, so width starts at 16,
      // height at 20, bit depth at 24, colour type at 25 and interlace method at 28. Colour type 2
      // is RGB, 3 palette and 6 RGBA.
      auto bytes = ReadBytes(path);
      EXPECT_EQ(bytes[24], bitDepth);
      EXPECT_EQ(bytes[25], colorType);
      EXPECT_EQ(bytes[28], interlaced ? 1 : 0);
      EXPECT_EQ(pil.json["info"].contains("interlace"), interlaced);
      EXPECT_EQ(back.options.pngInterlace, interlaced);
    };
  };
  // Rows are filled by position, in the order of the fields. A short row leaves alpha false, check
  // empty and magickPixels false; pcx4 has to spell out a nullptr check to reach the last field.
  return {
      {"bmp24", "a.bmp", 24, 0, None, "BMP", {"RGB"}, 0, false, bmpCompression(0, 40)},
      {"bmp32", "a.bmp", 32, 0, None, "BMP", {"RGB", "RGBA"}, 0, false, bmpCompression(0, 40)},
      {"bmp8", "a.bmp", 8, 200, None, "BMP", {"P"}, 0, false, bmpCompression(0, 40)},
      {"bmp4", "a.bmp", 4, 16, None, "BMP", {"P"}, 0, false, bmpCompression(0, 40)},
      {"bmp1", "a.bmp", 1, 2, None, "BMP", {"P", "1"}, 0, false, bmpCompression(0, 40)},
      {"bmp8rle",
       "a.bmp",
       8,
       120,
       [](ImageOptions& o) { o.bmpRle = true; },
       "BMP",
       {"P"},
       0,
       false,
       bmpCompression(1, 40)},
      {"bmp4rle",
       "a.bmp",
       4,
       11,
       [](ImageOptions& o) { o.bmpRle = true; },
       "BMP",
       {"P"},
       0,
       false,
       bmpCompression(2, 40),
       true},
      {"rle-extension", "a.rle", 8, 50, None, "BMP", {"P"}, 0, false, bmpCompression(1, 40)},
      {"bmp-os2v1",
       "a.bmp",
       8,
       77,
       [](ImageOptions& o) { o.bmpVersion = BmpVersion::Os2v1; },
       "BMP",
       {"P"},
       0,
       false,
       bmpCompression(0, 12)},
      {"bmp-os2v1-24",
       "a.bmp",
       24,
       0,
       [](ImageOptions& o) { o.bmpVersion = BmpVersion::OldWindows; },
       "BMP",
       {"RGB"},
       0,
       false,
       bmpCompression(0, 12)},
      {"bmp-os2v2",
       "a.bmp",
       4,
       9,
       [](ImageOptions& o) { o.bmpVersion = BmpVersion::Os2v2; },
       "BMP",
       {"P"},
       0,
       false,
       bmpCompression(0, 64)},

      {"png24", "a.png", 24, 0, None, "PNG", {"RGB"}, 0, false, pngDepth(8, 2, false)},
      {"png32", "a.png", 32, 0, None, "PNG", {"RGBA"}, 0, true, pngDepth(8, 6, false)},
      {"png8", "a.png", 8, 256, None, "PNG", {"P"}, 0, false, pngDepth(8, 3, false)},
      {"png4", "a.png", 4, 16, None, "PNG", {"P"}, 0, false, pngDepth(4, 3, false)},
      {"png1", "a.png", 1, 2, None, "PNG", {"P", "1"}, 0, false, pngDepth(1, 3, false)},
      {"png-interlaced",
       "a.png",
       24,
       0,
       [](ImageOptions& o) {
         o.pngInterlace = true;
         // No check reads this setting back; the row shows that the pixels survive it together
         // with interlacing.
         o.pngCompression = 0;
       },
       "PNG",
       {"RGB"},
       0,
       false,
       pngDepth(8, 2, true)},
      {"png-interlaced8",
       "a.png",
       8,
       33,
       [](ImageOptions& o) {
         o.pngInterlace = true;
         o.pngFilter = 2;
       },
       "PNG",
       {"P"},
       0,
       false,
       pngDepth(8, 3, true)},

      {"jpeg90",
       "a.jpg",
       24,
       0,
       [](ImageOptions& o) { o.jpegQuality = 90; },
       "JPEG",
       {"RGB"},
       6,
       false,
       jpegQuality(90, false)},
      {"jpeg30-progressive",
       "a.JPG",
       24,
       0,
       [](ImageOptions& o) {
         o.jpegQuality = 30;
         o.jpegProgressive = true;
         // Smoothing changes the pixels on purpose and the quality is low, so this row allows a
         // mean error of 12 where jpeg90 allows 6.
         o.jpegSmoothing = 20;
       },
       "JPEG",
       {"RGB"},
       12,
       false,
       jpegQuality(30, true)},

      {"gif8",
       "a.gif",
       8,
       256,
       None,
       "GIF",
       {"P"},
       0,
       false,
       [](const std::string& path, const PilReport& pil, const RasterImage& back) {
         EXPECT_EQ(pil.json["palette_size"].toInt(), 256);
         // The output is compared whole, so any extra text from identify fails the test as well.
         EXPECT_EQ(Run("identify -format %[interlace] '" + path + "'"), "None");
         EXPECT_FALSE(back.options.gifInterlace);
         EXPECT_FALSE(back.options.transparent);
       }},
      {"gif4-interlaced",
       "a.gif",
       4,
       16,
       [](ImageOptions& o) { o.gifInterlace = true; },
       "GIF",
       {"P"},
       0,
       false,
       [](const std::string& path, const PilReport&, const RasterImage& back) {
         // The packed byte of the screen descriptor follows 6 bytes of signature and 4 of size.
         // Its low three bits n give a table of 2 << n colours, so 3 means 16.
         auto bytes = ReadBytes(path);
         EXPECT_EQ(bytes[10] & 7, 3);  // global colour table of 16 entries
         EXPECT_EQ(Run("identify -format %[interlace] '" + path + "'"), "GIF");
         EXPECT_TRUE(back.options.gifInterlace);
         EXPECT_EQ(back.palette.count, 16);
       }},

      {"tiff-none", "a.tif", 24, 0, None, "TIFF", {"RGB"}, 0, false, tiffScheme("None")},
      {"tiff-rgba-lzw",
       "a.tif",
       32,
       0,
       [](ImageOptions& o) { o.tiffCompression = TiffCompression::Lzw; },
       "TIFF",
       {"RGBA"},
       0,
       true,
       tiffScheme("LZW")},
      {"tiff-packbits8",
       "a.tif",
       8,
       150,
       [](ImageOptions& o) { o.tiffCompression = TiffCompression::PackBits; },
       "TIFF",
       {"P"},
       0,
       false,
       tiffScheme("PackBits")},
      {"tiff-deflate4",
       "a.tif",
       4,
       16,
       [](ImageOptions& o) { o.tiffCompression = TiffCompression::Deflate; },
       "TIFF",
       {"P"},
       0,
       false,
       tiffScheme("AdobeDeflate")},
      {"tiff-ccitt",
       "a.tif",
       24,
       2,
       [](ImageOptions& o) { o.tiffCompression = TiffCompression::CcittHuffman; },
       "TIFF",
       {"1"},
       0,
       false,
       tiffScheme("CCITT RLE")},
      {"tiff-g3",
       "a.tif",
       24,
       2,
       [](ImageOptions& o) { o.tiffCompression = TiffCompression::Group3_1D; },
       "TIFF",
       {"1"},
       0,
       false,
       tiffScheme("CCITT Group 3")},
      {"tiff-g3-2d",
       "a.tif",
       24,
       2,
       [](ImageOptions& o) { o.tiffCompression = TiffCompression::Group3_2D; },
       "TIFF",
       {"1"},
       0,
       false,
       [](const std::string& path, const PilReport&, const RasterImage& back) {
         // The scheme line names Group 3 for one- and two-dimensional coding alike, so only the
         // options line can tell this row from tiff-g3.
         std::string info = Run("tiffinfo '" + path + "' 2>&1");
         EXPECT_NE(info.find("Group 3 Options: 2-d encoding"), std::string::npos) << info;
         EXPECT_EQ(back.options.tiffCompression, TiffCompression::Group3_2D);
       }},
      {"tiff-g4",
       "a.tif",
       24,
       2,
       [](ImageOptions& o) { o.tiffCompression = TiffCompression::Group4; },
       "TIFF",
       {"1"},
       0,
       false,
       tiffScheme("CCITT Group 4")},

      {"pcx24", "a.pcx", 24, 0, None, "PCX", {"RGB"}, 0},
      {"pcx8", "a.pcx", 8, 256, None, "PCX", {"P"}, 0},
      {"pcx4", "a.pcx", 4, 16, None, "PCX", {"P"}, 0, false, nullptr, true},
      {"pcx1", "a.pcx", 1, 2, None, "PCX", {"1"}, 0},

      {"tga24", "a.tga", 24, 0, None, "TGA", {"RGB"}, 0},
      {"tga32-rle",
       "a.tga",
       32,
       0,
       [](ImageOptions& o) { o.tgaRle = true; },
       "TGA",
       {"RGBA"},
       0,
       true,
       [](const std::string&, const PilReport& pil, const RasterImage& back) {
         EXPECT_EQ(pil.json["info"]["compression"].toString(), "tga_rle");
         EXPECT_TRUE(back.options.tgaRle);
       }},
      {"tga8", "a.tga", 8, 100, None, "TGA", {"P"}, 0},

      {"ppm", "a.ppm", 24, 0, None, "PPM", {"RGB"}, 0},
      {"pgm", "a.pgm", 8, 2, None, "PPM", {"L"}, 0},
      {"pbm", "a.pbm", 1, 2, None, "PPM", {"1"}, 0},
  };
}

class ImageFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ImageFormats, IndependentReaderSeesWhatWasWritten) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("identify");
  REQUIRE_PROGRAM("tiffinfo");
  const FormatCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(c.file);
  // The odd size exercises row padding: 37 pixels take 111 bytes at 24 bits, which BMP pads to
  // 112, and at 1 bit they end 5 bits into the fifth byte.
  RasterImage image(TestPicture(37, 23, c.colors), c.bits);
  // The step of 7 shares no factor with 256, so the 851 pixels take every alpha value: pixel 36
  // gets 252 and pixel 37 wraps to 3. The mask leaves the colours as they were.
  if (c.alpha)  // a ramp of transparency to check the alpha channel travels
    for (size_t i = 0; i < image.First().pixels.size(); ++i)
      image.First().pixels[i] = (image.First().pixels[i] & 0xFFFFFF) | static_cast<uint32_t>((i * 7) & 255) << 24;
  image.dpiX = image.dpiY = 72;
  c.options(image.options);
  WriteImageFile(path, image);

  PilReport pil = InspectWithPil(path);
  // Stops here on failure, since the fields and pixels read below mean nothing without a
  // successful report.
  ASSERT_TRUE(pil.ok) << pil.error;
  EXPECT_EQ(pil.json["format"].toString(), c.pilFormat);
  EXPECT_EQ(pil.json["width"].toInt(), 37);
  EXPECT_EQ(pil.json["height"].toInt(), 23);
  std::string mode = pil.json["mode"].toString();
  EXPECT_NE(std::find(c.pilModes.begin(), c.pilModes.end(), mode), c.pilModes.end()) << "mode " << mode;

  // The reference is the picture in memory, never a decoded file, so an error shared by our writer
  // and reader still shows against PIL. Our own reading below is converted with the same alpha
  // flag.
  std::vector<uint8_t> expected = ToRgba(image.First(), c.alpha);
  if (c.magickPixels) {
    std::string raw;
    // Asks for bare 8-bit RGBA without a header, 37 x 23 x 4 = 3404 bytes; comparing vectors
    // checks that length too.
    RunCommand("convert '" + path + "' -depth 8 rgba:-", &raw);
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()), expected) << "pixels differ";
  } else if (c.maxError == 0)
    EXPECT_EQ(pil.rgba, expected) << "pixels differ";
  else
    EXPECT_LT(MeanDifference(pil.rgba, expected), c.maxError);

  RasterImage back = ReadImageFile(path);
  // Must hold before First() is used below.
  ASSERT_EQ(back.frames.size(), 1u);
  EXPECT_EQ(back.Width(), 37);
  EXPECT_EQ(back.Height(), 23);
  std::vector<uint8_t> ours = ToRgba(back.First(), c.alpha);
  if (c.maxError == 0)
    EXPECT_EQ(ours, expected) << "our reader disagrees";
  else
    EXPECT_LT(MeanDifference(ours, expected), c.maxError);
  // Two-colour pictures are left out, among them pgm, which is handed over at 8 bits, and so are
  // the rows given more than 8 bits.
  if (c.bits <= 8 && c.colors > 2) {
    EXPECT_EQ(back.bitsPerPixel, c.bits);
  }
  // Rows without a check hold an empty function, and calling one would throw.
  if (c.check) c.check(path, pil, back);
}

// gtest accepts only letters, digits and underscores here, so bmp-os2v1-24 becomes bmp_os2v1_24.
// Names must stay unique after that change: two that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Writers, ImageFormats, ::testing::ValuesIn(Cases()), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
