// Portable bitmaps, grey maps and pixmaps (P1 to P6), plain and raw, with sample values up
// to 65535. Writes raw PBM (P4), PGM (P5) or PPM (P6) by the extension.

#include <algorithm>
#include <cctype>

#include "platform/byte_order.h"
#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

// Converts PNM data into a 32-bit frame and a frame back into raw PNM. The reading side takes its
// header numbers through this tokenizer, which works on the caller's ByteReader, so text tokens
// and the binary samples behind them are consumed from one shared position. Plain samples keep
// coming through the tokenizer, while raw ones are taken as a single block. Writing doesn't use
// the tokenizer and builds its output straight from the frame.
class PnmTokens {
 public:
  explicit PnmTokens(ByteReader& in) : in_(in) {}
  void SkipSpace() {
    while (!in_.AtEnd()) {
      // Peeks without consuming, so the first byte of the next token is still there for the
      // caller.
      uint8_t c = in_.Data()[in_.Position()];
      if (c == '#') {
        while (!in_.AtEnd() && in_.U8() != '\n') {
        }
      } else if (std::isspace(c)) {
        in_.Skip(1);
      } else {
        break;
      }
    }
  }
  uint32_t Number(uint32_t max) {
    SkipSpace();
    if (in_.AtEnd() || !std::isdigit(in_.Data()[in_.Position()])) in_.Fail("a number was expected");
    uint64_t v = 0;
    // Stops at the first non-digit and leaves it unread; the raw header check relies on finding
    // that byte.
    while (!in_.AtEnd() && std::isdigit(in_.Data()[in_.Position()])) {
      v = v * 10 + (in_.U8() - '0');
      // Checked after each digit, so v cannot overflow however long the digit run is.
      if (v > max) in_.Fail("number out of range");
    }
    return static_cast<uint32_t>(v);
  }
  // One plain-PBM digit: the digits need no blanks between them.
  int Bit() {
    SkipSpace();
    uint8_t c = in_.U8();
    if (c != '0' && c != '1') in_.Fail("a 0 or 1 was expected");
    return c - '0';
  }

 private:
  ByteReader& in_;
};

}  // namespace

RasterImage ReadPnm(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "PNM");
  if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6') in.Fail("missing P1 to P6 signature");
  const int kind = data[1] - '0';
  in.Seek(2);
  PnmTokens tokens(in);
  // Separate declarators are evaluated in order, so width is read before height.
  uint32_t width = tokens.Number(1u << 30), height = tokens.Number(1u << 30);
  CheckImageSize(width, height, "PNM");
  const bool bitmap = kind == 1 || kind == 4;
  // Bitmaps have no maximum in their header; asking for one would swallow pixel data.
  uint32_t maxval = bitmap ? 1 : tokens.Number(65535);
  // scale divides by this value.
  if (maxval == 0) in.Fail("maximum sample value is 0");
  const bool plain = kind <= 3;
  const int channels = kind == 3 || kind == 6 ? 3 : 1;
  if (!plain) {
    if (in.AtEnd()) in.Fail("no image data");
    // Skipping more would lose pixels, since a raw sample may itself have the value of a blank,
    // such as 0x0A.
    uint8_t sep = in.U8();  // exactly one blank ends the header
    if (!std::isspace(sep)) in.Fail("header not followed by a blank");
  }

  RasterImage image;
  // Describes the file's depth, not the frame's: a pixmap with maximum 65535 gives 16 * 3 = 48.
  image.bitsPerPixel = bitmap ? 1 : (maxval > 255 ? 16 : 8) * channels;
  image.grayscale = channels == 1 && !bitmap;
  image.compression = plain ? "plain" : "raw";
  if (bitmap) {
    image.palette.count = 2;
    image.palette.entries[0] = {255, 255, 255, 0};
    image.palette.entries[1] = {0, 0, 0, 0};
  }
  ImageFrame frame(static_cast<int>(width), static_cast<int>(height));
  auto scale = [maxval](uint32_t v) -> uint8_t {
    // A sample's storage can hold more than the declared maximum; such values become full
    // brightness.
    if (v > maxval) v = maxval;
    // Adding half the divisor rounds to nearest: 50 of 100 gives (12750 + 50) / 100 = 128.
    return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + maxval / 2) / maxval);
  };
  const int sampleBytes = maxval > 255 ? 2 : 1;
  if (kind == 4) {
    // Each row is padded to whole bytes, so 10 pixels take 2; the leftmost pixel is the highest
    // bit.
    const size_t stride = (width + 7) / 8;
    const uint8_t* p = in.Take(static_cast<uint64_t>(stride) * height);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        frame.At(static_cast<int>(x), static_cast<int>(y)) =
            ((p[y * stride + x / 8] >> (7 - (x & 7))) & 1) ? 0xFF000000u : 0xFFFFFFFFu;
  } else if (!plain) {
    const uint8_t* p = in.Take(static_cast<uint64_t>(width) * height * channels * sampleBytes);
    // The index counts samples, not bytes; two-byte samples are big-endian.
    auto sample = [&](size_t i) -> uint32_t {
      return sampleBytes == 2 ? GetBE16(p + 2 * i) : p[i];
    };
    const size_t n = static_cast<size_t>(width) * height;
    if (maxval == 255) {  // the common case needs no scaling
      for (size_t i = 0; i < n; ++i)
        frame.pixels[i] =
            channels == 3 ? MakeColor32(p[3 * i], p[3 * i + 1], p[3 * i + 2]) : MakeColor32(p[i], p[i], p[i]);
      image.frames.push_back(std::move(frame));
      return image;
    }
    for (size_t i = 0; i < n; ++i) {
      if (channels == 3)
        frame.pixels[i] = MakeColor32(scale(sample(3 * i)), scale(sample(3 * i + 1)), scale(sample(3 * i + 2)));
      else {
        uint8_t g = scale(sample(i));
        frame.pixels[i] = MakeColor32(g, g, g);
      }
    }
  } else {
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
      if (kind == 1) {
        frame.pixels[i] = tokens.Bit() ? 0xFF000000u : 0xFFFFFFFFu;
      } else if (channels == 3) {
        // The limit is 65535 rather than maxval, so a sample above maxval is clamped by scale
        // instead of refused.
        uint8_t r = scale(tokens.Number(65535)), g = scale(tokens.Number(65535)), b = scale(tokens.Number(65535));
        frame.pixels[i] = MakeColor32(r, g, b);
      } else {
        uint8_t g = scale(tokens.Number(65535));
        frame.pixels[i] = MakeColor32(g, g, g);
      }
    }
  }
  image.frames.push_back(std::move(frame));
  return image;
}

