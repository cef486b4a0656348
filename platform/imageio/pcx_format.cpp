// PC Paintbrush images: 1 bit (1 or 4 planes), 2 and 4 bits, 8 bits with the 256-colour table
// at the end, and 24 or 32 bits as 3 or 4 planes of 8 bits; run-length encoded or raw.
// Writes 1, 4 (four planes), 8 and 24 bits.

#include <algorithm>
#include <cmath>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"
#include "platform/pixel_memory.h"

namespace {

// The header's palette information for a picture in grey levels.
constexpr uint16_t kGreyPalette = 2;

// 24- and 32-bit pictures (three or four planes of 8 bits), decoded a line at a time straight
// into the picture's rows: holding every decoded line first would cost three quarters of the
// picture again. Runs may go on from one line into the next. What the data does not reach is
// zero, so rows past the end of the data are black (and clear with four planes).
RasterImage ReadColorPlanes(ByteReader& in, bool rle, int width, int height, size_t bytesPerLine, int planes) {
  const size_t lineBytes = bytesPerLine * static_cast<size_t>(planes);
  const size_t wholeRows = rle ? 0 : std::min<size_t>(static_cast<size_t>(height), in.Remaining() / lineBytes);
  std::vector<uint8_t> line(lineBytes);
  size_t decoded = 0;  // bytes of the picture's lines
  size_t runLeft = 0;  // of a run begun on an earlier line
  uint8_t runValue = 0;
  TPixelRows picture(width, height);
  for (int y = 0; y < height; ++y) {
    size_t got = 0;
    if (!rle) {
      if (static_cast<size_t>(y) < wholeRows) {
        const uint8_t* p = in.Take(lineBytes);
        std::copy(p, p + lineBytes, line.begin());
        got = lineBytes;
      }
    } else {
      while (got < lineBytes) {
        if (runLeft > 0) {
          const size_t n = std::min(runLeft, lineBytes - got);
          std::fill_n(line.begin() + static_cast<ptrdiff_t>(got), n, runValue);
          got += n;
          runLeft -= n;
          continue;
        }
        if (in.AtEnd()) break;
        const uint8_t b = in.U8();
        if ((b & 0xC0) == 0xC0) {
          if (in.AtEnd()) break;
          runLeft = b & 0x3F;
          runValue = in.U8();
        } else {
          line[got++] = b;
        }
      }
    }
    std::fill(line.begin() + static_cast<ptrdiff_t>(got), line.end(), 0);
    decoded += got;
    TColor32* out = picture.Row();
    const uint8_t *red = line.data(), *green = red + bytesPerLine, *blue = green + bytesPerLine;
    const uint8_t* alpha = planes == 4 ? blue + bytesPerLine : nullptr;
    for (int x = 0; x < width; ++x) out[x] = MakeColor32(red[x], green[x], blue[x], alpha ? alpha[x] : 255);
    picture.Push();
  }
  RasterImage image;
  if (decoded < lineBytes * static_cast<size_t>(height))
    image.damage = EndedEarly(static_cast<int>(decoded / lineBytes), height);
  image.bitsPerPixel = 8 * planes;
  image.compression = rle ? "rle" : "none";
  ImageFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels = picture.Take();
  image.frames.push_back(std::move(frame));
  return image;
}

}  // namespace

