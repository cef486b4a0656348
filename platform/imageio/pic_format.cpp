// Animator pictures (".PIC", ".CEL"): a 32-byte little-endian header (0x9119, width, height,
// position, 8 bits, no compression, the pixel bytes' count), 256 colours of three 6-bit samples,
// then one colour index a pixel, rows from the top. The first Animator's pictures are the same
// without the header: 768 bytes of colours and 320 x 200 pixels. Only read.

#include <algorithm>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

RasterImage ReadPic(const uint8_t* data, size_t size) {
  ByteReader in(data, size, "Animator picture");
  int width = 320, height = 200;
  if (size >= 32 && GetLE16(data) == 0x9119) {
    width = GetLE16(data + 2);
    height = GetLE16(data + 4);
    const int bits = data[10], compression = data[11];
    if (bits != 8) in.Fail(std::to_string(bits) + " bits a pixel");
    if (compression != 0) in.Fail("compression " + std::to_string(compression) + " is not supported");
    CheckImageSize(width, height, "Animator picture");
    in.Seek(32);
  } else if (size != 768 + 64000) {
    in.Fail("no Animator picture signature");
  }
  RasterImage image;
  image.bitsPerPixel = 8;
  image.palette.count = 256;
  const uint8_t* colours = in.Take(768);
  for (int i = 0; i < 256; ++i) {
    // Samples of 0..63 for the VGA's 6-bit converters.
    auto scale = [](uint8_t v) { return static_cast<uint8_t>((std::min<int>(v, 63) * 255 + 31) / 63); };
    image.palette.entries[i] = {scale(colours[3 * i]), scale(colours[3 * i + 1]), scale(colours[3 * i + 2]), 0};
  }
  const size_t rowsInFile = std::min<size_t>(height, in.Remaining() / static_cast<size_t>(width));
  if (rowsInFile == 0) in.Fail("the file is cut short (0 of " + std::to_string(height) + " rows read)");
  ImageFrame frame(width, height);
  for (size_t y = 0; y < rowsInFile; ++y) {
    const uint8_t* row = in.Take(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) frame.pixels[y * width + x] = image.palette.Color32(row[x]);
  }
  if (rowsInFile < static_cast<size_t>(height)) image.damage = EndedEarly(static_cast<int>(rowsInFile), height);
  image.frames.push_back(std::move(frame));
  return image;
}