std::vector<uint8_t> WritePnm(const RasterImage& image, const std::string& extension) {
  const ImageFrame& frame = image.First();
  // The match is exact, upper case with the dot; any other extension gives a pixmap.
  const int kind = extension == ".PBM" ? 4 : extension == ".PGM" ? 5 : 6;
  ByteWriter out;
  out.Text("P" + std::to_string(kind) + "\n" + std::to_string(frame.width) + " " + std::to_string(frame.height) + "\n");
  if (kind != 4) out.Text("255\n");
  if (kind == 4) {
    // Black is 1. The two colours of a reduction decide which pixels are black.
    RasterImage two = image;
    two.palette = {};
    IndexedPixels indexed = IndexFrame(two, frame, 1);
    // Brightness times 1000, so 128000 below means level 128.
    auto luma = [&](int i) {
      const PaletteEntry& e = indexed.palette.entries[i];
      return 299 * e.red + 587 * e.green + 114 * e.blue;
    };
    // A lone colour is black only when darker than mid-grey; otherwise -1 matches no pixel and the
    // page stays white. Of two colours the darker is black, even if both are light, and a tie goes
    // to entry 0.
    int black = indexed.palette.count < 2 ? (luma(0) < 128000 ? 0 : -1) : (luma(0) <= luma(1) ? 0 : 1);
    const size_t stride = (static_cast<size_t>(frame.width) + 7) / 8;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < frame.height; ++y) {
      // The buffer is reused and bits are only ever set, so old ones must be cleared; padding bits
      // stay 0 too.
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < frame.width; ++x)
        if (indexed.At(x, y) == black) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      out.Append(row.data(), row.size());
    }
  } else {
    for (TColor32 c : frame.pixels) {
      if (kind == 6) {
        out.U8(RedOf(c));
        out.U8(GreenOf(c));
        out.U8(BlueOf(c));
      } else {
        // The weights add up to 1000 and 500 rounds: pure red gives (76245 + 500) / 1000 = 76.
        out.U8(static_cast<uint8_t>((299 * RedOf(c) + 587 * GreenOf(c) + 114 * BlueOf(c) + 500) / 1000));
      }
    }
  }
  return std::move(out.Bytes());
}
