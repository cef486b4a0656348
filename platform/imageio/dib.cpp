#include "platform/imageio/dib.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/byte_order.h"
#include "platform/imageio/byte_reader.h"
#include "platform/imageio/dib_bit_field.h"
#include "platform/imageio/raster_image.h"
#include "platform/pixel_memory.h"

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

// Data that ended after rowsRead of the rows: damage where the caller keeps it, else an error.
void NoteShortRead(const ByteReader& in, int rowsRead, int rows, ImageDamage* damage) {
  if (rowsRead >= rows) return;
  if (damage == nullptr) in.Fail("unexpected end of file");
  *damage = EndedEarly(rowsRead, rows);
}

// Where run-length data left off: the rows it completed and whether the picture is whole
// (an end-of-bitmap mark, or runs down to the end of the last row).
struct RleEnd {
  int rowsDone = 0;
  bool whole = false;
};

// Walks run-length data, calling run(at, count, value) for each encoded run and
// literal(at, bytes, count) for each absolute run, at being the first pixel's index (top row
// first). Every run and delta is checked against the picture; data that ends inside it stops
// the walk, and the caller decides whether that is damage.
template <typename Run, typename Literal>
RleEnd WalkRle(ByteReader& in, int width, int height, bool four, Run&& run, Literal&& literal) {
  int x = 0, y = 0;  // y counts from the bottom row
  auto at = [&](int count) {
    if (x + count > width || y >= height) in.Fail("RLE data runs outside the image");
    const size_t index = static_cast<size_t>(height - 1 - y) * width + x;
    x += count;
    return index;
  };
  auto ended = [&] { return RleEnd{y, y >= height || (y == height - 1 && x >= width)}; };
  while (true) {
    if (in.Remaining() < 2) return ended();
    const uint8_t count = in.U8();
    const uint8_t value = in.U8();
    if (count > 0) {
      run(at(count), count, value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap: the pixels not reached stay skipped
      return {y, true};
    } else if (value == 2) {  // delta
      if (in.Remaining() < 2) return ended();
      x += in.U8();
      y += in.U8();
      if (x > width || y > height) in.Fail("RLE delta leaves the image");
    } else {  // absolute run, padded to a whole number of 16-bit words
      const int bytes = four ? (value + 1) / 2 : value;
      if (in.Remaining() < static_cast<size_t>(bytes)) return ended();
      const size_t index = at(value);
      literal(index, in.Take(static_cast<uint64_t>(bytes)), value);
      if ((bytes & 1) && !in.AtEnd()) in.Skip(1);
    }
  }
}

// A first walk counts the pixels the runs give, so a few bytes that claim a huge picture are
// refused before it is allocated; the reader is left where the runs start, for the walk that
// stores them.
void CheckRunsCanFill(ByteReader& in, const DibHeader& h, bool four, size_t count) {
  const size_t runsAt = in.Position();
  int64_t coded = 0;
  WalkRle(
      in, h.width, h.height, four, [&](size_t, int n, uint8_t) { coded += n; },
      [&](size_t, const uint8_t*, int n) { coded += n; });
  CheckDataCanFill(coded, static_cast<int64_t>(count), "BMP");
  in.Seek(runsAt);
}

void ReadIndices(ByteReader& in, Dib& dib, ImageDamage* damage) {
  const DibHeader& h = dib.header;
  const size_t count = static_cast<size_t>(h.width) * h.height;
  int rowsRead = h.height;
  if (h.Rle()) {
    const bool four = h.compression == kDibRle4;
    CheckRunsCanFill(in, h, four, count);
    dib.indices.assign(count, 0);
    dib.skipped.assign(count, 1);
    uint8_t* indices = dib.indices.data();
    uint8_t* skipped = dib.skipped.data();
    const RleEnd end = WalkRle(
        in, h.width, h.height, four,
        [&](size_t at, int n, uint8_t value) {
          if (four) {
            for (int i = 0; i < n; ++i) indices[at + i] = (i & 1) ? value & 15 : value >> 4;
          } else {
            std::fill_n(indices + at, n, value);
          }
          std::fill_n(skipped + at, n, 0);
        },
        [&](size_t at, const uint8_t* p, int n) {
          for (int i = 0; i < n; ++i) indices[at + i] = four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i];
          std::fill_n(skipped + at, n, 0);
        });
    if (!end.whole) rowsRead = end.rowsDone;
  } else {
    const size_t stride = DibRowBytes(h.width, h.bits);
    rowsRead = static_cast<int>(std::min<uint64_t>(h.height, in.Remaining() / stride));
    dib.indices.assign(count, 0);
    const uint8_t* pixels = in.Take(static_cast<uint64_t>(stride) * rowsRead);
    for (int i = 0; i < rowsRead; ++i) {
      const int y = h.topDown ? i : h.height - 1 - i;
      UnpackDibRow(pixels + stride * static_cast<size_t>(i), h.width, h.bits,
                   dib.indices.data() + static_cast<size_t>(y) * h.width);
    }
  }
  // Indices are checked against the table once, not pixel by pixel: a short table is rare and
  // the largest index tells all.
  if (dib.colors.count < (1 << h.bits) && !dib.indices.empty() &&
      *std::max_element(dib.indices.begin(), dib.indices.end()) >= dib.colors.count)
    in.Fail("pixel refers to a colour beyond the colour table");
  NoteShortRead(in, rowsRead, h.height, damage);
}

