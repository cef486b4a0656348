// Photoshop documents: the merged picture stored after the layers, raw or PackBits; bitmap,
// grey, duotone (as grey), indexed, RGB, CMYK, Lab (its D50 colours turned to sRGB) and
// multichannel (the first channel as grey); 1, 8, 16 and 32 bits per channel (32-bit samples
// are linear light, given the sRGB curve). Layers, masks and extra channels are not read, and
// nothing is written: a saved picture would lose them. The one extra channel read is the merged
// picture's transparency, which a negative layer count announces as the first extra channel.

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

enum PsdMode { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kMultichannel = 7, kDuotone = 8, kLab = 9 };

uint8_t ToByte(double v) { return v > 0 ? static_cast<uint8_t>(std::lround(std::min(v, 1.0) * 255)) : 0; }

// The sRGB curve of a linear sample.
double Encoded(double linear) {
  if (!(linear > 0)) return 0;  // NaN too
  if (linear >= 1) return 1;
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

uint32_t U32BE(ByteReader& in) { return GetBE32(in.Take(4)); }

// A section of the file: its 32-bit length, then that many bytes.
const uint8_t* Section(ByteReader& in, uint32_t* length) {
  *length = U32BE(in);
  return in.Take(*length);
}

// PackBits into out[0..size); false when the runs end early or overrun the row.
bool UnpackBits(const uint8_t* p, size_t n, uint8_t* out, size_t size) {
  size_t i = 0, o = 0;
  while (o < size) {
    if (i >= n) return false;
    const int header = static_cast<int8_t>(p[i++]);
    if (header >= 0) {
      const size_t count = static_cast<size_t>(header) + 1;
      if (count > n - i || count > size - o) return false;
      std::copy_n(p + i, count, out + o);
      i += count;
      o += count;
    } else if (header != -128) {
      const size_t count = static_cast<size_t>(1 - header);
      if (i >= n || count > size - o) return false;
      std::fill_n(out + o, count, p[i++]);
      o += count;
    }
  }
  return true;
}

std::string CutShort(size_t rowsRead, size_t rows) {
  return "the picture data is cut short (" + std::to_string(rowsRead) + " of " + std::to_string(rows) + " rows read)";
}

}  // namespace

