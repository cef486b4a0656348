/*
 * Checks the program-wide palette on several display depths: the table it starts with, the table a
 * colour count selects, and when realising it reaches the screen. Its state is global, so the
 * fixture sets the depth and puts both default tables back before it starts the palette, and
 * starts it again after each test. Each test calls StartOn first, and a second call within a test
 * switches the display.
 */
#include <gtest/gtest.h>

#include "common/app_palette.h"
#include "common/shared_helpers.h"

namespace {

// Each case starts the palette module afresh on a chosen display depth.
class AppPaletteTest : public ::testing::Test {
 protected:
  void StartOn(int bits) {
    SetDisplayBitsPerPixel(bits);
    Default16Palette() = BuiltInDefault16Palette();
    Default256Palette() = BuiltInDefault256Palette();
    StartAppPalette();
  }
  // Runs after a failed test too, and gives the next test a palette again when this one has ended
  // it.
  void TearDown() override {
    SetDisplayBitsPerPixel(0);
    StartAppPalette();
  }
};

TEST_F(AppPaletteTest, StartsWithTheDefaultWorkingPaletteOnEveryDisplay) {
  for (int bits : {8, 24, 32}) {
    StartOn(bits);
    ASSERT_TRUE(AppPalette()) << bits;
    EXPECT_EQ(AppPalette()->entries, BuiltInDefault256Palette()) << bits;
    EXPECT_EQ(AppPaletteColor(9), 0x0000FFu) << "entry 9 is pure red, red in the low byte";
    EXPECT_EQ(AppPaletteColor(12), 0xFF0000u) << "entry 12 is pure blue";
  }
  StartOn(8);
  EXPECT_EQ(ScreenColors(), 256);
  EXPECT_EQ(AppPaletteSize(), 256);
  StartOn(24);
  EXPECT_EQ(ScreenColors(), 16777216);
  EXPECT_EQ(AppPaletteSize(), 16777216);
}

TEST_F(AppPaletteTest, SetEntriesChoosesTheTableByCount) {
  StartOn(24);
  PaletteEntries grey{};
  // The flag value 7 is there so that its clearing can be seen at entry 77 below.
  for (int i = 0; i < 256; ++i) grey[i] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 7};
  struct Case {
    int count;
    const PaletteEntries* expected;
  } cases[] = {{16, &BuiltInDefault16Palette()}, {2, &BuiltInDefault256Palette()},
               {16777216, &BuiltInDefault256Palette()}};
  // Of the counts tried here only 256 takes the caller's entries; 16, 2 and 16777216 pass the grey
  // table over for a built-in one, yet the count is still kept as the size.
  for (const Case& c : cases) {
    SetAppPaletteEntries(grey, c.count);
    EXPECT_EQ(AppPaletteSize(), c.count);
    EXPECT_EQ(AppPalette()->entries, *c.expected) << c.count;
  }
  SetAppPaletteEntries(grey, 256);
  EXPECT_EQ(AppPalette()->entries[77], (PaletteEntry{77, 77, 77, 0})) << "flags are cleared";
}

TEST_F(AppPaletteTest, RealisingDoesNothingOnTrueColourAndFillsTheScreenOnAPaletteDisplay) {
  StartOn(24);
  EXPECT_FALSE(RealizeAppPalette());
  PaletteHandle system;
  ASSERT_TRUE(CreateSystemPalette(system));
  EXPECT_EQ(system->count, 256);
  for (const PaletteEntry& e : system->entries) EXPECT_EQ(e, PaletteEntry{}) << "a true-colour display supplies no entries";

  StartOn(8);
  EXPECT_TRUE(RealizeAppPalette());
  ASSERT_TRUE(CreateSystemPalette(system));
  EXPECT_EQ(system->entries[100], BuiltInDefault256Palette()[100]) << "the realised palette is now on screen";
  EXPECT_EQ(system->entries[255], (PaletteEntry{255, 255, 255, 0})) << "static colours stay";
  PaletteHandle small;
  ASSERT_TRUE(CreateSystemPalette16(small));
  EXPECT_EQ(small->count, 16);
}

TEST_F(AppPaletteTest, NothingIsRealisedWithoutTheProgramPalette) {
  StartOn(8);
  PaletteHandle other;
  CreateSystemPalette(other);
  EndAppPalette();
  EXPECT_FALSE(AppPalette());
  EXPECT_FALSE(RealizePaletteOnScreen(other, true));
  // With no palette a lookup gives 0, where entry 9 was pure red.
  EXPECT_EQ(AppPaletteColor(9), 0u);
  SetAppPaletteEntries(BuiltInDefault256Palette(), 256);  // must not crash
  EXPECT_EQ(AppPaletteSize(), 256);
}

}  // namespace
