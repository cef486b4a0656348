// GEM bit images (".IMG"): a big-endian header of at least 8 words (version, header words,
// planes, pattern length, pixel size in microns, width, height), then each scan line's planes
// one after another, packed in pattern runs, solid runs and bit strings, and a line may be
// repeated. One plane is black on white; 2 to 8 planes take their colours from the "XIMG"
// table in the header (RGB in thousandths), else 2 to 4 planes use the 16 standard colours.
// Only read.

#include <algorithm>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

// The desktop's 16 standard colours, by the value a pixel's planes spell. The desktop gave
// pen 0 white and pen 1 black; its pixel values run in the hardware's order.
constexpr uint8_t kStandardColours[16][3] = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                             {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {170, 170, 170},
                                             {85, 85, 85},    {170, 0, 0},   {0, 170, 0},   {170, 170, 0},
                                             {0, 0, 170},     {170, 0, 170}, {0, 170, 170}, {0, 0, 0}};

}  // namespace

RasterImage ReadGem(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "GEM image");
  if (size < 16) in.Fail("the header is cut short");
  const int version = in.U16BE();
  const int headerWords = in.U16BE();
  const int planes = in.U16BE();
  const int patternLength = in.U16BE();
  const int micronsX = in.U16BE();
  const int micronsY = in.U16BE();
  const int width = in.U16BE();
  const int height = in.U16BE();
  // Other programs' ".IMG" files (disk images, other pictures) stop here.
  if (version > 3 || headerWords < 8 || planes < 1 || planes > 8 || patternLength < 1 || patternLength > 8)
    in.Fail("not a GEM bit image");
  if (static_cast<size_t>(headerWords) * 2 > size) in.Fail("the header is cut short");
  CheckImageSize(width, height, "GEM");

  RasterImage image;
  image.bitsPerPixel = planes;
  image.compression = "rle";
  if (micronsX > 0 && micronsY > 0) {
    image.dpiX = 25400.0 / micronsX;
    image.dpiY = 25400.0 / micronsY;
  }
  const int colours = 1 << planes;
  image.palette.count = colours;
  const bool ximg = headerWords >= 11 && std::equal(data + 16, data + 20, "XIMG");
  if (ximg) {
    const int model = GetBE16(data + 20);
    if (model != 0) in.Fail("colour model " + std::to_string(model) + " is not RGB");
    if (static_cast<size_t>(headerWords) * 2 < 22 + static_cast<size_t>(colours) * 6)
      in.Fail("the colour table is cut short");
    for (int i = 0; i < colours; ++i) {
      const uint8_t* p = data + 22 + 6 * i;
      auto sample = [](int v) { return static_cast<uint8_t>((std::min(v, 1000) * 255 + 500) / 1000); };
      image.palette.entries[i] = {sample(GetBE16(p)), sample(GetBE16(p + 2)), sample(GetBE16(p + 4)), 0};
    }
  } else if (planes == 1) {
    image.palette.entries[0] = {255, 255, 255, 0};
    image.palette.entries[1] = {0, 0, 0, 0};
  } else if (planes <= 4) {
    for (int i = 0; i < colours; ++i) {
      // With fewer planes the highest value still means black.
      const int standard = i == colours - 1 ? 15 : i;
      image.palette.entries[i] = {kStandardColours[standard][0], kStandardColours[standard][1],
                                  kStandardColours[standard][2], 0};
    }
  } else {
    in.Fail(std::to_string(planes) + " planes without a colour table");
  }

  in.Seek(static_cast<uint64_t>(headerWords) * 2);
  const size_t lineBytes = (static_cast<size_t>(width) + 7) / 8;
  // One scan line's planes, decoded straight into the picture's rows. The picture is made
  // when the first line is whole, so a header alone claiming a huge picture costs nothing.
  std::vector<uint8_t> line(lineBytes * planes);
  TColor32 opaque[256];
  for (int i = 0; i < colours; ++i) opaque[i] = image.palette.Color32(i) | 0xFF000000u;
  ImageFrame frame;
  int rows = 0;
  bool cut = false;
  while (rows < height && !cut) {
    int repeat = 1;
    if (in.Remaining() >= 4 && in.Data()[in.Position()] == 0 && in.Data()[in.Position() + 1] == 0 &&
        in.Data()[in.Position() + 2] == 0xFF) {
      in.Skip(3);
      repeat = in.U8();
    }
    std::fill(line.begin(), line.end(), 0);
    for (int plane = 0; plane < planes && !cut; ++plane) {
      uint8_t* out = line.data() + lineBytes * plane;
      size_t x = 0;
      auto put = [&](uint8_t byte) {
        if (x < lineBytes) out[x] = byte;
        ++x;
      };
      while (x < lineBytes) {
        if (in.AtEnd()) {
          cut = true;
          break;
        }
        const uint8_t op = in.U8();
        if ((op == 0 || op == 0x80) && in.AtEnd()) {
          cut = true;
          break;
        }
        if (op == 0) {
          const int count = in.U8();
          if (in.Remaining() < static_cast<size_t>(patternLength)) {
            cut = true;
            break;
          }
          const uint8_t* pattern = in.Take(patternLength);
          for (int k = 0; k < count && x < lineBytes; ++k)
            for (int j = 0; j < patternLength; ++j) put(pattern[j]);
        } else if (op == 0x80) {
          const int count = in.U8();
          if (in.Remaining() < static_cast<size_t>(count)) {
            cut = true;
            break;
          }
          const uint8_t* bits = in.Take(count);
          for (int k = 0; k < count; ++k) put(bits[k]);
        } else {
          const uint8_t fill = (op & 0x80) ? 0xFF : 0x00;
          for (int k = 0; k < (op & 0x7F) && x < lineBytes; ++k) put(fill);
        }
      }
    }
    if (cut || repeat == 0) continue;
    if (frame.pixels.empty()) frame = ImageFrame(width, height, opaque[0]);
    TColor32* row = frame.pixels.data() + static_cast<size_t>(rows) * width;
    for (int px = 0; px < width; ++px) {
      const size_t byte = static_cast<size_t>(px) / 8;
      const int bit = 7 - px % 8;
      int index = 0;
      for (int plane = 0; plane < planes; ++plane) index |= ((line[lineBytes * plane + byte] >> bit) & 1) << plane;
      row[px] = opaque[index];
    }
    // A repeated line is the same pixels again.
    for (++rows; --repeat > 0 && rows < height; ++rows)
      std::copy_n(row, width, frame.pixels.data() + static_cast<size_t>(rows) * width);
  }
  if (rows == 0) in.Fail("the file is cut short (0 of " + std::to_string(height) + " rows read)");
  if (rows < height) image.damage = EndedEarly(rows, height);
  image.frames.push_back(std::move(frame));
  return image;
}
