/*
 * Turns an uncompressed 24-bit BMP, from disk or from memory, into packed RGB bytes with the
 * bottom row first. LoadBMPTexture checks the file's size before it reads the bytes, then hands
 * them to ParseBMPTexture. That one tests the file header itself, leaves the rest to ParseDib, and
 * repacks the pixels only once format and size have passed.
 */
#include "effects/bmp_texture.h"

#include <filesystem>
#include <system_error>

#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/imageio/dib.h"
#include "platform/imageio/raster_image.h"

namespace {
constexpr uint64_t kMaxTextureFile = 256u << 20;
constexpr int64_t kMaxTexturePixels = 64ll << 20;
}  // namespace

TTexturePicture ParseBMPTexture(const uint8_t* data, size_t size) {
  auto invalid = [] { return EInvalidImage("Invalid Bitmap"); };
  // 54 bytes are the 14-byte file header and a 40-byte info header. The size is tested first, so
  // the reads of bytes 0, 1 and 10 to 13 stay inside the data.
  if (size < 54 || data[0] != 'B' || data[1] != 'M') throw invalid();
  const uint32_t bitsOffset =
      uint32_t(data[10]) | uint32_t(data[11]) << 8 | uint32_t(data[12]) << 16 | uint32_t(data[13]) << 24;
  Dib dib;
  try {
    dib = ParseDib(data, size, 14, bitsOffset, "Bitmap");
  } catch (const EInvalidImage&) {
    throw invalid();
  }
  const DibHeader& h = dib.header;
  if (h.bits != 24 || h.compression != kDibRgb || h.Core()) throw invalid();
  // Multiplied in 64 bits: 65536 x 65536 would not fit in 32.
  if (int64_t(h.width) * h.height > kMaxTexturePixels) throw invalid();
  // The copy below indexes by width and height alone, so the pixel count must match them exactly.
  if (dib.pixels.size() != size_t(h.width) * size_t(h.height)) throw invalid();
  TTexturePicture out;
  out.Width = h.width;
  out.Height = h.height;
  out.Rgb.resize(dib.pixels.size() * 3);
  // GL's first row is the bottom one.
  size_t k = 0;
  for (int y = h.height - 1; y >= 0; --y)
    for (int x = 0; x < h.width; ++x) {
      const TColor32 c = dib.pixels[size_t(y) * size_t(h.width) + size_t(x)];
      out.Rgb[k++] = uint8_t(c >> 16);
      out.Rgb[k++] = uint8_t(c >> 8);
      out.Rgb[k++] = uint8_t(c);
    }
  return out;
}

TTexturePicture LoadBMPTexture(const std::string& fileName) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(fileName, ec);
  if (ec) throw EInOutError(ec.value(), "Cannot open file \"" + fileName + "\". " + ec.message(), fileName);
  if (size > kMaxTextureFile) throw EInvalidImage("Invalid Bitmap");
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  return ParseBMPTexture(bytes.data(), bytes.size());
}
