// Silicon Graphics pictures (".SGI", ".RGB", ".RGBA", ".BW"): a 512-byte big-endian header, then
// each channel's rows from the bottom, stored verbatim or as run-length rows found through a
// table of row offsets and lengths. 1 to 4 channels (grey, grey and alpha, RGB, RGBA) of 8 or 16
// bits; 16-bit samples keep their high byte. Only read.

#include <algorithm>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

constexpr size_t kHeaderSize = 512;

uint32_t BE32(const uint8_t* p) { return GetBE32(p); }

// One run-length row of `width` samples of `bpc` bytes into `out` (8-bit samples); false when
// the runs end before the row is whole or leave its bytes.
bool UnpackRow(const uint8_t* p, size_t n, int bpc, int width, uint8_t* out) {
  size_t i = 0;
  int x = 0;
  auto next = [&](uint32_t& v) {
    if (n - i < static_cast<size_t>(bpc)) return false;
    v = bpc == 1 ? p[i] : GetBE16(p + i);
    i += static_cast<size_t>(bpc);
    return true;
  };
  while (x < width) {
    uint32_t head = 0;
    if (!next(head)) return false;
    const int count = static_cast<int>(head & 0x7F);
    if (count == 0) return false;
    if (count > width - x) return false;
    if (head & 0x80) {
      for (int k = 0; k < count; ++k) {
        uint32_t v = 0;
        if (!next(v)) return false;
        out[x++] = static_cast<uint8_t>(bpc == 1 ? v : v >> 8);
      }
    } else {
      uint32_t v = 0;
      if (!next(v)) return false;
      std::fill_n(out + x, count, static_cast<uint8_t>(bpc == 1 ? v : v >> 8));
      x += count;
    }
  }
  return true;
}

}  // namespace

RasterImage ReadSgi(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "SGI");
  if (size < kHeaderSize) in.Fail("the header is cut short");
  if (GetBE16(data) != 474) in.Fail("no SGI signature");
  const int storage = data[2];
  const int bpc = data[3];
  const int dimension = GetBE16(data + 4);
  int width = GetBE16(data + 6);
  int height = GetBE16(data + 8);
  int channels = GetBE16(data + 10);
  const uint32_t colormap = BE32(data + 104);
  if (storage > 1) in.Fail("unknown storage " + std::to_string(storage));
  if (bpc != 1 && bpc != 2) in.Fail(std::to_string(bpc) + " bytes per sample");
  if (dimension < 1 || dimension > 3) in.Fail("dimension " + std::to_string(dimension));
  // Screen dumps and colour maps (colormap 1 to 3) hold indices into a map not in the file.
  if (colormap != 0) in.Fail("colour-map pictures are not supported");
  if (dimension == 1) height = 1;
  if (dimension < 3) channels = 1;
  if (channels < 1 || channels > 4) in.Fail(std::to_string(channels) + " channels");
  CheckImageSize(width, height, "SGI");

  const int64_t rows = int64_t{height} * channels;
  const size_t rowBytes = static_cast<size_t>(width) * bpc;
  if (storage == 1) {
    // The two tables must be in the file before anything of the picture's size is allocated;
    // each row costs at least one run per 127 samples.
    const uint64_t tables = kHeaderSize + 8 * static_cast<uint64_t>(rows);
    if (tables > size) in.Fail("the row tables are cut short");
    CheckDataCanFill(static_cast<int64_t>(size) * 127, int64_t{width} * height * channels, "SGI");
  } else {
    CheckDataCanFill(static_cast<int64_t>(size) / bpc, int64_t{width} * height * channels, "SGI");
  }

  RasterImage image;
  image.bitsPerPixel = 8 * bpc * channels;
  image.grayscale = channels <= 2;
  image.compression = storage == 1 ? "rle" : "none";
  // Samples of one channel, rows from the top; unread samples stay 0 (alpha opaque below).
  std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(channels),
                                           std::vector<uint8_t>(static_cast<size_t>(width) * height));
  // Rows counted from the bottom, as stored: a row is whole when every channel has it.
  int rowsWhole = height;
  std::string trouble;
  for (int z = 0; z < channels; ++z) {
    for (int r = 0; r < height; ++r) {
      uint8_t* out = planes[static_cast<size_t>(z)].data() + static_cast<size_t>(height - 1 - r) * width;
      bool ok = true;
      if (storage == 0) {
        const uint64_t at = kHeaderSize + (static_cast<uint64_t>(z) * height + r) * rowBytes;
        ok = at + rowBytes <= size;
        if (ok) {
          const uint8_t* p = data + at;
          for (int x = 0; x < width; ++x) out[x] = bpc == 1 ? p[x] : p[2 * x];
        } else {
          trouble = "the file is cut short";
        }
      } else {
        const size_t entry = static_cast<size_t>(z) * height + r;
        const uint64_t start = BE32(data + kHeaderSize + 4 * entry);
        const uint64_t length = BE32(data + kHeaderSize + 4 * static_cast<size_t>(rows) + 4 * entry);
        if (start > size || length > size - start) {
          ok = false;
          trouble = "the file is cut short";
        } else if (!UnpackRow(data + start, static_cast<size_t>(length), bpc, width, out)) {
          ok = false;
          trouble = "a run leaves its row";
        }
      }
      if (!ok) {
        rowsWhole = std::min(rowsWhole, r);
        break;
      }
    }
  }
  if (rowsWhole == 0) in.Fail(trouble + " (0 of " + std::to_string(height) + " rows read)");
  if (rowsWhole < height) image.damage = {trouble, rowsWhole, height};

  ImageFrame frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      uint8_t r, g, b, a = 255;
      if (channels <= 2) {
        r = g = b = planes[0][i];
        if (channels == 2) a = planes[1][i];
      } else {
        r = planes[0][i], g = planes[1][i], b = planes[2][i];
        if (channels == 4) a = planes[3][i];
      }
      // Rows that the damage left unread stay opaque black.
      if (height - 1 - y >= rowsWhole) a = 255;
      frame.At(x, y) = (TColor32{a} << 24) | (TColor32{r} << 16) | (TColor32{g} << 8) | b;
    }
  image.frames.push_back(std::move(frame));
  return image;
}