RasterImage ReadPsd(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "Photoshop");
  if (size < 26 || !std::equal(data, data + 4, "8BPS")) in.Fail("no Photoshop signature");
  in.Skip(4);
  const uint16_t version = in.U16BE();
  if (version != 1) in.Fail("unsupported version " + std::to_string(version));
  in.Skip(6);
  const int channels = in.U16BE();
  const uint32_t height = U32BE(in);
  const uint32_t width = U32BE(in);
  const int depth = in.U16BE();
  const int mode = in.U16BE();
  if (channels < 1 || channels > 56) in.Fail("bad channel count " + std::to_string(channels));
  CheckImageSize(width, height, "Photoshop");
  const int needed = mode == kRgb || mode == kLab ? 3 : mode == kCmyk ? 4 : 1;
  switch (mode) {
    case kBitmap:
      if (depth != 1) in.Fail("a bitmap picture must have 1 bit per pixel");
      break;
    case kGrey:
    case kDuotone:
    case kIndexed:
    case kRgb:
    case kCmyk:
    case kMultichannel:
    case kLab:
      // 32-bit pictures are grey or RGB (and multichannel) only.
      if (depth != 8 && (depth != 16 || mode == kIndexed) &&
          (depth != 32 || !(mode == kGrey || mode == kRgb || mode == kMultichannel)))
        in.Fail("unsupported depth of " + std::to_string(depth) + " bits");
      break;
    default:
      in.Fail("unsupported colour mode " + std::to_string(mode));
  }
  if (channels < needed) in.Fail("too few channels for its colour mode");

  uint32_t length = 0;
  const uint8_t* colourData = Section(in, &length);
  RasterImage image;
  if (mode == kIndexed) {
    if (length < 768) in.Fail("the colour table is missing");
    image.palette.count = 256;
    for (int i = 0; i < 256; ++i)
      image.palette.entries[i] = {colourData[i], colourData[256 + i], colourData[512 + i], 0};
  }
  Section(in, &length);  // image resources
  // The layers are not read, but their count's sign is the merged picture's: a negative count
  // says the first channel after the colours is its alpha.
  const uint8_t* layers = Section(in, &length);
  bool mergedAlpha = false;
  if (length >= 6 && GetBE32(layers) >= 2) mergedAlpha = static_cast<int16_t>(GetBE16(layers + 4)) < 0;
  mergedAlpha = mergedAlpha && mode != kBitmap && channels > needed;
  const int read = needed + (mergedAlpha ? 1 : 0);
  const uint16_t compression = in.U16BE();
  if (compression > 1) in.Fail("unsupported compression " + std::to_string(compression));

  const size_t rowBytes = (static_cast<size_t>(width) * depth + 7) / 8;
  const size_t rows = height;
  // For each channel row read, where its bytes start and how many there are.
  std::vector<size_t> start(static_cast<size_t>(read) * rows), count(start.size());
  if (compression == 0) {
    for (size_t i = 0; i < start.size(); ++i) {
      start[i] = in.Position() + i * rowBytes;
      count[i] = rowBytes;
    }
  } else {
    // The table of run lengths covers every channel, also those not read.
    const uint64_t tableBytes = 2ull * static_cast<uint64_t>(channels) * rows;
    if (tableBytes > in.Remaining()) in.Fail("the table of run lengths is cut short");
    const uint8_t* table = in.Take(tableBytes);
    size_t at = in.Position();
    for (size_t i = 0; i < start.size(); ++i) {
      start[i] = at;
      count[i] = GetBE16(table + 2 * i);
      at += count[i];
    }
  }

  // Rows whose bytes are all in the file, found before the picture is made: a few bytes that
  // claim a huge picture end here.
  size_t rowsPresent = rows;
  for (size_t i = 0; i < start.size(); ++i)
    if (start[i] > size || count[i] > size - start[i]) rowsPresent = std::min(rowsPresent, i % rows);
  if (rowsPresent == 0) in.Fail(CutShort(0, rows));

  image.bitsPerPixel = depth == 1 ? 1 : mergedAlpha ? 32 : mode == kIndexed ? 8 : 24;
  image.grayscale = mode == kGrey || mode == kDuotone || mode == kMultichannel;
  image.compression = compression ? "packbits" : "none";
  image.dpiX = image.dpiY = 72;
  ImageFrame frame(static_cast<int>(width), static_cast<int>(height));
  std::vector<uint8_t> row(rowBytes);
  std::vector<uint8_t> planes(static_cast<size_t>(read) * width);
  // A cut file keeps the rows every channel still has; the rest stay empty.
  for (size_t y = 0; y < rowsPresent; ++y) {
    for (int c = 0; c < read; ++c) {
      const size_t i = static_cast<size_t>(c) * rows + y;
      bool ok = start[i] <= size && count[i] <= size - start[i];
      if (ok && compression == 0)
        std::copy_n(data + start[i], rowBytes, row.begin());
      else if (ok)
        ok = UnpackBits(data + start[i], count[i], row.data(), rowBytes);
      if (!ok)
        in.Fail("the picture data is cut short (" + std::to_string(y) + " of " + std::to_string(rows) + " rows read)");
      uint8_t* plane = planes.data() + static_cast<size_t>(c) * width;
      if (depth == 1)
        for (size_t x = 0; x < width; ++x) plane[x] = (row[x >> 3] >> (7 - (x & 7)) & 1) ? 0 : 255;
      else if (depth == 16)
        for (size_t x = 0; x < width; ++x) plane[x] = row[2 * x];  // the high byte
      else if (depth == 32)
        for (size_t x = 0; x < width; ++x) plane[x] = ToByte(Encoded(std::bit_cast<float>(GetBE32(&row[4 * x]))));
      else
        std::copy_n(row.begin(), width, plane);
    }
    TColor32* out = &frame.pixels[y * width];
    const uint8_t* p = planes.data();
    for (size_t x = 0; x < width; ++x) {
      switch (mode) {
        case kIndexed:
          out[x] = image.palette.Color32(p[x]);
          break;
        case kRgb:
          out[x] = MakeColor32(p[x], p[width + x], p[2 * width + x], 255);
          break;
        case kCmyk: {
          // Stored inverted: 255 is no ink.
          const int k = p[3 * width + x];
          auto mix = [k](int v) { return static_cast<uint8_t>((v * k + 127) / 255); };
          out[x] = MakeColor32(mix(p[x]), mix(p[width + x]), mix(p[2 * width + x]), 255);
          break;
        }
        case kLab:
          out[x] = LabToSrgb(p[x] * 100.0 / 255, p[width + x] - 128.0, p[2 * width + x] - 128.0);
          break;
        default:
          out[x] = MakeColor32(p[x], p[x], p[x], 255);
      }
      // The colours stay as stored where the alpha is partial.
      if (mergedAlpha) out[x] = (out[x] & 0x00FFFFFFu) | TColor32{p[static_cast<size_t>(needed) * width + x]} << 24;
    }
  }
  image.frames.push_back(std::move(frame));
  if (rowsPresent < rows)
    image.damage = {"the picture data is cut short", static_cast<int>(rowsPresent), static_cast<int>(rows)};
  return image;
}
