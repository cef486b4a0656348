/*
 * Checks that reads outside the surface give OuterColor, writes outside are dropped, a zero side
 * empties it, and sizes of 70000x1 or 20000x20000 raise EOutOfMemory.
 */
#include <gtest/gtest.h>

#include "paint/bitmap32.h"
#include "platform/errors.h"

TEST(TBitmap32Core, SizeAccessAndLimits) {
  TBitmap32 b(3, 2);
  EXPECT_EQ(b.Width(), 3);
  b.Clear(0xFF112233);
  b.SetPixel(2, 1, 0x80FFFFFF);
  EXPECT_EQ(b.ScanLine(1)[2], 0x80FFFFFFu);
  b.OuterColor = 0x12345678;
  EXPECT_EQ(b.PixelS(-1, 0), 0x12345678u);
  b.SetPixelS(5, 5, 0);  // ignored
  b.SetSize(0, 10);
  EXPECT_TRUE(b.Empty());
  EXPECT_THROW(b.SetSize(70000, 1), EOutOfMemory);
  EXPECT_THROW(b.SetSize(20000, 20000), EOutOfMemory);
}
