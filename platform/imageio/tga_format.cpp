// Targa images: colour-mapped, true-colour and grey, raw or run-length encoded; 8, 15, 16, 24
// and 32 bits; any origin corner. Writes 8-bit colour-mapped, 24 and 32 bits, raw or RLE,
// from the bottom-left corner.

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

// Widens each 5-bit channel by repeating its top bits in the low ones, so both ends of the range
// are reached: 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132. The top bit gives alpha 0 or
// 255 only if the caller asks for it; otherwise the colour is opaque.
TColor32 From16(uint16_t v, bool withAlpha) {
  auto five = [](int x) { return static_cast<uint8_t>((x << 3) | (x >> 2)); };
  uint8_t a = withAlpha ? ((v & 0x8000) ? 255 : 0) : 255;
  return MakeColor32(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31), a);
}

}  // namespace

// Pixels are decoded in file order into the frame's own storage and turned upright in place at the
// end. The alpha test needs that file order, as it looks at the first `pos` pixels, so it must
// stay ahead of the flips.
RasterImage ReadTga(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "TGA");
  uint8_t idLength = in.U8();
  uint8_t colorMapType = in.U8();
  uint8_t imageType = in.U8();
  uint16_t mapFirst = in.U16();
  uint16_t mapLength = in.U16();
  uint8_t mapEntryBits = in.U8();
  in.Skip(4);  // origin
  uint16_t width = in.U16();
  uint16_t height = in.U16();
  uint8_t depth = in.U8();
  uint8_t descriptor = in.U8();
  const bool rle = imageType >= 9;
  // Run-length types are the raw ones plus 8, so 10 & 7 gives 2.
  const int kind = imageType & 7;  // 1 colour-mapped, 2 true colour, 3 grey
  if (colorMapType > 1 ||
      (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 && imageType != 11))
    in.Fail("unsupported image type " + std::to_string(imageType));
  if (kind == 1 && (colorMapType != 1 || (depth != 8 && depth != 16))) in.Fail("bad colour-mapped image");
  if (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) in.Fail("bad true-colour depth");
  if (kind == 3 && depth != 8 && depth != 16) in.Fail("bad grey depth");
  CheckImageSize(width, height, "TGA");
  const int alphaBits = descriptor & 15;
  in.Skip(idLength);

  RasterImage image;
  image.bitsPerPixel = depth;
  image.grayscale = kind == 3;
  image.compression = rle ? "rle" : "none";
  image.options.tgaRle = rle;
  std::vector<TColor32> map;
  // A map is read whenever the header declares one, even for true-colour or grey pictures, because
  // the pixels lie after it.
  if (colorMapType == 1) {
    if (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
      in.Fail("bad colour map entry size");
    if (static_cast<int>(mapFirst) + mapLength > 65536) in.Fail("colour map too large");
    // Pixels index the map by absolute number, so the entries below mapFirst exist too, as opaque
    // black: first 16 and length 240 give 256 entries.
    map.assign(static_cast<size_t>(mapFirst) + mapLength, 0xFF000000u);
    const int entryBytes = (mapEntryBits + 7) / 8;
    for (int i = 0; i < mapLength; ++i) {
      const uint8_t* e = in.Take(static_cast<uint64_t>(entryBytes));
      TColor32 c = entryBytes == 2 ? From16(GetLE16(e), false)
                                   : MakeColor32(e[2], e[1], e[0], entryBytes == 4 ? e[3] : 255);
      map[mapFirst + static_cast<size_t>(i)] = c;
    }
    if (kind == 1) {
      // Pixels take their colours from the full map; the palette handed on holds at most its first
      // 256 entries.
      image.palette.count = std::min<int>(256, static_cast<int>(map.size()));
      for (int i = 0; i < image.palette.count; ++i)
        image.palette.entries[i] = {RedOf(map[i]), GreenOf(map[i]), BlueOf(map[i]), 0};
    }
  }

  const int bytesPerPixel = (depth + 7) / 8;
  // Turns one stored pixel, blue byte first, into a colour. The caller must have bytesPerPixel
  // bytes at `p`.
  auto decode = [&](const uint8_t* p) -> TColor32 {
    switch (kind) {
      case 1: {
        size_t index = depth == 8 ? p[0] : static_cast<size_t>(GetLE16(p));
        if (index >= map.size()) in.Fail("pixel refers to a colour beyond the colour map");
        return map[index];
      }
      case 3:
        return MakeColor32(p[0], p[0], p[0], depth == 16 ? p[1] : 255);
      default:
        // The top bit of a 16-bit pixel counts as alpha only if the descriptor declares alpha
        // bits. A fourth byte is always taken here and judged after decoding.
        if (bytesPerPixel == 2) return From16(GetLE16(p), alphaBits > 0);
        return MakeColor32(p[2], p[1], p[0], bytesPerPixel == 4 ? p[3] : 255);
    }
  };

  // Widened before multiplying: 65535 x 65535 does not fit an int.
  const size_t count = static_cast<size_t>(width) * height;
  // A packet is a count byte and at least one pixel, for at most 128 pixels; raw data gives one
  // pixel per pixel's bytes.
  const uint64_t provable = rle ? in.Remaining() / (1u + bytesPerPixel) * 128 : in.Remaining() / bytesPerPixel;
  // Must come before the frame is allocated, so that a few bytes cannot claim a huge picture. With
  // 400 bytes left, run-length 24-bit data can give 400 / 4 * 128 = 12800 pixels.
  CheckDataCanFill(static_cast<int64_t>(std::min<uint64_t>(provable, count)), static_cast<int64_t>(count), "TGA");
  ImageFrame frame(width, height);
  std::vector<TColor32>& linear = frame.pixels;  // in file order; turned upright below
  size_t pos = 0;                                // pixels read
  if (!rle) {
    // Whole rows only: a cut file keeps the rows before the cut.
    const size_t rows = std::min<uint64_t>(height, in.Remaining() / (static_cast<uint64_t>(width) * bytesPerPixel));
    // With 750 bytes left and rows of 100 24-bit pixels, 750 / 300 keeps 2 rows, so `pos` is 200.
    pos = rows * width;
    const uint8_t* p = in.Take(static_cast<uint64_t>(pos) * bytesPerPixel);
    for (size_t i = 0; i < pos; ++i) linear[i] = decode(p + i * bytesPerPixel);
  } else {
    while (pos < count && in.Remaining() >= 1u + bytesPerPixel) {
      uint8_t header = in.U8();
      // The low seven bits hold the length less one: 0x83 is a run of 4. The cap keeps a last
      // packet from writing past the frame; packets may cross row ends.
      size_t n = std::min<size_t>((header & 0x7F) + 1, count - pos);
      if (header & 0x80) {
        TColor32 c = decode(in.Take(static_cast<uint64_t>(bytesPerPixel)));
        std::fill_n(linear.begin() + static_cast<ptrdiff_t>(pos), n, c);
        pos += n;
        continue;
      }
      // A raw packet the file ends inside gives the pixels that are there. The loop condition
      // ensures at least one, so `pos` always advances.
      const size_t present = std::min<size_t>(n, in.Remaining() / bytesPerPixel);
      const uint8_t* p = in.Take(static_cast<uint64_t>(present) * bytesPerPixel);
      for (size_t i = 0; i < present; ++i) linear[pos + i] = decode(p + i * bytesPerPixel);
      pos += present;
    }
  }
  // Only whole rows are counted: 250 pixels at width 100 report 2 rows, though the 50 others stay
  // in the picture.
  if (pos < count) image.damage = EndedEarly(static_cast<int>(pos / width), height);

  // Many writers leave the alpha bits of the descriptor at 0 although the fourth byte holds
  // alpha; a fourth byte that is 0 everywhere means an opaque picture.
  if (kind == 2 && bytesPerPixel == 4 && alphaBits == 0 &&
      std::all_of(linear.begin(), linear.begin() + static_cast<ptrdiff_t>(pos),
                  [](TColor32 c) { return AlphaOf(c) == 0; }))
    for (TColor32& c : linear) c |= 0xFF000000u;

  const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  // Rows swap in pairs from the outside in; with 5 rows, 0 and 1 trade with 4 and 3, and row 2
  // stays.
  if (!topDown)
    for (int y = 0; y < height / 2; ++y)
      std::swap_ranges(linear.begin() + static_cast<ptrdiff_t>(y) * width,
                       linear.begin() + static_cast<ptrdiff_t>(y + 1) * width,
                       linear.begin() + static_cast<ptrdiff_t>(height - 1 - y) * width);
  if (rightToLeft)
    for (int y = 0; y < height; ++y)
      std::reverse(linear.begin() + static_cast<ptrdiff_t>(y) * width,
                   linear.begin() + static_cast<ptrdiff_t>(y + 1) * width);
  // `linear` refers to the frame's pixels, so it must not be used after this move.
  image.frames.push_back(std::move(frame));
  return image;
}

