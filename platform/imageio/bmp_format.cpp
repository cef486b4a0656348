// Windows and OS/2 bitmaps: core (12-byte), OS/2 2.x (16 to 64-byte) and Windows information
// headers (40, 52, 56, 108, 124 bytes); 1, 2, 4, 8, 16, 24 and 32 bits; RLE4, RLE8 and bit
// fields. Writes 1, 4, 8, 24 and 32 bits with the core, Windows 3 or OS/2 2.x header, and
// RLE for 4 and 8 bits.

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/byte_order.h"
#include "platform/imageio/byte_reader.h"
#include "platform/imageio/dib_bit_field.h"
#include "platform/imageio/image_codecs.h"

namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;
// Above this many pixels per metre (about 25,400 dots per inch) a header is taken as corrupt.
constexpr int32_t kMaxPelsPerMeter = 1000000;

size_t RowBytes(int64_t width, int bits) { return static_cast<size_t>(((width * bits + 31) / 32) * 4); }

template <typename Put>
void DecodeRle(ByteReader& in, int width, int height, bool four, Put&& store) {
  int x = 0, y = 0;  // y counts from the bottom row
  auto put = [&](int value) {
    if (x >= width || y >= height) in.Fail("RLE data runs outside the image");
    store(static_cast<size_t>(height - 1 - y) * width + x, value);
    ++x;
  };
  while (true) {
    if (in.AtEnd()) return;  // tolerate a missing end-of-bitmap mark
    uint8_t count = in.U8();
    uint8_t value = in.U8();
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      x += in.U8();
      y += in.U8();
      if (x > width || y > height) in.Fail("RLE delta leaves the image");
    } else {  // absolute run
      int n = value;
      int bytes = four ? (n + 1) / 2 : n;
      const uint8_t* p = in.Take(static_cast<uint64_t>(bytes));
      for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
      if (bytes & 1) in.Skip(1);
    }
  }
}

}  // namespace

