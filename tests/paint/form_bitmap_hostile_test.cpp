// Run-length bitmaps whose header claims far more than their data holds: the form bitmap's
// loader refuses them before allocating the picture, and a cut one is refused whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "paint/form_bitmap.h"
#include "platform/byte_order.h"
#include "platform/errors.h"

namespace {

// 73 bytes: a file header, a 40-byte header claiming width x height pixels with one colour,
// that colour, and 15 bytes of runs: 255 pixels, a delta 200 right and 200 up, 255, 100 and 55
// pixels, the end of the bitmap and a stray byte.
std::vector<uint8_t> Claiming(uint32_t width, uint32_t height, uint16_t bits, uint32_t compression) {
  static const uint8_t kRuns[15] = {255, 0, 0, 2, 200, 200, 255, 0, 100, 0, 55, 0, 0, 1, 7};
  std::vector<uint8_t> d(58 + sizeof kRuns, 0);
  d[0] = 'B';
  d[1] = 'M';
  PutLE32(&d[2], 73);
  PutLE32(&d[10], 58);
  PutLE32(&d[14], 40);
  PutLE32(&d[18], width);
  PutLE32(&d[22], height);
  PutLE16(&d[26], 1);
  PutLE16(&d[28], bits);
  PutLE32(&d[30], compression);
  PutLE32(&d[34], 15);
  PutLE32(&d[46], 1);
  PutLE32(&d[50], 1);
  d[54] = 0x20;  // blue, green, red
  d[55] = 0x40;
  d[56] = 0x60;
  std::copy(std::begin(kRuns), std::end(kRuns), d.begin() + 58);
  return d;
}

TEST(FormBitmapHostile, RunLengthHeadersClaimingHugePicturesAreRefused) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"RLE8 9220 x 32817", Claiming(9220, 32817, 8, 1)},
      {"RLE8 8000 x 8000", Claiming(8000, 8000, 8, 1)},
      {"RLE4 16000 x 4000", Claiming(16000, 4000, 4, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.bytes.size(), 73u);
    TBitmap b(2, 2, pf8bit);
    b.SetPixelValue(1, 1, 5);
    EXPECT_THROW(b.LoadFromStream(c.bytes), EInOutError);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.PixelValue(1, 1), 5u);
  }
  // The same runs in a picture they can fill are a picture.
  TBitmap b;
  b.LoadFromStream(Claiming(1000, 300, 8, 1));
  EXPECT_EQ(b.Width(), 1000);
  EXPECT_EQ(b.PixelColor(0, 299), MakeColor32(0x60, 0x40, 0x20));
}

TEST(FormBitmapHostile, ARunLengthBitmapCutShortIsRefused) {
  std::vector<uint8_t> bytes = Claiming(1000, 300, 8, 1);
  bytes.resize(bytes.size() - 3);  // the end-of-bitmap mark and the stray byte
  TBitmap b(3, 3, pf24bit);
  EXPECT_THROW(b.LoadFromStream(bytes), EInOutError);
  EXPECT_EQ(b.Width(), 3);
}

}  // namespace
