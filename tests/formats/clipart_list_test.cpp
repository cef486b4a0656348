// Library icons made into the clip-art stamp's images.

#include "formats/clipart_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/format_services.h"
#include "formats/icon_library.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/picker_fixtures.h"
#include "tests/support/test_support.h"

namespace {

tLibRec Record(const fixtures::BmpImage& bmp) {
  tLibRec r;
  r.Icon = fixtures::IconFile(1, {fixtures::MakeEntry(bmp)});
  return r;
}

fixtures::BmpImage Filled(int size, int bits, uint32_t value, uint8_t mask) {
  fixtures::BmpImage bmp(size, size, bits);
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) bmp.palette.push_back({uint8_t(200 - i), uint8_t(i), 77});
  bmp.pixels.assign(size_t(size) * size, value);
  bmp.andBits.assign(size_t(size) * size, mask);
  return bmp;
}

std::vector<TColor32> Pixels(const TBitmap32& b) {
  std::vector<TColor32> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
  return out;
}

TEST(ClipartBitmap, ColoursFromTheImageAlphaFromTheMask) {
  const TClipartColors exact;  // a true-colour display
  struct Case {
    const char* name;
    fixtures::BmpImage bmp;
    TColor32 expected;  // every pixel
  } cases[] = {
      {"16 colours, mask all set", Filled(32, 4, 5, 1), 0x00C3054Du},
      {"16 colours, opaque", Filled(32, 4, 5, 0), 0xFFC3054Du},
      {"256 colours", Filled(16, 8, 100, 0), 0xFF64644Du},
      {"24 bits", Filled(16, 24, 0x123456, 0), 0xFF123456u},
      // The pixel's own alpha is not used: the mask bit 0 makes it opaque.
      {"32 bits, alpha 0", Filled(16, 32, 0x00ABCDEF, 0), 0xFFABCDEFu},
      {"32 bits, mask set", Filled(16, 32, 0xFFABCDEF, 1), 0x00ABCDEFu},
      // Monochrome icons are black and white whatever their palette holds.
      {"monochrome 1", Filled(16, 1, 1, 0), 0xFFFFFFFFu},
      {"monochrome 0", Filled(16, 1, 0, 0), 0xFF000000u},
  };
  for (const Case& c : cases) {
    const TBitmap32 b = ClipartBitmapOf(Record(c.bmp), exact);
    ASSERT_EQ(b.Width(), c.bmp.width) << c.name;
    ASSERT_EQ(b.Height(), c.bmp.height) << c.name;
    EXPECT_EQ(Pixels(b), std::vector<TColor32>(size_t(b.Width()) * b.Height(), c.expected)) << c.name;
  }
}

TEST(ClipartBitmap, FewColourDisplaysTakeTheNearestPaletteColour) {
  const LogPalette palette = StandardPalette16();
  TClipartColors few;
  few.Palette = &palette;
  few.ScreenColors = 256;
  const TBitmap32 b = ClipartBitmapOf(Record(Filled(8, 24, 0xF01010, 0)), few);
  EXPECT_EQ(b.Pixel(3, 3), 0xFFFF0000u);
  // A cut-short icon reads as zeros past its end and never fails.
  tLibRec cut = Record(Filled(8, 24, 0xF01010, 0));
  cut.Icon.resize(70);
  EXPECT_EQ(ClipartBitmapOf(cut, few).Width(), 8);
}

class ClipartLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<LibraryImage> images;
    for (int k = 0; k < 3; ++k) {
      LibraryImage li;
      li.data = Filled(16 + 8 * k, 24, 0x102030u * uint32_t(k + 1), 0).Bytes();
      li.width = li.height = 16 + 8 * k;
      li.colors = 257;
      li.bitCount = 24;
      li.groupKey = k;
      images.push_back(std::move(li));
    }
    // The name as a user's file system may have it: found without regard to case.
    library = dir.File("tessarine.icl");
    WriteBytes(library, BuildDocumentLibrary(images));
  }
  TempDir dir;
  std::string library;
  TClipartColors colors;
};

TEST_F(ClipartLibrary, FoundInTheProgramFolderWhateverTheCase) {
  EXPECT_EQ(ClipartLibraryFile("", dir.Path()), library);
  EXPECT_EQ(ClipartLibraryFile(dir.File("missing.icl"), dir.Path()), library);
  EXPECT_EQ(ClipartLibraryFile("", dir.File("nowhere")), "");
  TempDir other;
  WriteText(other.File("Tessarine.Icl"), "x");
  EXPECT_EQ(ClipartLibraryFile(other.File("Tessarine.Icl"), dir.Path()), other.File("Tessarine.Icl"));
}

TEST_F(ClipartLibrary, LoadAppendsAndReplaces) {
  TClipartList list;
  EXPECT_TRUE(LoadClipartFromLibrary(list, 0, library, 0, true, colors));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Tag, 0);
  EXPECT_EQ(list[0].Bitmap.Width(), 16);
  // Position 3 of a three-icon library adds nothing; nor does a missing file.
  EXPECT_FALSE(LoadClipartFromLibrary(list, 0, library, 3, true, colors));
  EXPECT_FALSE(LoadClipartFromLibrary(list, 0, dir.File("none.icl"), 0, true, colors));
  EXPECT_EQ(list.size(), 1u);
  // In place: the third icon replaces the current item.
  EXPECT_TRUE(LoadClipartFromLibrary(list, 0, library, 2, false, colors));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Tag, 2);
  EXPECT_EQ(list[0].Bitmap.Width(), 32);
  EXPECT_EQ(list[0].Bitmap.Pixel(1, 1), 0xFF306090u);
  // A current index outside the list leaves it as it is.
  EXPECT_FALSE(LoadClipartFromLibrary(list, 5, library, 1, false, colors));
  EXPECT_EQ(list[0].Tag, 2);
}

}  // namespace