// The colours of a picture of 1 to 8 bits, written straight from the data through the colour
// table: what ReadIndices and DibArgb give together, without the indices and skip marks
// between them (for a large picture those are a second and a third copy of it).
void ReadIndexedColors(ByteReader& in, Dib& dib, ImageDamage* damage) {
  const DibHeader& h = dib.header;
  const size_t count = static_cast<size_t>(h.width) * h.height;
  // Every byte value has an entry, so an index past a short table reads no wild memory; the
  // largest index met is checked against the table once, as ReadIndices does.
  TColor32 table[256] = {};
  for (int i = 0; i < dib.colors.count; ++i) table[i] = dib.colors.Color32(i);
  const TColor32 skippedColor = table[0] & 0x00FFFFFFu;
  int largest = 0;
  int rowsRead = h.height;
  if (h.Rle()) {
    const bool four = h.compression == kDibRle4;
    CheckRunsCanFill(in, h, four, count);
    // Runs may skip pixels anywhere, so the picture starts as all skipped.
    ReservePixels(dib.pixels, count);
    dib.pixels.assign(count, skippedColor);
    TColor32* pixels = dib.pixels.data();
    const RleEnd end = WalkRle(
        in, h.width, h.height, four,
        [&](size_t at, int n, uint8_t value) {
          if (four) {
            const int high = value >> 4, low = value & 15;
            largest = std::max({largest, high, n > 1 ? low : 0});
            for (int i = 0; i < n; ++i) pixels[at + i] = table[(i & 1) ? low : high];
          } else {
            largest = std::max<int>(largest, value);
            std::fill_n(pixels + at, n, table[value]);
          }
        },
        [&](size_t at, const uint8_t* p, int n) {
          for (int i = 0; i < n; ++i) {
            const int index = four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i];
            largest = std::max(largest, index);
            pixels[at + i] = table[index];
          }
        });
    if (!end.whole) rowsRead = end.rowsDone;
  } else {
    const size_t stride = DibRowBytes(h.width, h.bits);
    rowsRead = static_cast<int>(std::min<uint64_t>(h.height, in.Remaining() / stride));
    const uint8_t* data = in.Take(static_cast<uint64_t>(stride) * rowsRead);
    std::vector<uint8_t> indices(static_cast<size_t>(h.width));
    // Made from the top, each row written once; rows the data lacks have index 0.
    TPixelRows picture(h.width, h.height);
    for (int y = 0; y < h.height; ++y) {
      const int i = h.topDown ? y : h.height - 1 - y;
      TColor32* out = picture.Row();
      if (i >= rowsRead) {
        std::fill(out, out + h.width, table[0]);
      } else {
        UnpackDibRow(data + stride * static_cast<size_t>(i), h.width, h.bits, indices.data());
        largest = std::max<int>(largest, *std::max_element(indices.begin(), indices.end()));
        for (int x = 0; x < h.width; ++x) out[x] = table[indices[static_cast<size_t>(x)]];
      }
      picture.Push();
    }
    dib.pixels = picture.Take();
  }
  if (largest >= dib.colors.count) in.Fail("pixel refers to a colour beyond the colour table");
  NoteShortRead(in, rowsRead, h.height, damage);
}

