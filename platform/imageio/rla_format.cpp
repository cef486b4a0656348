// Wavefront run-length pictures (".RLA", ".RPF"): a 740-byte big-endian header whose active
// window gives the size, a table of one offset per row (rows from the bottom), and each row's
// colour channels then its matte (alpha) channel, each as a 16-bit byte count and byte runs: a
// count byte below 128 repeats the next byte count + 1 times, one from 128 up is followed by
// 256 - count literal bytes. 8 bits a channel, 1 (grey) or 3 colour channels; the auxiliary
// channels are not read. Only read.

#include <algorithm>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

constexpr size_t kHeaderSize = 740;

int S16(const uint8_t* p) { return static_cast<int16_t>(GetBE16(p)); }

// One channel's runs into out[0..width); false when they end early or leave the row.
bool UnpackChannel(const uint8_t* p, size_t n, uint8_t* out, int width) {
  size_t i = 0;
  int x = 0;
  while (x < width) {
    if (i >= n) return false;
    const int count = p[i++];
    if (count < 128) {
      if (i >= n || count + 1 > width - x) return false;
      std::fill_n(out + x, count + 1, p[i++]);
      x += count + 1;
    } else {
      const int literal = 256 - count;
      if (static_cast<size_t>(literal) > n - i || literal > width - x) return false;
      std::copy_n(p + i, literal, out + x);
      i += static_cast<size_t>(literal);
      x += literal;
    }
  }
  return true;
}

}  // namespace

RasterImage ReadRla(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "RLA");
  if (size < kHeaderSize) in.Fail("the header is cut short");
  const int left = S16(data + 8), right = S16(data + 10), bottom = S16(data + 12), top = S16(data + 14);
  const int colours = S16(data + 20), mattes = S16(data + 22);
  const int channelBits = S16(data + 658), matteBits = S16(data + 662);
  const int64_t width = int64_t{right} - left + 1, height = int64_t{top} - bottom + 1;
  if (width < 1 || height < 1) in.Fail("its active window is empty");
  if (colours != 1 && colours != 3) in.Fail(std::to_string(colours) + " colour channels");
  if (mattes < 0 || mattes > 1) in.Fail(std::to_string(mattes) + " matte channels");
  // Old files leave the bit counts 0, meaning 8.
  if ((channelBits != 0 && channelBits != 8) || (mattes > 0 && matteBits != 0 && matteBits != 8))
    in.Fail(std::to_string(channelBits) + "-bit channels are not supported");
  CheckImageSize(width, height, "RLA");
  const uint64_t tableEnd = kHeaderSize + 4 * static_cast<uint64_t>(height);
  if (tableEnd > size) in.Fail("the table of rows is cut short");
  // Each channel of a row costs at least its 2-byte count and one run of 2 bytes per 128.
  const int channels = colours + mattes;
  CheckDataCanFill(static_cast<int64_t>(size) * 32, width * height * channels, "RLA");

  RasterImage image;
  image.bitsPerPixel = 8 * channels;
  image.grayscale = colours == 1;
  image.compression = "rle";
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  ImageFrame frame(w, h);
  std::vector<uint8_t> planes(static_cast<size_t>(channels) * w);
  int rowsRead = 0;
  std::string trouble;
  for (int r = 0; r < h; ++r) {
    uint64_t at = GetBE32(data + kHeaderSize + 4 * static_cast<size_t>(r));
    bool ok = true;
    for (int c = 0; c < channels && ok; ++c) {
      if (at + 2 > size) {
        ok = false;
        trouble = "the file is cut short";
        break;
      }
      const size_t n = GetBE16(data + at);
      at += 2;
      if (n > size - at) {
        ok = false;
        trouble = "the file is cut short";
      } else if (!UnpackChannel(data + at, n, planes.data() + static_cast<size_t>(c) * w, w)) {
        ok = false;
        trouble = "a run leaves its row";
      }
      at += n;
    }
    if (!ok) break;
    TColor32* out = &frame.pixels[static_cast<size_t>(h - 1 - r) * w];
    const uint8_t* p = planes.data();
    for (int x = 0; x < w; ++x) {
      const uint8_t red = p[x];
      const uint8_t green = colours == 3 ? p[w + x] : red, blue = colours == 3 ? p[2 * w + x] : red;
      const uint8_t alpha = mattes ? p[static_cast<size_t>(colours) * w + x] : 255;
      out[x] = MakeColor32(red, green, blue, alpha);
    }
    ++rowsRead;
  }
  if (rowsRead == 0) in.Fail(trouble + " (0 of " + std::to_string(h) + " rows read)");
  if (rowsRead < h) image.damage = {trouble, rowsRead, h};
  image.frames.push_back(std::move(frame));
  return image;
}
