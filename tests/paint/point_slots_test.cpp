// The point lists of drawing objects: zeros until written, copied by value.
#include <gtest/gtest.h>

#include "paint/bitmap_layer.h"

TEST(PointSlots, ReadAsZerosUntilWrittenAndCopiedByValue) {
  TObjectPoints a;
  const TObjectPoints& view = a;
  EXPECT_EQ(view[0], TPoint{});
  EXPECT_EQ(view[kMaxObjectPoints], TPoint{});
  EXPECT_EQ(view, TObjectPoints{});

  a[3] = {7, 8};
  TObjectPoints b = a;
  b[3] = {1, 1};
  EXPECT_EQ(a[3], (TPoint{7, 8}));  // the copy has its own points
  EXPECT_FALSE(a == b);

  TObjectPoints c;
  c = a;
  EXPECT_EQ(c, a);
  c = TObjectPoints{};  // an unwritten list overwrites a written one with zeros
  EXPECT_EQ(static_cast<const TObjectPoints&>(c)[3], TPoint{});
  c = c;
  EXPECT_EQ(c, TObjectPoints{});

  int sum = 0, slots = 0;
  for (const TPoint& p : view) {
    sum += p.X + p.Y;
    ++slots;
  }
  EXPECT_EQ(sum, 15);
  EXPECT_EQ(slots, kObjectPointSlots);

  TObjectPrecisePoints precise;
  precise.data()[kMaxObjectPoints] = {0.5, 2};
  EXPECT_EQ(precise[kMaxObjectPoints], (TDoublePoint{0.5, 2}));
}
