/*
 * Pins down the rounding, truncating and scaling rules of the numeric helpers, with negative
 * values and failures.
 */
#include "platform/numeric.h"

#include <gtest/gtest.h>

TEST(Numeric, RoundGoesHalfToEven) {
  struct Case {
    double in;
    int64_t out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
               {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {1e9 + 0.5, 1000000000}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(Numeric, TruncDivModGoTowardZero) {
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
  EXPECT_EQ(Div(-7, 2), -3);
  // The remainder takes the dividend's sign: -7 = -3 * 2 - 1.
  EXPECT_EQ(Mod(-7, 2), -1);
  EXPECT_EQ(Mod(7, -2), 1);
}

TEST(Numeric, MulDivRoundsHalfAwayFromZeroAndFlagsFailures) {
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(7, 1, 3), 2);
  EXPECT_EQ(MulDiv(100000, 100000, 100000), 100000);  // 64-bit product
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  // The result exceeds 32 bits, which gives -1 just as a zero divisor does.
  EXPECT_EQ(MulDiv(0x7FFFFFFF, 4, 1), -1);
}
