// Windows and OS/2 bitmaps: core (12-byte), OS/2 2.x (16 to 64-byte) and Windows information
// headers (40, 52, 56, 108, 124 bytes); 1, 2, 4, 8, 16, 24 and 32 bits; RLE4, RLE8 and bit
// fields. Writes 1, 4, 8, 24 and 32 bits with the core, Windows 3 or OS/2 2.x header, and
// RLE for 4 and 8 bits.

#include <algorithm>
#include <cstring>
#include <cmath>
#include <utility>

#include "platform/byte_order.h"
#include "platform/imageio/byte_reader.h"
#include "platform/imageio/dib.h"
#include "platform/imageio/image_codecs.h"

namespace {

// Above this many pixels per metre (about 25,400 dots per inch) a header is taken as corrupt.
constexpr int32_t kMaxPelsPerMeter = 1000000;

}  // namespace

RasterImage ReadBmp(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "BMP");
  if (size < 2 || data[0] != 'B' || data[1] != 'M') in.Fail("missing BM signature");
  in.Seek(2);
  uint32_t fileSize = in.U32();
  in.Skip(4);
  uint32_t bitsOffset = in.U32();
  if (fileSize > static_cast<uint64_t>(kMaxImageBytes) + 65536 * 4) in.Fail("the file size field is implausible");

  ImageDamage damage;
  Dib dib = ParseDib(data, size, in.Position(), bitsOffset, "BMP", &damage, DibPixels::Colors);
  const DibHeader h = dib.header;
  const int32_t xPels = h.xPelsPerMeter, yPels = h.yPelsPerMeter;
  if (xPels > kMaxPelsPerMeter || yPels > kMaxPelsPerMeter || xPels < 0 || yPels < 0) in.Fail("implausible resolution");

  RasterImage image;
  image.damage = damage;
  // 16-bit pixels with an alpha bit-field carry an alpha channel, as 32-bit ones do; said as 16
  // bits, the picture would be opened opaque.
  image.bitsPerPixel = h.bits == 16 && h.masks[3] ? 32 : h.bits;
  image.dpiX = xPels * 0.0254;
  image.dpiY = yPels * 0.0254;
  image.options.bmpVersion = h.Core() ? BmpVersion::Os2v1 : h.Os2v2() ? BmpVersion::Os2v2 : BmpVersion::Windows3;
  image.compression = h.compression == kDibRle8   ? "rle8"
                      : h.compression == kDibRle4 ? "rle4"
                      : h.compression == kDibRgb  ? "none"
                                                  : "bitfields";
  image.options.bmpRle = h.Rle();
  if (h.bits <= 8) image.palette = dib.colors;

  ImageFrame frame;
  frame.width = h.width;
  frame.height = h.height;
  frame.pixels = DibArgb(std::move(dib));
  image.frames.push_back(std::move(frame));
  return image;
}

namespace {

int WrittenBits(const RasterImage& image, bool core) {
  int bits = image.bitsPerPixel;
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  if (bits <= 24 || core) return 24;
  return 32;
}

void PackRow(const IndexedPixels* indexed, const ImageFrame& frame, int bits, int y, uint8_t* row) {
  const int w = frame.width;
  const TColor32* line = frame.pixels.data() + static_cast<size_t>(y) * w;
  switch (bits) {
    case 1:
      for (int x = 0; x < w; ++x) row[x >> 3] |= static_cast<uint8_t>((indexed->At(x, y) & 1) << (7 - (x & 7)));
      break;
    case 4:
      for (int x = 0; x < w; ++x) row[x >> 1] |= static_cast<uint8_t>((indexed->At(x, y) & 15) << ((x & 1) ? 0 : 4));
      break;
    case 8:
      for (int x = 0; x < w; ++x) row[x] = indexed->At(x, y);
      break;
    case 24:
      for (int x = 0; x < w; ++x, row += 3) {
        const TColor32 c = line[x];
        row[0] = BlueOf(c);
        row[1] = GreenOf(c);
        row[2] = RedOf(c);
      }
      break;
    default:
      // 0xAARRGGBB on this little-endian CPU is B, G, R, A in memory: the row as it stands.
      std::memcpy(row, line, static_cast<size_t>(w) * 4);
      break;
  }
}

// RLE8 or RLE4 for one row of indices: repeated runs as encoded runs, the rest in absolute
// runs of at least three pixels (shorter ones as encoded runs of one or two).
void EncodeRleRow(const uint8_t* idx, int width, bool four, ByteWriter& out) {
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 255 && idx[x + run] == idx[x]) ++run;
    if (run >= 3 || x + run >= width) {
      out.U8(static_cast<uint8_t>(run));
      out.U8(four ? static_cast<uint8_t>(idx[x] << 4 | idx[x]) : idx[x]);
      x += run;
      continue;
    }
    // Literal stretch until a run of three starts.
    int n = 0;
    while (x + n < width && n < 255) {
      if (x + n + 2 < width && idx[x + n] == idx[x + n + 1] && idx[x + n] == idx[x + n + 2]) break;
      ++n;
    }
    if (n < 3) {
      for (int i = 0; i < n; ++i) {
        out.U8(1);
        out.U8(four ? static_cast<uint8_t>(idx[x + i] << 4) : idx[x + i]);
      }
    } else {
      out.U8(0);
      out.U8(static_cast<uint8_t>(n));
      int bytes = four ? (n + 1) / 2 : n;
      for (int i = 0; i < bytes; ++i) {
        if (four) {
          uint8_t hi = idx[x + 2 * i], lo = 2 * i + 1 < n ? idx[x + 2 * i + 1] : 0;
          out.U8(static_cast<uint8_t>(hi << 4 | lo));
        } else {
          out.U8(idx[x + i]);
        }
      }
      if (bytes & 1) out.U8(0);
    }
    x += n;
  }
  out.U8(0);
  out.U8(0);
}

}  // namespace