void ReadColors(ByteReader& in, Dib& dib, ImageDamage* damage) {
  const DibHeader& h = dib.header;
  const size_t stride = DibRowBytes(h.width, h.bits);
  const DibBitField ch[4] = {DibBitField::From(h.masks[0]), DibBitField::From(h.masks[1]),
                             DibBitField::From(h.masks[2]), DibBitField::From(h.masks[3])};
  for (const DibBitField& c : ch)
    if (!c.Contiguous()) in.Fail("bit-field masks must be contiguous");
  const int rowsRead = static_cast<int>(std::min<uint64_t>(h.height, in.Remaining() / stride));
  NoteShortRead(in, rowsRead, h.height, damage);
  const uint8_t* pixels = in.Take(static_cast<uint64_t>(stride) * rowsRead);
  const bool byteAlpha = h.bits == 32 && h.compression == kDibRgb && !ch[3].mask;
  // The picture is made from the top, each row written once (rows the data lacks are zero).
  TPixelRows picture(h.width, h.height);
  for (int y = 0; y < h.height; ++y) {
    const int i = h.topDown ? y : h.height - 1 - y;
    TColor32* out = picture.Row();
    if (i >= rowsRead) {
      std::fill(out, out + h.width, TColor32{0});
      picture.Push();
      continue;
    }
    const uint8_t* row = pixels + stride * static_cast<size_t>(i);
    for (int x = 0; x < h.width; ++x) {
      if (h.bits == 24) {
        out[x] = MakeColor32(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        continue;
      }
      uint32_t v = h.bits == 16 ? GetLE16(row + 2 * x) : GetLE32(row + 4 * x);
      uint8_t a = ch[3].mask ? ch[3].Scale(v) : byteAlpha ? static_cast<uint8_t>(v >> 24) : 255;
      out[x] = MakeColor32(ch[0].Scale(v), ch[1].Scale(v), ch[2].Scale(v), a);
    }
    picture.Push();
  }
  dib.pixels = picture.Take();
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

Dib ParseDib(const uint8_t* data, size_t size, size_t headerAt, uint32_t bitsOffset, const char* format,
             ImageDamage* damage, DibPixels keep) {
  ByteReader in(data, size, format);
  in.Seek(headerAt);
  Dib dib;
  dib.header = ReadHeader(in);
  in.Seek(headerAt + dib.header.headerSize);
  ReadMasks(data + headerAt, in, dib.header);
  if (dib.header.bits <= 8) dib.colors = ReadColorTable(in, dib.header, bitsOffset);

  if (bitsOffset == 0 || bitsOffset < in.Position()) bitsOffset = static_cast<uint32_t>(in.Position());
  in.Seek(bitsOffset);
  if (!dib.header.Rle()) {
    // Plain rows prove their pixels byte for byte.
    const uint64_t rowPixels = in.Remaining() / DibRowBytes(dib.header.width, dib.header.bits) * dib.header.width;
    const int64_t area = int64_t{dib.header.width} * dib.header.height;
    CheckDataCanFill(static_cast<int64_t>(std::min<uint64_t>(rowPixels, area)), area, format);
  }
  if (dib.header.bits <= 8 && keep == DibPixels::Colors)
    ReadIndexedColors(in, dib, damage);
  else if (dib.header.bits <= 8)
    ReadIndices(in, dib, damage);
  else
    ReadColors(in, dib, damage);
  return dib;
}

std::vector<TColor32> DibArgb(Dib dib) {
  if (dib.header.bits <= 8 && dib.indices.empty()) return std::move(dib.pixels);  // parsed for its colours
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
