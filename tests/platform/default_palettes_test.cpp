/*
 * Checks the built-in colour tables entry by entry against fixed values, with unused entries
 * required to equal a default PaletteEntry.
 */
#include "platform/default_palettes.h"

#include <gtest/gtest.h>

TEST(DefaultPalettes, DefaultTablesHoldTheStandardColours) {
  const PaletteEntries& t16 = BuiltInDefault16Palette();
  const PaletteEntries& t256 = BuiltInDefault256Palette();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t16[i], t256[i]) << i;
  // Both tables are indexed up to 255, so the entries after the sixteen colours must be zeroed
  // rather than left undefined.
  for (int i = 16; i < 256; ++i) EXPECT_EQ(t16[i], PaletteEntry{}) << i;
  EXPECT_EQ(t256[1], (PaletteEntry{0x80, 0, 0, 0})) << "maroon";
  EXPECT_EQ(t256[16], (PaletteEntry{0, 0, 0xC3, 0}));
  EXPECT_EQ(t256[233], (PaletteEntry{0x54, 0x00, 0x7C, 0}));
  EXPECT_EQ(t256[243], (PaletteEntry{0xF0, 0xF0, 0xF0, 0}));
  EXPECT_EQ(t256[255], (PaletteEntry{0xFF, 0xFF, 0xFF, 0}));
}

TEST(DefaultPalettes, StaticSystemColoursSitAtBothEnds) {
  const PaletteEntries& s = StaticSystemPalette();
  EXPECT_EQ(s[0], (PaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(s[9], (PaletteEntry{0xA6, 0xCA, 0xF0, 0}));
  EXPECT_EQ(s[246], (PaletteEntry{0xFF, 0xFB, 0xF0, 0}));
  EXPECT_EQ(s[255], (PaletteEntry{0xFF, 0xFF, 0xFF, 0}));
  // Indices 10 to 245 separate the ten entries at each end.
  for (int i = 10; i < 246; ++i) EXPECT_EQ(s[i], PaletteEntry{}) << i;
}