std::vector<uint8_t> EncodeDib(const ImageFrame& frame, int bits, const LogPalette& palette, bool bottomUp) {
  RasterImage image;
  image.bitsPerPixel = bits;
  image.palette = palette;
  IndexedPixels indexed;
  if (bits <= 8) indexed = IndexFrame(image, frame, bits);
  const size_t stride = DibRowBytes(frame.width, bits);
  ByteWriter out;
  int colors = bits <= 8 ? (1 << bits) : 0;
  out.U32(40);
  out.S32(frame.width);
  out.S32(bottomUp ? frame.height : -frame.height);
  out.U16(1);
  out.U16(static_cast<uint16_t>(bits));
  out.U32(kDibRgb);
  out.U32(static_cast<uint32_t>(stride * frame.height));
  out.S32(0);
  out.S32(0);
  out.U32(static_cast<uint32_t>(colors));
  out.U32(0);
  for (int i = 0; i < colors; ++i) {
    const PaletteEntry& e = indexed.palette.entries[i];
    out.U8(e.blue);
    out.U8(e.green);
    out.U8(e.red);
    out.U8(0);
  }
  std::vector<uint8_t> row(stride);
  for (int i = 0; i < frame.height; ++i) {
    int y = bottomUp ? frame.height - 1 - i : i;
    std::fill(row.begin(), row.end(), 0);
    PackRow(&indexed, frame, bits, y, row.data());
    out.Append(row.data(), row.size());
  }
  return std::move(out.Bytes());
}

std::vector<uint8_t> WriteBmp(const RasterImage& image, const std::string& extension) {
  const ImageFrame& frame = image.First();
  const BmpVersion version = image.options.bmpVersion;
  const bool core = version == BmpVersion::OldWindows || version == BmpVersion::Os2v1;
  const bool os2v2 = version == BmpVersion::Os2v2;
  const int bits = WrittenBits(image, core || os2v2);
  const bool rle = (image.options.bmpRle || extension == ".RLE") && !core && (bits == 4 || bits == 8);
  if (core && (frame.width > 65535 || frame.height > 65535))
    throw EInvalidImage("Image too large for this bitmap version");

  IndexedPixels indexed;
  if (bits <= 8) indexed = IndexFrame(image, frame, bits);
  const int colors = bits <= 8 ? (1 << bits) : 0;
  const uint32_t headerSize = core ? 12 : os2v2 ? 64 : 40;
  const uint32_t paletteBytes = static_cast<uint32_t>(colors * (core ? 3 : 4));
  const size_t stride = DibRowBytes(frame.width, bits);

  // Run-length rows are encoded first, their size unknown; plain rows are packed straight into
  // the file once its header is written, with room for all of it taken at once.
  ByteWriter pixels;
  if (rle) {
    pixels.Bytes().reserve(static_cast<size_t>(frame.width) * frame.height / 4 + 64);
    for (int y = frame.height - 1; y >= 0; --y)
      EncodeRleRow(indexed.indices.data() + static_cast<size_t>(y) * frame.width, frame.width, bits == 4, pixels);
    if (!pixels.Bytes().empty()) pixels.Bytes().back() = 1;  // the last end-of-line ends the bitmap
  }
  const size_t pixelBytes = rle ? pixels.Size() : stride * static_cast<size_t>(frame.height);

  const uint32_t offset = 14 + headerSize + paletteBytes;
  ByteWriter out;
  out.Bytes().reserve(offset + pixelBytes);
  out.U8('B');
  out.U8('M');
  out.U32(static_cast<uint32_t>(offset + pixelBytes));
  out.U32(0);
  out.U32(offset);
  out.U32(headerSize);
  if (core) {
    out.U16(static_cast<uint16_t>(frame.width));
    out.U16(static_cast<uint16_t>(frame.height));
    out.U16(1);
    out.U16(static_cast<uint16_t>(bits));
  } else {
    auto ppm = [](double dpi) { return static_cast<int32_t>(std::lround(std::clamp(dpi, 0.0, 25000.0) / 0.0254)); };
    out.S32(frame.width);
    out.S32(frame.height);
    out.U16(1);
    out.U16(static_cast<uint16_t>(bits));
    out.U32(rle ? (bits == 8 ? kDibRle8 : kDibRle4) : kDibRgb);
    out.U32(static_cast<uint32_t>(pixelBytes));
    out.S32(ppm(image.dpiX));
    out.S32(ppm(image.dpiY));
    out.U32(static_cast<uint32_t>(colors));
    out.U32(0);
    if (os2v2) out.Zeros(24);
  }
  for (int i = 0; i < colors; ++i) {
    const PaletteEntry& e = indexed.palette.entries[i];
    out.U8(e.blue);
    out.U8(e.green);
    out.U8(e.red);
    if (!core) out.U8(0);
  }
  if (rle) {
    out.Append(pixels.Bytes().data(), pixels.Size());
  } else {
    std::vector<uint8_t>& bytes = out.Bytes();
    const size_t start = bytes.size();
    bytes.resize(start + pixelBytes);  // zeros: the rows' padding and the bits packed into them
    for (int y = frame.height - 1; y >= 0; --y)
      PackRow(&indexed, frame, bits, y, bytes.data() + start + static_cast<size_t>(frame.height - 1 - y) * stride);
  }
  return std::move(out.Bytes());
}
