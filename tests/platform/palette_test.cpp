/*
 * Checks the nearest-colour search of a palette, including ties and no entries.
 */
#include "platform/palette.h"

#include <gtest/gtest.h>

TEST(LogPalette, NearestIndexPrefersTheFirstOfEqualDistances) {
  LogPalette p;
  p.count = 3;
  p.entries[0] = {0, 0, 0, 0};
  p.entries[1] = {255, 255, 255, 0};
  p.entries[2] = {255, 255, 255, 0};
  EXPECT_EQ(p.NearestIndex(MakeColor32(10, 10, 10)), 0);
  EXPECT_EQ(p.NearestIndex(MakeColor32(250, 250, 250)), 1);
  EXPECT_EQ(p.Color32(1), 0xFFFFFFFFu);
  // With no entries to compare, the index is still 0.
  LogPalette empty;
  EXPECT_EQ(empty.NearestIndex(0xFF123456), 0);
}
