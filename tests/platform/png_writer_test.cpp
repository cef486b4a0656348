// The transparent PNG writer: colour types, the transparent colour, the rows' order, the
// chunks it writes, failures that leave no file, and outside readers (pngcheck, Pillow).

#include "platform/imageio/png_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/imageio/image_codecs.h"
#include "tests/support/test_support.h"

namespace {

constexpr TColor32 kKey = 0xFF00FF00u;

// 32 x 32: a gradient with the key colour in exactly ten pixels, the top row distinct.
ImageFrame Picture() {
  ImageFrame f(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) f.At(x, y) = MakeColor32(static_cast<uint8_t>(x * 8), 0, static_cast<uint8_t>(y * 8));
  for (int i = 0; i < 10; ++i) f.At(i * 3, 31 - i * 2) = kKey;
  f.At(5, 0) = 0xFFFFFFFFu;
  return f;
}

int ColourType(const std::vector<uint8_t>& png) { return png.size() > 25 ? png[25] : -1; }

bool HasChunk(const std::vector<uint8_t>& png, const char* name) {
  return std::search(png.begin(), png.end(), name, name + 4) != png.end();
}

TEST(PngWriter, TheKeyColourGetsAlphaZeroAndNothingElse) {
  TempDir dir;
  const ImageFrame f = Picture();
  struct Case {
    uint32_t key;
    const char* why;
  };
  // A key with a non-zero high byte is compared on its low 24 bits.
  for (const Case& c : {Case{kKey, "key"}, Case{0x1200FF00u, "high byte"}, Case{0x0000FF00u, "no alpha byte"}}) {
    const std::string file = dir.File("k.png");
    WritePngFile(file, f, c.key);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    EXPECT_EQ(ColourType(bytes), 6) << c.why;
    EXPECT_FALSE(HasChunk(bytes, "tRNS")) << c.why;
    const RasterImage back = ReadPng(bytes.data(), bytes.size());
    int transparent = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const TColor32 p = back.First().At(x, y);
        EXPECT_EQ(p & 0xFFFFFF, f.At(x, y) & 0xFFFFFF);
        EXPECT_EQ(AlphaOf(p), (f.At(x, y) & 0xFFFFFF) == 0x00FF00 ? 0 : 255) << x << "," << y;
        transparent += AlphaOf(p) == 0;
      }
    EXPECT_EQ(transparent, 10) << c.why;
    // The first row of the file is the picture's top row.
    EXPECT_EQ(back.First().At(5, 0), 0xFFFFFFFFu);
  }
}

TEST(PngWriter, WithoutAKeyRgbWithoutTransparency) {
  TempDir dir;
  ImageFrame f = Picture();
  f.At(0, 0) = 0xFF000000u;  // black stays opaque
  const std::string file = dir.File("rgb.png");
  WritePngFile(file, f, kNoTransparentColour);
  const std::vector<uint8_t> bytes = ReadBytes(file);
  EXPECT_EQ(ColourType(bytes), 2);
  EXPECT_FALSE(HasChunk(bytes, "tRNS"));
  EXPECT_TRUE(HasChunk(bytes, "PLTE"));
  const RasterImage back = ReadPng(bytes.data(), bytes.size());
  EXPECT_EQ(back.First().At(0, 0), 0xFF000000u);
  EXPECT_EQ(back.First().At(31, 31), f.At(31, 31) | 0xFF000000u);
}

TEST(PngWriter, A32BitPictureKeepsItsAlphaAndTheKeyAddsZero) {
  TempDir dir;
  ImageFrame f = Picture();
  f.At(1, 1) = 0x80FF0000u;
  const std::string file = dir.File("a.png");
  WritePngFile(file, f, kKey, true);
  const std::vector<uint8_t> bytes = ReadBytes(file);
  const RasterImage back = ReadPng(bytes.data(), bytes.size());
  EXPECT_EQ(back.First().At(1, 1), 0x80FF0000u);
  EXPECT_EQ(AlphaOf(back.First().At(0, 31)), 0);
  EXPECT_EQ(AlphaOf(back.First().At(2, 2)), 255);
}

TEST(PngWriter, FailuresLeaveNoFileAndSayWhy) {
  TempDir dir;
  const std::string missing = dir.File("no/such/folder/x.png");
  // A file that cannot be made says why in the system's words, with its name apart.
  try {
    WritePngFile(missing, Picture(), kKey);
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), missing + ": " + std::strerror(ENOENT));
    EXPECT_EQ(e.FileName, missing);
  }
  // A picture libpng cannot take is an error before any file exists; an old file stays.
  const std::string file = dir.File("old.png");
  WriteText(file, "old");
  try {
    WritePngFile(file, ImageFrame(), kKey);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Error Writing PNG File!");
  }
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(PngWriter, PngcheckAcceptsAndPillowReadsTheAlpha) {
  REQUIRE_PROGRAM("pngcheck");
  TempDir dir;
  const std::string keyed = dir.File("keyed.png"), plain = dir.File("plain.png");
  WritePngFile(keyed, Picture(), kKey);
  WritePngFile(plain, Picture(), kNoTransparentColour);
  for (const std::string& file : {keyed, plain}) {
    std::string out;
    EXPECT_EQ(RunCommand("pngcheck -v '" + file + "' 2>&1", &out), 0) << out;
    EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
  }
  const std::string python = "/usr/bin/python3";
  if (!HaveProgram(python) || RunCommand(python + " -c 'import PIL' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-pil missing";
  std::string out;
  ASSERT_EQ(RunCommand(python + " -c \"from PIL import Image; im=Image.open('" + keyed +
                           "'); print(im.mode, sum(1 for p in im.getdata() if p[3] == 0), im.getpixel((0, 31)))\"",
                       &out),
            0);
  EXPECT_EQ(out, "RGBA 10 (0, 255, 0, 0)\n");
}

}  // namespace
