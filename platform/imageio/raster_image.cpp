#include "platform/imageio/raster_image.h"

#include <algorithm>
#include <cmath>

#include "platform/pixel_memory.h"
#include "platform/quantize/full_precision_palette.h"

ImageFrame::ImageFrame(int w, int h, TColor32 fill) : width(w), height(h) {
  ReservePixels(pixels, static_cast<size_t>(w) * static_cast<size_t>(h));
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
}

std::string ImageDamage::Describe() const {
  if (!part.empty()) return what + " (" + PartsRead(partsRead, part) + ")";
  return what + " (" + std::to_string(rowsRead) + " of " + std::to_string(rows) + " rows read)";
}

std::string PartsRead(int count, const std::string& part) {
  return std::to_string(count) + " " + part + (count == 1 ? "" : "s") + " read";
}

ImageDamage BrokenAfterParts(const std::string& what, int partsRead, const std::string& part, int rows) {
  ImageDamage damage{what, rows, rows};
  damage.part = part;
  damage.partsRead = partsRead;
  return damage;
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
  const bool byColor = image.options.transparentByColor;
  // Alpha 0 makes a pixel transparent whatever colour it hides: pictures from elsewhere
  // often keep black or their own colours there.
  auto clear = [&](TColor32 c) { return AlphaOf(c) == 0 || (byColor && (c & 0xFFFFFF) == key); };

  if (!keyed) {
    if (image.palette.count > 0) {
      LogPalette palette = image.palette;
      palette.count = std::min(palette.count, maxColors);
      return ReduceToPalette(frame.View(), palette, dither);
    }
    return ReduceColors(frame.View(), maxColors, dither);
  }

  // The transparent pixels get a slot of their own, holding the key colour, that no other
  // pixel maps to.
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
      if (!clear(c)) opaque.push_back(c);
    // Every entry but the slot goes to the picture: when it has a few colours more than fit,
    // only its nearest ones merge (the histogram's 5-bit cells would merge whole runs).
    palette = BuildFullPrecisionPalette(opaque.data(), opaque.size(), std::max(1, maxColors - 1));
    if (opaque.empty()) palette.count = 0;
    slot = palette.count++;
  }
  palette.entries[slot] = {RedOf(key), GreenOf(key), BlueOf(key), 0};
  IndexedPixels out;
  if (palette.count > 1) {
    out = ReduceToPalette(frame.View(), palette, dither, slot, clear);
  } else {
    out.width = frame.width;
    out.height = frame.height;
    out.indices.assign(frame.pixels.size(), 0);
    out.palette = palette;
  }
  for (size_t i = 0; i < frame.pixels.size(); ++i)
    if (clear(frame.pixels[i])) out.indices[i] = static_cast<uint8_t>(slot);
  *transparentIndex = slot;
  return out;
}

namespace {

// sRGB's transfer curve from linear light in 1/65535 steps to 8 bits: a table, as a large
// L*a*b* page would otherwise take three powers a pixel.
const std::vector<uint8_t>& SrgbCurve() {
  static const std::vector<uint8_t> curve = [] {
    std::vector<uint8_t> c(65536);
    for (size_t i = 0; i < c.size(); ++i) {
      const double v = static_cast<double>(i) / 65535;
      const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
      c[i] = static_cast<uint8_t>(std::clamp(std::floor(e * 255 + 0.5), 0.0, 255.0));
    }
    return c;
  }();
  return curve;
}

}  // namespace

TColor32 LabToSrgb(double lightness, double a, double b) {
  const double fy = (lightness + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  auto inverse = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  const double x = 0.96422 * inverse(fx), y = inverse(fy), z = 0.82521 * inverse(fz);
  // XYZ of D50 to linear sRGB, the Bradford adaptation to D65 included.
  const double linear[3] = {3.1338561 * x - 1.6168667 * y - 0.4906146 * z,
                            -0.9787684 * x + 1.9161415 * y + 0.0334540 * z,
                            0.0719453 * x - 0.2289914 * y + 1.4052427 * z};
  const std::vector<uint8_t>& curve = SrgbCurve();
  uint8_t rgb[3];
  for (int k = 0; k < 3; ++k) {
    const double v = linear[k] > 0 ? std::min(linear[k], 1.0) : 0.0;  // NaN too
    rgb[k] = curve[static_cast<size_t>(v * 65535 + 0.5)];
  }
  return MakeColor32(rgb[0], rgb[1], rgb[2], 255);
}
