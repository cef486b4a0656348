#include "platform/imageio/raster_image.h"

#include <algorithm>

#include "platform/pixel_memory.h"

ImageFrame::ImageFrame(int w, int h, TColor32 fill) : width(w), height(h) {
  ReservePixels(pixels, static_cast<size_t>(w) * static_cast<size_t>(h));
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
}

std::string ImageDamage::Describe() const {
  return what + " (" + std::to_string(rowsRead) + " of " + std::to_string(rows) + " rows read)";
}

ImageDamage EndedEarly(int rowsRead, int rows) {
  return {"the file is cut short", std::clamp(rowsRead, 0, rows), rows};
}

void CheckDataCanFill(int64_t provable, int64_t area, const char* format) {
  if (area <= kFreeShortArea || provable >= area / kMinDataShare) return;
  throw EInvalidImage(std::string("Invalid ") + format + " file: its data can give at most " +
                      std::to_string(provable) + " of the " + std::to_string(area) + " pixels the picture claims");
}

const ImageFrame& RasterImage::First() const {
  if (frames.empty()) throw EInvalidImage("The image has no frames");
  return frames[0];
}
ImageFrame& RasterImage::First() {
  if (frames.empty()) throw EInvalidImage("The image has no frames");
  return frames[0];
}

void CheckImageSize(int64_t width, int64_t height, const char* format) {
  if (width <= 0 || height <= 0)
    throw EInvalidImage(std::string("Invalid ") + format + " image: width or height is zero or negative");
  if (width > kMaxImageSide || height > kMaxImageSide || width * height * 4 > kMaxImageBytes)
    throw EInvalidImage(std::string(format) + " image too large: " + std::to_string(width) + " x " +
                        std::to_string(height));
}

IndexedPixels IndexFrame(const RasterImage& image, const ImageFrame& frame, int bits, int* transparentIndex) {
  const int maxColors = 1 << std::clamp(bits, 1, 8);
  const DitherMethod dither = image.options.dither;
  if (transparentIndex) *transparentIndex = -1;
  const bool keyed = image.options.transparent && transparentIndex != nullptr;
  const TColor32 key = image.options.transparentColor & 0xFFFFFF;

  if (!keyed) {
    if (image.palette.count > 0) {
      LogPalette palette = image.palette;
      palette.count = std::min(palette.count, maxColors);
      return ReduceToPalette(frame.View(), palette, dither);
    }
    return ReduceColors(frame.View(), maxColors, dither);
  }

  // Keyed transparency: the key colour gets a slot of its own that no other pixel maps to.
  LogPalette palette;
  int slot = 0;
  if (image.palette.count > 0) {
    palette = image.palette;
    palette.count = std::min(palette.count, maxColors);
    slot = palette.NearestIndex(key);
    if (palette.count < maxColors && palette.Color32(slot) != (key | 0xFF000000u)) slot = palette.count++;
  } else {
    std::vector<TColor32> opaque;
    opaque.reserve(frame.pixels.size());
    for (TColor32 c : frame.pixels)
      if ((c & 0xFFFFFF) != key) opaque.push_back(c);
    palette = BuildOptimizedPalette(opaque.data(), opaque.size(), std::max(1, maxColors - 1));
    if (opaque.empty()) palette.count = 0;
    slot = palette.count++;
  }
  palette.entries[slot] = {RedOf(key), GreenOf(key), BlueOf(key), 0};
  IndexedPixels out;
  if (palette.count > 1) {
    out = ReduceToPalette(frame.View(), palette, dither, slot);
  } else {
    out.width = frame.width;
    out.height = frame.height;
    out.indices.assign(frame.pixels.size(), 0);
    out.palette = palette;
  }
  for (size_t i = 0; i < frame.pixels.size(); ++i)
    if ((frame.pixels[i] & 0xFFFFFF) == key) out.indices[i] = static_cast<uint8_t>(slot);
  *transparentIndex = slot;
  return out;
}
