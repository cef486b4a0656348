// Silicon Graphics pictures (".SGI", ".RGB", ".RGBA", ".BW"): a 512-byte big-endian header, then
// each channel's rows from the bottom, stored verbatim or as run-length rows found through a
// table of row offsets and lengths. 1 to 4 channels (grey, grey and alpha, RGB, RGBA) of 8 or 16
// bits; 16-bit samples keep their high byte. Only read.

#include <algorithm>
#include <utility>
#include <vector>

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

// The bytes of the file that the run-length rows' spans cover, each byte counted once however
// many rows share it; spans outside the file count nothing.
uint64_t RunBytesCovered(const uint8_t* data, size_t size, size_t rows) {
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  spans.reserve(rows);
  for (size_t i = 0; i < rows; ++i) {
    const uint64_t start = BE32(data + kHeaderSize + 4 * i), length = BE32(data + kHeaderSize + 4 * (rows + i));
    if (start <= size && length <= size - start && length > 0) spans.emplace_back(start, start + length);
  }
  std::sort(spans.begin(), spans.end());
  uint64_t covered = 0, reached = 0;
  for (const auto& [from, to] : spans) {
    if (to <= reached) continue;
    covered += to - std::max(from, reached);
    reached = to;
  }
  return covered;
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
  const int64_t samples = int64_t{width} * height * channels;
  const size_t rowBytes = static_cast<size_t>(width) * bpc;
  if (storage == 1) {
    // The two tables must be in the file before anything of the picture's size is allocated.
    const uint64_t tables = kHeaderSize + 8 * static_cast<uint64_t>(rows);
    if (tables > size) in.Fail("the row tables are cut short");
    // Rows may share their runs, so what the rows can give is bounded by the bytes their runs
    // cover, not by the size of the file: a table of rows all naming one run is a few bytes
    // claiming the whole picture. A run of two samples' bytes gives at most 127 samples.
    const uint64_t covered = RunBytesCovered(data, size, static_cast<size_t>(rows));
    const int64_t provable = static_cast<int64_t>(covered / (2 * static_cast<uint64_t>(bpc))) * 127;
    if (samples > kFreeShortArea && provable < samples / kMinDataShare)
      in.Fail("insufficient image data: the rows' runs cover " + std::to_string(covered) +
              " bytes, which give at most " + std::to_string(provable) + " of the picture's " +
              std::to_string(samples) + " samples");
  } else {
    CheckDataCanFill(static_cast<int64_t>(size) / bpc, samples, "SGI");
  }

  RasterImage image;
  image.bitsPerPixel = 8 * bpc * channels;
  image.grayscale = channels <= 2;
  image.compression = storage == 1 ? "rle" : "none";
  // Each channel's rows go straight into the picture's pixels, one row of samples at a time;
  // samples never read stay 0 and alpha opaque.
  ImageFrame frame(width, height);
  std::vector<uint8_t> samplesOfRow(static_cast<size_t>(width));
  // Rows counted from the bottom, as stored: a row is whole when every channel has it.
  int rowsWhole = height;
  std::string trouble;
  for (int z = 0; z < channels; ++z) {
    // Grey goes to red, green and blue; the second of two channels and the fourth are alpha.
    const TColor32 mask =
        channels <= 2 ? (z == 0 ? 0x00FFFFFFu : 0xFF000000u) : (z == 3 ? 0xFF000000u : 0x00FF0000u >> (8 * z));
    const TColor32 spread =
        channels <= 2 ? (z == 0 ? 0x00010101u : 0x01000000u) : (z == 3 ? 0x01000000u : 0x00010000u >> (8 * z));
    for (int r = 0; r < height; ++r) {
      uint8_t* out = samplesOfRow.data();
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
      TColor32* pixels = frame.pixels.data() + static_cast<size_t>(height - 1 - r) * width;
      for (int x = 0; x < width; ++x) pixels[x] = (pixels[x] & ~mask) | out[x] * spread;
    }
  }
  if (rowsWhole == 0) in.Fail(trouble + " (0 of " + std::to_string(height) + " rows read)");
  if (rowsWhole < height) {
    image.damage = {trouble, rowsWhole, height};
    // Rows that the damage left unread stay opaque.
    for (int y = 0; y < height - rowsWhole; ++y)
      for (int x = 0; x < width; ++x) frame.At(x, y) |= 0xFF000000u;
  }
  image.frames.push_back(std::move(frame));
  return image;
}