RasterImage ReadPcx(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "PCX");
  if (size < 128 || data[0] != 0x0A) in.Fail("missing PCX signature");
  in.Seek(1);
  uint8_t version = in.U8();
  uint8_t encoding = in.U8();
  uint8_t bits = in.U8();
  int xmin = in.U16(), ymin = in.U16(), xmax = in.U16(), ymax = in.U16();
  int hdpi = in.U16(), vdpi = in.U16();
  const uint8_t* headerPalette = in.Take(48);
  in.Skip(1);
  uint8_t planes = in.U8();
  uint16_t bytesPerLine = in.U16();
  uint16_t paletteInfo = in.U16();
  (void)version;
  if (encoding > 1) in.Fail("unknown encoding");
  if (xmax < xmin || ymax < ymin) in.Fail("image bounds are reversed");
  const int width = xmax - xmin + 1, height = ymax - ymin + 1;
  CheckImageSize(width, height, "PCX");
  const int depth = bits * planes;
  bool known = (bits == 1 && (planes == 1 || planes == 2 || planes == 3 || planes == 4)) ||
               ((bits == 2 || bits == 4) && planes == 1) || (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
  if (!known)
    in.Fail("unsupported combination of " + std::to_string(bits) + " bits and " + std::to_string(planes) + " planes");
  if (static_cast<int64_t>(bytesPerLine) * 8 < static_cast<int64_t>(width) * bits)
    in.Fail("line length too short for the width");

  // Decode all scan lines into one buffer; runs may continue across lines.
  const size_t lineBytes = static_cast<size_t>(bytesPerLine) * planes;
  const size_t total = lineBytes * static_cast<size_t>(height);
  if (total > static_cast<size_t>(kMaxImageBytes)) in.Fail("image data too large");
  // A run is two bytes for at most 63; a file cannot give more rows than its bytes can make.
  in.Seek(128);
  const uint64_t provableBytes = encoding ? in.Remaining() / 2 * 63 + in.Remaining() % 2 : in.Remaining();
  const int64_t area = int64_t{width} * height;
  CheckDataCanFill(std::min<int64_t>(area, static_cast<int64_t>(provableBytes / lineBytes) * width), area, "PCX");
  if (bits == 8 && planes >= 3) {
    RasterImage image = ReadColorPlanes(in, encoding != 0, width, height, bytesPerLine, planes);
    image.dpiX = hdpi;
    image.dpiY = vdpi;
    return image;
  }
  std::vector<uint8_t> raw(total);
  size_t pos = 0;  // bytes decoded
  if (encoding == 0) {
    pos = std::min<size_t>(total, in.Remaining() / lineBytes * lineBytes);
    const uint8_t* p = in.Take(pos);
    std::copy(p, p + pos, raw.begin());
  } else {
    while (pos < total && !in.AtEnd()) {
      uint8_t b = in.U8();
      if ((b & 0xC0) == 0xC0) {
        if (in.AtEnd()) break;
        size_t count = b & 0x3F;
        uint8_t value = in.U8();
        count = std::min(count, total - pos);
        std::fill_n(raw.begin() + static_cast<ptrdiff_t>(pos), count, value);
        pos += count;
      } else {
        raw[pos++] = b;
      }
    }
  }

  RasterImage image;
  if (pos < total) image.damage = EndedEarly(static_cast<int>(pos / lineBytes), height);
  image.bitsPerPixel = depth;
  image.dpiX = hdpi;
  image.dpiY = vdpi;
  image.compression = encoding ? "rle" : "none";
  if (depth <= 4 && !(bits == 1 && planes == 1)) {
    image.palette.count = 1 << depth;
    for (int i = 0; i < image.palette.count; ++i)
      image.palette.entries[i] = {headerPalette[3 * i], headerPalette[3 * i + 1], headerPalette[3 * i + 2], 0};
  } else if (bits == 1 && planes == 1) {
    image.palette.count = 2;
    image.palette.entries[0] = {0, 0, 0, 0};
    image.palette.entries[1] = {255, 255, 255, 0};
  } else if (bits == 8 && planes == 1) {
    image.palette.count = 256;
    // The 256-colour table follows a 0x0C marker at the end of the file. Without it the
    // picture is shown in grey levels; unless the header says it is grey, the file was cut
    // short and the user is told. The marker stands after the picture data: a file cut inside
    // its table can show a 0x0C of the pixels 769 bytes before its end.
    const size_t tableMarker = size - 769;
    if (size >= 769 + 128 && tableMarker >= in.Position() && data[tableMarker] == 0x0C) {
      const uint8_t* p = data + size - 768;
      for (int i = 0; i < 256; ++i) image.palette.entries[i] = {p[3 * i], p[3 * i + 1], p[3 * i + 2], 0};
    } else {
      for (int i = 0; i < 256; ++i) image.palette.entries[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
      image.grayscale = true;
      if (!image.damage.Damaged() && paletteInfo != kGreyPalette)
        image.damage = {"the colour table at the end of the file is missing; the picture is shown in grey levels",
                        height, height};
    }
  }

  ImageFrame frame(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = raw.data() + lineBytes * static_cast<size_t>(y);
    TColor32* out = frame.pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (bits == 8 && planes >= 3) {
        uint8_t a = planes == 4 ? line[3 * bytesPerLine + x] : 255;
        out[x] = MakeColor32(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x], a);
        continue;
      }
      int index = 0;
      if (bits == 1) {
        for (int p = 0; p < planes; ++p) index |= ((line[p * bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
      } else if (bits == 2) {
        index = (line[x >> 2] >> (6 - 2 * (x & 3))) & 3;
      } else if (bits == 4) {
        index = (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
      } else {
        index = line[x];
      }
      out[x] = image.palette.Color32(index);
    }
  }
  image.frames.push_back(std::move(frame));
  return image;
}

namespace {

void EncodeRuns(const uint8_t* line, size_t n, ByteWriter& out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 63 && line[i + run] == line[i]) ++run;
    if (run > 1 || (line[i] & 0xC0) == 0xC0) {
      out.U8(static_cast<uint8_t>(0xC0 | run));
    }
    out.U8(line[i]);
    i += run;
  }
}

}  // namespace

std::vector<uint8_t> WritePcx(const RasterImage& image, const std::string&) {
  const ImageFrame& frame = image.First();
  const int w = frame.width, h = frame.height;
  if (w > 65535 || h > 65535) throw EInvalidImage("Image too large for PCX");
  int bits = image.bitsPerPixel <= 1 ? 1 : image.bitsPerPixel <= 4 ? 4 : image.bitsPerPixel <= 8 ? 8 : 24;
  IndexedPixels indexed;
  if (bits <= 8) {
    indexed = IndexFrame(image, frame, bits);
    if (bits == 1 && indexed.palette.count == 2) {
      // Most readers show one-bit pictures in black and white: keep the darker colour at 0.
      auto luma = [&](int i) {
        const PaletteEntry& e = indexed.palette.entries[i];
        return 299 * e.red + 587 * e.green + 114 * e.blue;
      };
      if (luma(0) > luma(1)) {
        std::swap(indexed.palette.entries[0], indexed.palette.entries[1]);
        for (uint8_t& v : indexed.indices) v ^= 1;
      }
    }
  }
  const int planes = bits == 4 ? 4 : bits == 24 ? 3 : 1;
  const int planeBits = bits == 4 ? 1 : bits == 24 ? 8 : bits;
  int bytesPerLine = (w * planeBits + 7) / 8;
  bytesPerLine += bytesPerLine & 1;

  ByteWriter out;
  out.U8(0x0A);
  out.U8(5);
  out.U8(1);
  out.U8(static_cast<uint8_t>(planeBits));
  out.U16(0);
  out.U16(0);
  out.U16(static_cast<uint16_t>(w - 1));
  out.U16(static_cast<uint16_t>(h - 1));
  out.U16(static_cast<uint16_t>(std::lround(std::clamp(image.dpiX > 0 ? image.dpiX : 96.0, 1.0, 65535.0))));
  out.U16(static_cast<uint16_t>(std::lround(std::clamp(image.dpiY > 0 ? image.dpiY : 96.0, 1.0, 65535.0))));
  for (int i = 0; i < 16; ++i) {
    const PaletteEntry& e = indexed.palette.entries[i];
    bool used = bits <= 4 && i < (1 << bits);
    out.U8(used ? e.red : 0);
    out.U8(used ? e.green : 0);
    out.U8(used ? e.blue : 0);
  }
  out.U8(0);
  out.U8(static_cast<uint8_t>(planes));
  out.U16(static_cast<uint16_t>(bytesPerLine));
  out.U16(1);  // colour (not grey) palette
  out.Zeros(128 - out.Size());

  std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine) * planes);
  for (int y = 0; y < h; ++y) {
    std::fill(line.begin(), line.end(), 0);
    for (int x = 0; x < w; ++x) {
      if (bits == 24) {
        TColor32 c = frame.At(x, y);
        line[x] = RedOf(c);
        line[bytesPerLine + x] = GreenOf(c);
        line[2 * bytesPerLine + x] = BlueOf(c);
      } else if (bits == 8) {
        line[x] = indexed.At(x, y);
      } else {
        int index = indexed.At(x, y);
        for (int p = 0; p < planes; ++p)
          if ((index >> p) & 1) line[p * bytesPerLine + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
    for (int p = 0; p < planes; ++p) EncodeRuns(line.data() + static_cast<size_t>(p) * bytesPerLine, bytesPerLine, out);
  }
  if (bits == 8) {
    out.U8(0x0C);
    for (int i = 0; i < 256; ++i) {
      const PaletteEntry& e = indexed.palette.entries[i];
      out.U8(e.red);
      out.U8(e.green);
      out.U8(e.blue);
    }
  }
  return std::move(out.Bytes());
}
