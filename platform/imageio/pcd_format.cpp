// Photo-CD pictures: the base picture of 768 x 512 only (the larger ones are coded in a way of
// their own). It is stored as pairs of luma lines followed by the two chroma lines of half
// width that both share, in Photo YCC; the orientation byte turns it a quarter either way.

#include <algorithm>
#include <cmath>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

constexpr size_t kSector = 2048;
constexpr size_t kBaseOffset = 96 * kSector;  // where the base picture starts
constexpr int kWidth = 768, kHeight = 512;

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Photo YCC to RGB: luma scaled by 1.3584, chroma centred on 156 (C1) and 137 (C2).
TColor32 FromPhotoYcc(int y, int c1, int c2) {
  const double l = 1.3584 * y;
  const double b = c1 - 156, r = c2 - 137;
  return MakeColor32(Clamp(l + 1.8215 * r), Clamp(l - 0.4302 * b - 0.9271 * r), Clamp(l + 2.2179 * b), 255);
}

}  // namespace

RasterImage ReadPcd(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "Photo-CD");
  in.Seek(kSector);
  const uint8_t* header = in.Take(kSector);
  if (!std::equal(header, header + 4, "PCD_")) in.Fail("no Photo-CD signature");
  const int orientation = header[1538] & 3;

  ImageFrame frame(kWidth, kHeight);
  // Two lines of luma and one each of the half-width chroma.
  constexpr size_t kPairBytes = 3 * kWidth;
  const size_t available = size > kBaseOffset ? size - kBaseOffset : 0;
  const int pairs = static_cast<int>(std::min<size_t>(available / kPairBytes, kHeight / 2));
  if (pairs < kHeight / 2)
    in.Fail("the base picture is cut short (" + std::to_string(2 * pairs) + " of " + std::to_string(kHeight) +
            " rows read)");
  for (int pair = 0; pair < pairs; ++pair) {
    const uint8_t* p = data + kBaseOffset + static_cast<size_t>(pair) * kPairBytes;
    const uint8_t* c1 = p + 2 * kWidth;
    const uint8_t* c2 = c1 + kWidth / 2;
    for (int line = 0; line < 2; ++line)
      for (int x = 0; x < kWidth; ++x)
        frame.At(x, 2 * pair + line) = FromPhotoYcc(p[line * kWidth + x], c1[x / 2], c2[x / 2]);
  }

  RasterImage image;
  image.bitsPerPixel = 24;
  image.compression = "none";
  image.dpiX = image.dpiY = 72;
  if (orientation == 1 || orientation == 3) {
    // 1: a quarter turn to the left, 3: to the right.
    ImageFrame turned(kHeight, kWidth);
    for (int y = 0; y < kWidth; ++y)
      for (int x = 0; x < kHeight; ++x)
        turned.At(x, y) = orientation == 1 ? frame.At(kWidth - 1 - y, x) : frame.At(y, kHeight - 1 - x);
    frame = std::move(turned);
  }
  image.frames.push_back(std::move(frame));
  return image;
}
