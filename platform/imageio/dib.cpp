#include "platform/imageio/dib.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/byte_order.h"
#include "platform/imageio/byte_reader.h"
#include "platform/imageio/dib_bit_field.h"
#include "platform/imageio/raster_image.h"

namespace {

DibHeader ReadHeader(ByteReader& in) {
  DibHeader h;
  h.headerSize = in.U32();
  const uint32_t headerSize = h.headerSize;
  if (!h.Core() && !h.Os2v2() && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    in.Fail("unknown header size " + std::to_string(headerSize));
  if (headerSize > in.Remaining() + 4) in.Fail("header runs past the end of the file");

  int64_t width, height;
  uint16_t planes, bits;
  if (h.Core()) {
    width = in.U16();
    height = in.U16();
    planes = in.U16();
    bits = in.U16();
  } else {
    width = in.S32();
    height = in.S32();
    planes = in.U16();
    bits = in.U16();
    if (headerSize >= 20) h.compression = in.U32();
    if (headerSize >= 24) h.sizeImage = in.U32();
    if (headerSize >= 32) {
      h.xPelsPerMeter = in.S32();
      h.yPelsPerMeter = in.S32();
    }
    if (headerSize >= 36) h.colorsUsed = in.U32();
  }
  const uint32_t compression = h.compression;
  if (planes != 1) in.Fail("plane count must be 1");
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    in.Fail("unsupported bit count " + std::to_string(bits));
  if (h.Os2v2() && compression != kDibRgb && !h.Rle()) in.Fail("unsupported OS/2 compression");
  if (compression != kDibRgb && !h.Rle() && compression != kDibBitfields && compression != kDibAlphaBitfields)
    in.Fail("unsupported compression " + std::to_string(compression));
  if ((compression == kDibRle8 && bits != 8) || (compression == kDibRle4 && bits != 4))
    in.Fail("RLE compression does not match the bit count");
  if ((compression == kDibBitfields || compression == kDibAlphaBitfields) && bits != 16 && bits != 32)
    in.Fail("bit fields need 16 or 32 bits");
  if (h.sizeImage > static_cast<uint64_t>(kMaxImageBytes)) in.Fail("the image size field is implausible");
  if (width <= 0) in.Fail("width must be positive");
  h.topDown = height < 0;
  if (h.topDown) {
    if (h.Rle()) in.Fail("RLE bitmaps cannot be stored top-down");
    height = -height;
  }
  CheckImageSize(width, height, "BMP");
  h.width = static_cast<int>(width);
  h.height = static_cast<int>(height);
  h.bits = bits;
  return h;
}

// Bit-field masks sit inside the longer headers, or just behind the 40-byte one (where in
// advances past them).
void ReadMasks(const uint8_t* header, ByteReader& in, DibHeader& h) {
  uint32_t* masks = h.masks;
  if (h.compression == kDibBitfields || h.compression == kDibAlphaBitfields) {
    if (h.headerSize >= 52) {
      masks[0] = GetLE32(header + 40);
      masks[1] = GetLE32(header + 44);
      masks[2] = GetLE32(header + 48);
      if (h.headerSize >= 56) masks[3] = GetLE32(header + 52);
    } else {
      masks[0] = in.U32();
      masks[1] = in.U32();
      masks[2] = in.U32();
      if (h.compression == kDibAlphaBitfields) masks[3] = in.U32();
    }
  } else if (h.bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (h.bits == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }
  // A version 4 or 5 header may name an alpha mask for plain 32-bit data.
  if (h.headerSize >= 56 && h.compression == kDibRgb && h.bits == 32) masks[3] = GetLE32(header + 52);
}

LogPalette ReadColorTable(ByteReader& in, const DibHeader& h, uint32_t bitsOffset) {
  LogPalette palette;
  const uint32_t maxColors = 1u << h.bits;
  if (h.colorsUsed > maxColors) in.Fail("colour table larger than the bit count allows");
  uint32_t n = h.colorsUsed ? h.colorsUsed : maxColors;
  const int entrySize = h.Core() ? 3 : 4;
  // Some writers leave the colour table short of 2^bits entries with colorsUsed 0: take what
  // lies between the header and the pixels.
  if (!h.colorsUsed && bitsOffset > in.Position()) {
    uint64_t room = (bitsOffset - in.Position()) / static_cast<uint64_t>(entrySize);
    if (room < n) n = static_cast<uint32_t>(std::max<uint64_t>(room, 1));
  }
  palette.count = static_cast<int>(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = in.Take(static_cast<uint64_t>(entrySize));
    palette.entries[i] = {e[2], e[1], e[0], 0};
  }
  return palette;
}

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

void ReadIndices(ByteReader& in, Dib& dib) {
  const DibHeader& h = dib.header;
  const size_t count = static_cast<size_t>(h.width) * h.height;
  dib.indices.assign(count, 0);
  auto check = [&](int index) {
    if (index >= dib.colors.count) in.Fail("pixel refers to a colour beyond the colour table");
  };
  if (h.Rle()) {
    check(0);
    dib.skipped.assign(count, 1);
    DecodeRle(in, h.width, h.height, h.compression == kDibRle4, [&](size_t at, int value) {
      check(value);
      dib.indices[at] = static_cast<uint8_t>(value);
      dib.skipped[at] = 0;
    });
    return;
  }
  const size_t stride = DibRowBytes(h.width, h.bits);
  const uint8_t* pixels = in.Take(static_cast<uint64_t>(stride) * h.height);
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* row = pixels + stride * static_cast<size_t>(h.topDown ? y : h.height - 1 - y);
    uint8_t* out = dib.indices.data() + static_cast<size_t>(y) * h.width;
    UnpackDibRow(row, h.width, h.bits, out);
    if (dib.colors.count < (1 << h.bits))
      for (int x = 0; x < h.width; ++x) check(out[x]);
  }
}

void ReadColors(ByteReader& in, Dib& dib) {
  const DibHeader& h = dib.header;
  const size_t stride = DibRowBytes(h.width, h.bits);
  const uint8_t* pixels = in.Take(static_cast<uint64_t>(stride) * h.height);
  const DibBitField ch[4] = {DibBitField::From(h.masks[0]), DibBitField::From(h.masks[1]),
                             DibBitField::From(h.masks[2]), DibBitField::From(h.masks[3])};
  for (const DibBitField& c : ch)
    if (!c.Contiguous()) in.Fail("bit-field masks must be contiguous");
  const bool byteAlpha = h.bits == 32 && h.compression == kDibRgb && !ch[3].mask;
  dib.pixels.resize(static_cast<size_t>(h.width) * h.height);
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* row = pixels + stride * static_cast<size_t>(h.topDown ? y : h.height - 1 - y);
    TColor32* out = dib.pixels.data() + static_cast<size_t>(y) * h.width;
    for (int x = 0; x < h.width; ++x) {
      if (h.bits == 24) {
        out[x] = MakeColor32(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        continue;
      }
      uint32_t v = h.bits == 16 ? GetLE16(row + 2 * x) : GetLE32(row + 4 * x);
      uint8_t a = ch[3].mask ? ch[3].Scale(v) : byteAlpha ? static_cast<uint8_t>(v >> 24) : 255;
      out[x] = MakeColor32(ch[0].Scale(v), ch[1].Scale(v), ch[2].Scale(v), a);
    }
  }
}

}  // namespace

size_t DibRowBytes(int64_t width, int bits) { return static_cast<size_t>(((width * bits + 31) / 32) * 4); }

namespace {

template <int kBits>
void UnpackRow(const uint8_t* row, int width, uint8_t* indices) {
  constexpr int kPerByte = 8 / kBits, kMask = (1 << kBits) - 1;
  for (int x = 0; x < width; ++x)
    indices[x] = static_cast<uint8_t>((row[x / kPerByte] >> (8 - kBits * (x % kPerByte + 1))) & kMask);
}

}  // namespace

void UnpackDibRow(const uint8_t* row, int width, int bits, uint8_t* indices) {
  // One loop per depth, so the shifts and divisions become constants.
  switch (bits) {
    case 1:
      return UnpackRow<1>(row, width, indices);
    case 2:
      return UnpackRow<2>(row, width, indices);
    case 4:
      return UnpackRow<4>(row, width, indices);
    default:
      return UnpackRow<8>(row, width, indices);
  }
}

Dib ParseDib(const uint8_t* data, size_t size, size_t headerAt, uint32_t bitsOffset, const char* format) {
  ByteReader in(data, size, format);
  in.Seek(headerAt);
  Dib dib;
  dib.header = ReadHeader(in);
  in.Seek(headerAt + dib.header.headerSize);
  ReadMasks(data + headerAt, in, dib.header);
  if (dib.header.bits <= 8) dib.colors = ReadColorTable(in, dib.header, bitsOffset);

  if (bitsOffset == 0 || bitsOffset < in.Position()) bitsOffset = static_cast<uint32_t>(in.Position());
  in.Seek(bitsOffset);
  if (!dib.header.Rle() &&
      static_cast<uint64_t>(DibRowBytes(dib.header.width, dib.header.bits)) * dib.header.height > in.Remaining())
    in.Fail("unexpected end of file");
  if (dib.header.bits <= 8)
    ReadIndices(in, dib);
  else
    ReadColors(in, dib);
  return dib;
}

std::vector<TColor32> DibArgb(Dib dib) {
  if (dib.header.bits > 8) {
    std::vector<TColor32> out = std::move(dib.pixels);
    const DibHeader& h = dib.header;
    // The fourth byte of plain 32-bit data is officially unused; many programs store alpha in
    // it. All zero means an opaque picture.
    if (h.bits == 32 && h.compression == kDibRgb && !h.masks[3] &&
        std::all_of(out.begin(), out.end(), [](TColor32 c) { return AlphaOf(c) == 0; }))
      for (TColor32& c : out) c |= 0xFF000000u;
    return out;
  }
  TColor32 table[256];
  for (int i = 0; i < dib.colors.count; ++i) table[i] = dib.colors.Color32(i);
  std::vector<TColor32> out(dib.indices.size());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = !dib.skipped.empty() && dib.skipped[i] ? table[0] & 0x00FFFFFFu : table[dib.indices[i]];
  return out;
}
