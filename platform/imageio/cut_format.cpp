// Dr. Halo pictures: 8-bit colour indices in run-length lines, the colours in a ".pal" file of
// the same name beside the picture. Without it index i shows as grey level i. Only read.

#include <algorithm>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

// The palette file: a 40-byte header ("AH", version, size, type, board, mode, highest index,
// highest red, green and blue), then 16-bit red, green and blue per index; an entry never
// straddles the file's 512-byte blocks.
LogPalette ReadHaloPalette(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "Dr. Halo palette");
  if (size < 40 || data[0] != 'A' || data[1] != 'H') in.Fail("no palette signature");
  in.Seek(12);
  const int maxIndex = in.U16();
  const int maxRed = in.U16(), maxGreen = in.U16(), maxBlue = in.U16();
  in.Seek(40);
  LogPalette palette;
  palette.count = std::min(256, maxIndex + 1);
  auto scale = [](int v, int max) {
    if (max == 0 || max == 255) return static_cast<uint8_t>(std::min(v, 255));
    return static_cast<uint8_t>(std::min<int64_t>(255, (int64_t{v} * 255 + max / 2) / max));
  };
  for (int i = 0; i < palette.count; ++i) {
    if (in.Position() % 512 > 512 - 6) in.Seek((in.Position() / 512 + 1) * 512);
    const int r = in.U16(), g = in.U16(), b = in.U16();
    palette.entries[i] = {scale(r, maxRed), scale(g, maxGreen), scale(b, maxBlue), 0};
  }
  return palette;
}

}  // namespace

RasterImage ReadCut(const uint8_t* data, size_t size) { return ReadCutWithPalette(data, size, nullptr, 0); }

RasterImage ReadCutWithPalette(const uint8_t* data, size_t size, const uint8_t* palette, size_t paletteSize) {
  ByteReader in(data, size, "Dr. Halo");
  const int width = in.U16();
  const int height = in.U16();
  in.Skip(2);
  CheckImageSize(width, height, "Dr. Halo");
  auto cutShort = [&](int rowsRead) {
    in.Fail("the file is cut short (" + std::to_string(rowsRead) + " of " + std::to_string(height) + " rows read)");
  };
  // A run of at most 127 pixels costs two bytes: a short file cannot claim a big picture.
  constexpr int64_t kFreeArea = int64_t{1} << 20;
  if (int64_t{width} * height > std::max<int64_t>(kFreeArea, int64_t{128} * static_cast<int64_t>(size)))
    in.Fail("its " + std::to_string(size) + " bytes cannot hold a picture of " + std::to_string(width) + " x " +
            std::to_string(height));

  RasterImage image;
  if (palette != nullptr) {
    image.palette = ReadHaloPalette(palette, paletteSize);
  } else {
    image.palette.count = 256;
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<uint8_t>(i);
      image.palette.entries[i] = {v, v, v, 0};
    }
    image.grayscale = true;
  }
  image.bitsPerPixel = 8;
  image.compression = "rle";
  image.dpiX = image.dpiY = 72;
  ImageFrame frame(width, height);
  std::vector<uint8_t> line(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    // A cut file keeps the lines read before the cut; a file without one whole line is refused.
    if (in.Remaining() < 2 || GetLE16(in.Data() + in.Position()) > in.Remaining() - 2) {
      if (y == 0) cutShort(0);
      image.damage = EndedEarly(y, height);
      break;
    }
    const size_t n = in.U16();
    const uint8_t* p = in.Take(n);
    std::fill(line.begin(), line.end(), 0);
    // Runs: a count in the low 7 bits, the high bit for one repeated byte; a count of 0 ends
    // the line. Runs beyond the picture's width are cut.
    size_t i = 0, x = 0;
    while (i < n && x < line.size()) {
      const uint8_t head = p[i++];
      const size_t count = std::min<size_t>(head & 0x7F, line.size() - x);
      if ((head & 0x7F) == 0) break;
      if (head & 0x80) {
        if (i >= n) break;
        std::fill_n(line.begin() + static_cast<ptrdiff_t>(x), count, p[i++]);
      } else {
        const size_t literal = std::min<size_t>(count, n - i);
        std::copy_n(p + i, literal, line.begin() + static_cast<ptrdiff_t>(x));
        i += head & 0x7F;
      }
      x += count;
    }
    for (int px = 0; px < width; ++px) frame.At(px, y) = image.palette.Color32(line[static_cast<size_t>(px)]);
  }
  image.frames.push_back(std::move(frame));
  return image;
}