RasterImage ReadBmp(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "BMP");
  if (size < 2 || data[0] != 'B' || data[1] != 'M') in.Fail("missing BM signature");
  in.Seek(2);
  uint32_t fileSize = in.U32();
  in.Skip(4);
  uint32_t bitsOffset = in.U32();
  if (fileSize > static_cast<uint64_t>(kMaxImageBytes) + 65536 * 4) in.Fail("the file size field is implausible");

  const size_t headerStart = in.Position();
  uint32_t headerSize = in.U32();
  bool core = headerSize == 12;
  bool os2v2 = headerSize == 16 || headerSize == 64;
  if (!core && !os2v2 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    in.Fail("unknown header size " + std::to_string(headerSize));
  if (headerSize > in.Remaining() + 4) in.Fail("header runs past the end of the file");

  int64_t width, height;
  uint16_t planes, bits;
  uint32_t compression = kBiRgb, sizeImage = 0, colorsUsed = 0;
  int32_t xPels = 0, yPels = 0;
  if (core) {
    width = in.U16();
    height = in.U16();
    planes = in.U16();
    bits = in.U16();
  } else {
    width = in.S32();
    height = in.S32();
    planes = in.U16();
    bits = in.U16();
    if (headerSize >= 20) compression = in.U32();
    if (headerSize >= 24) sizeImage = in.U32();
    if (headerSize >= 32) {
      xPels = in.S32();
      yPels = in.S32();
    }
    if (headerSize >= 36) colorsUsed = in.U32();
  }
  if (planes != 1) in.Fail("plane count must be 1");
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    in.Fail("unsupported bit count " + std::to_string(bits));
  if (os2v2 && compression != kBiRgb && compression != kBiRle8 && compression != kBiRle4)
    in.Fail("unsupported OS/2 compression");
  if (compression != kBiRgb && compression != kBiRle8 && compression != kBiRle4 && compression != kBiBitfields &&
      compression != kBiAlphaBitfields)
    in.Fail("unsupported compression " + std::to_string(compression));
  if ((compression == kBiRle8 && bits != 8) || (compression == kBiRle4 && bits != 4))
    in.Fail("RLE compression does not match the bit count");
  if ((compression == kBiBitfields || compression == kBiAlphaBitfields) && bits != 16 && bits != 32)
    in.Fail("bit fields need 16 or 32 bits");
  if (sizeImage > static_cast<uint64_t>(kMaxImageBytes)) in.Fail("the image size field is implausible");
  if (xPels > kMaxPelsPerMeter || yPels > kMaxPelsPerMeter || xPels < 0 || yPels < 0) in.Fail("implausible resolution");
  if (width <= 0) in.Fail("width must be positive");
  bool topDown = height < 0;
  if (topDown) {
    if (compression == kBiRle4 || compression == kBiRle8) in.Fail("RLE bitmaps cannot be stored top-down");
    height = -height;
  }
  CheckImageSize(width, height, "BMP");

  // Bit-field masks: inside the longer headers, or just behind the 40-byte one.
  uint32_t masks[4] = {0, 0, 0, 0};
  in.Seek(headerStart + headerSize);
  if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
    if (headerSize >= 52) {
      ByteReader h(data + headerStart + 40, headerSize - 40, "BMP");
      masks[0] = h.U32();
      masks[1] = h.U32();
      masks[2] = h.U32();
      if (headerSize >= 56) masks[3] = h.U32();
    } else {
      masks[0] = in.U32();
      masks[1] = in.U32();
      masks[2] = in.U32();
      if (compression == kBiAlphaBitfields) masks[3] = in.U32();
    }
  } else if (bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }
  if (headerSize >= 56 && compression == kBiRgb && bits == 32) {
    // A version 4 or 5 header may name an alpha mask for plain 32-bit data.
    ByteReader h(data + headerStart + 52, 4, "BMP");
    masks[3] = h.U32();
  }

  RasterImage image;
  image.bitsPerPixel = bits;
  image.dpiX = xPels * 0.0254;
  image.dpiY = yPels * 0.0254;
  image.options.bmpVersion = core ? BmpVersion::Os2v1 : os2v2 ? BmpVersion::Os2v2 : BmpVersion::Windows3;
  image.compression = compression == kBiRle8   ? "rle8"
                      : compression == kBiRle4 ? "rle4"
                      : compression == kBiRgb  ? "none"
                                               : "bitfields";
  image.options.bmpRle = compression == kBiRle4 || compression == kBiRle8;

  // Colour table.
  if (bits <= 8) {
    uint32_t maxColors = 1u << bits;
    if (colorsUsed > maxColors) in.Fail("colour table larger than the bit count allows");
    uint32_t n = colorsUsed ? colorsUsed : maxColors;
    int entrySize = core ? 3 : 4;
    // Some writers leave the colour table short of 2^bits entries with colorsUsed 0: take what
    // lies between the header and the pixels.
    if (!colorsUsed && bitsOffset > in.Position()) {
      uint64_t room = (bitsOffset - in.Position()) / static_cast<uint64_t>(entrySize);
      if (room < n) n = static_cast<uint32_t>(std::max<uint64_t>(room, 1));
    }
    image.palette.count = static_cast<int>(n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* e = in.Take(static_cast<uint64_t>(entrySize));
      image.palette.entries[i] = {e[2], e[1], e[0], 0};
    }
  }

  if (bitsOffset == 0 || bitsOffset < in.Position()) bitsOffset = static_cast<uint32_t>(in.Position());
  in.Seek(bitsOffset);
  if (compression != kBiRle4 && compression != kBiRle8 &&
      static_cast<uint64_t>(RowBytes(width, bits)) * static_cast<uint64_t>(height) > in.Remaining())
    in.Fail("unexpected end of file");
  ImageFrame frame(static_cast<int>(width), static_cast<int>(height));
  const int w = frame.width, h = frame.height;

  auto colorOf = [&](int index) -> TColor32 {
    if (index >= image.palette.count) in.Fail("pixel refers to a colour beyond the colour table");
    return image.palette.Color32(index);
  };

  if (compression == kBiRle4 || compression == kBiRle8) {
    // Pixels the runs skip over stay transparent.
    std::fill(frame.pixels.begin(), frame.pixels.end(), colorOf(0) & 0x00FFFFFFu);
    DecodeRle(in, w, h, compression == kBiRle4, [&](size_t at, int value) { frame.pixels[at] = colorOf(value); });
  } else {
    const size_t stride = RowBytes(w, bits);
    const uint8_t* pixels = in.Take(static_cast<uint64_t>(stride) * h);
    DibBitField ch[4] = {DibBitField::From(masks[0]), DibBitField::From(masks[1]), DibBitField::From(masks[2]),
                         DibBitField::From(masks[3])};
    for (const DibBitField& c : ch)
      if (!c.Contiguous()) in.Fail("bit-field masks must be contiguous");
    bool anyAlpha = false;
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = pixels + stride * static_cast<size_t>(topDown ? y : h - 1 - y);
      TColor32* out = frame.pixels.data() + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        switch (bits) {
          case 1:
            out[x] = colorOf((row[x >> 3] >> (7 - (x & 7))) & 1);
            break;
          case 2:
            out[x] = colorOf((row[x >> 2] >> (6 - 2 * (x & 3))) & 3);
            break;
          case 4:
            out[x] = colorOf((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
            break;
          case 8:
            out[x] = colorOf(row[x]);
            break;
          case 24:
            out[x] = MakeColor32(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
          default: {
            uint32_t v = bits == 16 ? GetLE16(row + 2 * x) : GetLE32(row + 4 * x);
            uint8_t a = 255;
            if (ch[3].mask) {
              a = ch[3].Scale(v);
              anyAlpha = true;
            } else if (bits == 32 && compression == kBiRgb) {
              a = static_cast<uint8_t>(v >> 24);  // kept for now; dropped below when all zero
            }
            out[x] = MakeColor32(ch[0].Scale(v), ch[1].Scale(v), ch[2].Scale(v), a);
          }
        }
      }
    }
    if (bits == 32 && compression == kBiRgb && !ch[3].mask) {
      // The fourth byte is officially unused; many programs store alpha in it. All zero means
      // an opaque picture.
      bool allZero = std::all_of(frame.pixels.begin(), frame.pixels.end(), [](TColor32 c) { return AlphaOf(c) == 0; });
      if (allZero)
        for (TColor32& c : frame.pixels) c |= 0xFF000000u;
      else
        anyAlpha = true;
    }
    (void)anyAlpha;
  }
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
  for (int x = 0; x < frame.width; ++x) {
    switch (bits) {
      case 1:
        row[x >> 3] |= static_cast<uint8_t>((indexed->At(x, y) & 1) << (7 - (x & 7)));
        break;
      case 4:
        row[x >> 1] |= static_cast<uint8_t>((indexed->At(x, y) & 15) << ((x & 1) ? 0 : 4));
        break;
      case 8:
        row[x] = indexed->At(x, y);
        break;
      case 24: {
        TColor32 c = frame.At(x, y);
        row[3 * x] = BlueOf(c);
        row[3 * x + 1] = GreenOf(c);
        row[3 * x + 2] = RedOf(c);
        break;
      }
      default: {
        TColor32 c = frame.At(x, y);
        row[4 * x] = BlueOf(c);
        row[4 * x + 1] = GreenOf(c);
        row[4 * x + 2] = RedOf(c);
        row[4 * x + 3] = AlphaOf(c);
      }
    }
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
  const size_t stride = RowBytes(frame.width, bits);
  ByteWriter out;
  int colors = bits <= 8 ? (1 << bits) : 0;
  out.U32(40);
  out.S32(frame.width);
  out.S32(bottomUp ? frame.height : -frame.height);
  out.U16(1);
  out.U16(static_cast<uint16_t>(bits));
  out.U32(kBiRgb);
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
  const size_t stride = RowBytes(frame.width, bits);

  ByteWriter pixels;
  if (rle) {
    for (int y = frame.height - 1; y >= 0; --y)
      EncodeRleRow(indexed.indices.data() + static_cast<size_t>(y) * frame.width, frame.width, bits == 4, pixels);
    pixels.Bytes().back() = 1;  // the last end-of-line becomes the end of the bitmap
  } else {
    std::vector<uint8_t> row(stride);
    for (int y = frame.height - 1; y >= 0; --y) {
      std::fill(row.begin(), row.end(), 0);
      PackRow(&indexed, frame, bits, y, row.data());
      pixels.Append(row.data(), row.size());
    }
  }

  const uint32_t offset = 14 + headerSize + paletteBytes;
  ByteWriter out;
  out.U8('B');
  out.U8('M');
  out.U32(static_cast<uint32_t>(offset + pixels.Size()));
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
    out.U32(rle ? (bits == 8 ? kBiRle8 : kBiRle4) : kBiRgb);
    out.U32(static_cast<uint32_t>(pixels.Size()));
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
  out.Append(pixels.Bytes().data(), pixels.Size());
  return std::move(out.Bytes());
}