// Writes the first frame only. The header fields, the colour map and the bottom-up row order must
// agree, as a reader finds the pixels from them.
std::vector<uint8_t> WriteTga(const RasterImage& image, const std::string&) {
  const ImageFrame& frame = image.First();
  if (frame.width > 65535 || frame.height > 65535) throw EInvalidImage("Image too large for TGA");
  const int bits = image.bitsPerPixel <= 8 ? 8 : image.bitsPerPixel <= 24 ? 24 : 32;
  const bool rle = image.options.tgaRle;
  IndexedPixels indexed;
  if (bits == 8) indexed = IndexFrame(image, frame, 8);

  ByteWriter out;
  out.U8(0);
  out.U8(bits == 8 ? 1 : 0);
  out.U8(static_cast<uint8_t>((bits == 8 ? 1 : 2) + (rle ? 8 : 0)));
  out.U16(0);
  // The map is declared as 256 entries of 24 bits, which the loop below must write in full,
  // however few colours are used.
  out.U16(bits == 8 ? 256 : 0);
  out.U8(bits == 8 ? 24 : 0);
  out.U16(0);
  out.U16(0);
  out.U16(static_cast<uint16_t>(frame.width));
  out.U16(static_cast<uint16_t>(frame.height));
  out.U8(static_cast<uint8_t>(bits));
  // Declaring 8 alpha bits also keeps ReadTga from taking a wholly transparent picture for an
  // opaque one.
  out.U8(bits == 32 ? 8 : 0);  // bottom-left origin, alpha bits
  if (bits == 8)
    for (int i = 0; i < 256; ++i) {
      const PaletteEntry& e = indexed.palette.entries[i];
      out.U8(e.blue);
      out.U8(e.green);
      out.U8(e.red);
    }

  const int bpp = bits / 8;
  std::vector<uint8_t> line(static_cast<size_t>(frame.width) * bpp);
  for (int y = frame.height - 1; y >= 0; --y) {
    for (int x = 0; x < frame.width; ++x) {
      uint8_t* p = line.data() + static_cast<size_t>(x) * bpp;
      if (bits == 8) {
        p[0] = indexed.At(x, y);
      } else {
        TColor32 c = frame.At(x, y);
        p[0] = BlueOf(c);
        p[1] = GreenOf(c);
        p[2] = RedOf(c);
        if (bits == 32) p[3] = AlphaOf(c);
      }
    }
    if (!rle) {
      out.Append(line.data(), line.size());
      continue;
    }
    // Packets stay inside a line, as most readers expect.
    const int w = frame.width;
    auto same = [&](int a, int b) { return std::equal(&line[a * bpp], &line[a * bpp] + bpp, &line[b * bpp]); };
    int x = 0;
    while (x < w) {
      int run = 1;
      while (x + run < w && run < 128 && same(x, x + run)) ++run;
      if (run > 1) {
        // The length is stored less one under the set top bit, so 5 equal pixels give 0x84.
        out.U8(static_cast<uint8_t>(0x80 | (run - 1)));
        out.Append(&line[x * bpp], bpp);
        x += run;
        continue;
      }
      // A raw packet stops before a pixel that equals its successor, leaving it to start a run: A
      // B C C becomes a raw packet of 2 and a run of 2.
      int n = 1;
      while (x + n < w && n < 128 && !(x + n + 1 < w && same(x + n, x + n + 1))) ++n;
      out.U8(static_cast<uint8_t>(n - 1));
      out.Append(&line[x * bpp], static_cast<size_t>(n) * bpp);
      x += n;
    }
  }
  // Version 2 footer so readers know the file's extension area is absent.
  out.U32(0);
  out.U32(0);
  out.Text("TRUEVISION-XFILE.");
  out.U8(0);
  return std::move(out.Bytes());
}
