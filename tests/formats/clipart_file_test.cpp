// Clip-art files: colours on the left, alpha as grey on the right, odd widths, bad input, and
// the files as an independent reader (python3-pil) sees them.

#include "formats/clipart_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "paint/form_bitmap.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

namespace {

// A 24-bit bitmap of width w whose left columns carry their index in red and whose columns
// from `greyFrom` on are grey levels given by `grey`.
std::vector<uint8_t> StripeBmp(int w, int h, int greyFrom, int (*grey)(int column)) {
  TBitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int g = x >= greyFrom ? grey(x) : 0;
      row[3 * x] = uint8_t(x >= greyFrom ? g : y);  // blue
      row[3 * x + 1] = uint8_t(x >= greyFrom ? g : 7);
      row[3 * x + 2] = uint8_t(x >= greyFrom ? g : x);  // red
    }
  }
  return b.SaveToStream();
}

TEST(ClipartFile, SplitsColoursAndAlphaForEvenAndOddWidths) {
  const struct {
    int width;
    int pictureWidth;
    std::vector<int> alphaColumns;  // the grey column each output column takes its alpha from
  } cases[] = {
      {2, 1, {1}},
      {8, 4, {4, 5, 6, 7}},
      {5, 2, {2, 4}},  // three grey columns onto two: both outer ones are used
      // 33 grey columns onto 32: one in the middle is skipped, never an outer one.
      {65, 32, {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const TBitmap32 p = ReadClipartBmp(StripeBmp(c.width, 3, c.width / 2, [](int x) { return 3 * x; }));
    ASSERT_EQ(p.Width(), c.pictureWidth);
    ASSERT_EQ(p.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < c.pictureWidth; ++x) {
        const TColor32 px = p.ScanLine(y)[x];
        EXPECT_EQ(px & 0x00FFFFFFu, TColor32(x) << 16 | 7u << 8 | TColor32(y)) << x << "," << y;
        EXPECT_EQ(int(px >> 24), 3 * c.alphaColumns[size_t(x)]) << x << "," << y;
      }
  }
}

TEST(ClipartFile, AlphaIsTheIntensityOfAColouredRightHalf) {
  TBitmap b(2, 1, pf24bit);
  uint8_t* row = b.ScanLine(0);
  row[3] = 0, row[4] = 0, row[5] = 255;  // pure red on the right
  const TBitmap32 p = ReadClipartBmp(b.SaveToStream());
  EXPECT_EQ(int(p.ScanLine(0)[0] >> 24), (255 * 61) >> 8);
}

TEST(ClipartFile, BadInputIsRejectedWithAnError) {
  const std::vector<std::vector<uint8_t>> bad = {
      {}, {'B', 'M', 0, 0}, StripeBmp(1, 4, 1, [](int) { return 0; }),  // one column holds no picture
  };
  for (const auto& bytes : bad) EXPECT_THROW(ReadClipartBmp(bytes), Exception) << bytes.size();
  TempDir dir;
  EXPECT_THROW(LoadClipartFile(dir.File("missing.bmp")), Exception);
  EXPECT_THROW(ClipartBmpStream(TBitmap32()), Exception);
}

TEST(ClipartFile, WritesColoursAndGreyAndReadsThemBack) {
  TBitmap32 picture(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      picture.ScanLine(y)[x] = TColor32(x * 5) << 24 | TColor32(x) << 16 | TColor32(y) << 8 | 9;
  TempDir dir;
  const std::string file = dir.File("stamp.bmp");
  SaveClipartFile(file, picture);
  TBitmap stored;
  stored.LoadFromFile(file);
  EXPECT_EQ(stored.Width(), 96);
  EXPECT_EQ(stored.Height(), 48);
  EXPECT_EQ(stored.PixelFormat(), pf24bit);
  const TBitmap32 back = LoadClipartFile(file);
  EXPECT_TRUE(back.EqualsBitmap(&picture));
}

// python3-pil reads our file as a plain 24-bit 2w x h bitmap with the alpha as grey, and a
// 65-pixel-wide file it wrote gives us 32 columns whose alpha comes from its columns 32..64.
TEST(ClipartFile, AgreesWithPil) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  TBitmap32 picture(3, 2);
  const TColor32 px[6] = {0x00102030, 0x80405060, 0xFF708090, 0x11A0B0C0, 0x22D0E0F0, 0xFF010203};
  for (int i = 0; i < 6; ++i) picture.ScanLine(i / 3)[i % 3] = px[i];
  SaveClipartFile(dir.File("ours.bmp"), picture);
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + dir.File("ours.bmp") +
                           "'); print(im.mode, im.size[0], im.size[1]); "
                           "print(' '.join('%d,%d,%d' % im.getpixel((x, y)) for y in range(2) for x in range(6)))\"",
                       &out),
            0);
  std::stringstream seen(out);
  std::string mode;
  int w = 0, h = 0;
  seen >> mode >> w >> h;
  EXPECT_EQ(mode, "RGB");
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 2);
  for (int i = 0; i < 12; ++i) {
    std::string item;
    seen >> item;
    const int y = i / 6, x = i % 6;
    const TColor32 c = px[y * 3 + (x % 3)];
    std::stringstream want;
    if (x < 3)
      want << int(RedOf(c)) << ',' << int(GreenOf(c)) << ',' << int(BlueOf(c));
    else
      want << int(c >> 24) << ',' << int(c >> 24) << ',' << int(c >> 24);
    EXPECT_EQ(item, want.str()) << x << "," << y;
  }

  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGB', (65, 2)); "
                       "[im.putpixel((x, y), (x, 3, 4) if x < 32 else (4 * (x - 32), 4 * (x - 32), 4 * (x - 32))) "
                       "for x in range(65) for y in range(2)]; im.save('" +
                       dir.File("pil.bmp") + "')\""),
            0);
  const TBitmap32 theirs = LoadClipartFile(dir.File("pil.bmp"));
  ASSERT_EQ(theirs.Width(), 32);
  EXPECT_EQ(theirs.ScanLine(1)[0], 0x00000304u);  // alpha from column 32
  EXPECT_EQ(theirs.ScanLine(1)[5], 0x14050304u);
  EXPECT_EQ(theirs.ScanLine(0)[31] >> 24, 128u);  // the last column, 64, takes part
}

}  // namespace
