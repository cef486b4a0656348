#include "formats/medical_slice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/medical_scanners.h"
#include "platform/pixels.h"

namespace {

// The n-th sample of a 16-bit slice, signed unless the header says the samples are unsigned;
// the bytes are in the file's order.
struct SixteenBit {
  const uint8_t* bytes;
  bool littleEndian;
  bool isSigned;
  int32_t operator()(int64_t i) const {
    const uint8_t* p = bytes + 2 * i;
    const auto u = static_cast<uint16_t>(littleEndian ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
    return isSigned ? int32_t{static_cast<int16_t>(u)} : int32_t{u};
  }
};

// Two samples in three bytes; an odd count leaves the last triple with its first sample only.
// Like the 16-bit ones, the samples of a big-endian file have their two bytes exchanged.
struct TwelveBit {
  const uint8_t* bytes;
  bool littleEndian;
  int16_t operator()(int64_t i) const {
    const uint8_t* t = bytes + (i / 2) * 3;
    uint16_t v = (i % 2 == 0) ? static_cast<uint16_t>(t[0] * 16 + (t[1] & 15))
                              : static_cast<uint16_t>((t[2] & 15) * 256 + (t[1] & 240) + (t[2] >> 4));
    if (!littleEndian) v = static_cast<uint16_t>(v >> 8 | v << 8);
    return static_cast<int16_t>(v);
  }
};

// Stretches the samples from their smallest to their largest value onto 0..255, reading them
// where they lie. A slice of one value throughout has no range to stretch and shows black.
template <typename Samples>
void Stretch(const Samples& sample, int64_t count, uint8_t* grey) {
  if (count <= 0) return;
  int32_t smallest = sample(0), largest = smallest;
  for (int64_t i = 1; i < count; ++i) {
    const int32_t s = sample(i);
    smallest = std::min(smallest, s);
    largest = std::max(largest, s);
  }
  const int32_t range = largest - smallest;
  if (range == 0) {
    std::fill(grey, grey + count, uint8_t{0});
    return;
  }
  // (s - smallest) x 255 stays below 2^24 and the range below 2^16, so multiplying by the
  // rounded-up 2^40 / range and shifting gives the truncated quotient exactly.
  const uint64_t reciprocal = ((uint64_t{1} << 40) + static_cast<uint64_t>(range) - 1) / static_cast<uint64_t>(range);
  for (int64_t i = 0; i < count; ++i) {
    const auto scaled = static_cast<uint64_t>(sample(i) - smallest) * 255u;
    grey[i] = static_cast<uint8_t>((scaled * reciprocal) >> 40);
  }
}

bool IsFullColour(const MedicalHeader& h) {
  return (h.Photometric == "RGB" || h.Photometric == "YBR_FULL") &&
         (h.PlanarConfiguration == 0 || h.PlanarConfiguration == 1);
}

// One channel of the YBR to RGB conversion: rounded half up and kept within a byte, in single
// precision as the common DICOM toolkits compute it.
uint8_t ChannelByte(float v) { return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f)); }

void YbrToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t* rgb) {
  constexpr auto kGreenFromBlue = static_cast<float>(-0.114 * 1.772 / 0.587);
  constexpr auto kGreenFromRed = static_cast<float>(-0.299 * 1.402 / 0.587);
  const float fy = y, fb = static_cast<float>(cb) - 128.0f, fr = static_cast<float>(cr) - 128.0f;
  rgb[0] = ChannelByte(fy + 1.402f * fr);
  rgb[1] = ChannelByte(fy + kGreenFromBlue * fb + kGreenFromRed * fr);
  rgb[2] = ChannelByte(fy + 1.772f * fb);
}

// Red, green and blue of every pixel from the three samples as the header lays them out.
std::vector<uint8_t> ColourSamples(const MedicalHeader& h, const std::vector<uint8_t>& bytes, int64_t count) {
  std::vector<uint8_t> rgb(static_cast<size_t>(count) * 3);
  const auto n = static_cast<size_t>(count);
  const bool ybr = h.Photometric != "RGB";
  for (size_t i = 0; i < n; ++i) {
    uint8_t s[3];
    if (h.Photometric == "YBR_FULL_422") {
      // Two pixels share their blue and red differences: Y1 Y2 Cb Cr.
      const uint8_t* pair = &bytes[i / 2 * 4];
      s[0] = pair[i % 2];
      s[1] = pair[2];
      s[2] = pair[3];
    } else if (h.PlanarConfiguration == 1) {
      for (size_t k = 0; k < 3; ++k) s[k] = bytes[k * n + i];
    } else {
      for (size_t k = 0; k < 3; ++k) s[k] = bytes[i * 3 + k];
    }
    if (ybr)
      YbrToRgb(s[0], s[1], s[2], &rgb[i * 3]);
    else
      std::copy_n(s, 3, &rgb[i * 3]);
  }
  return rgb;
}

// Red, green and blue of every pixel from its stored value through the palette colour table.
std::vector<uint8_t> PaletteColours(const MedicalHeader& h, const std::vector<uint8_t>& bytes, int64_t count) {
  std::vector<uint8_t> rgb(static_cast<size_t>(count) * 3);
  const int64_t last = static_cast<int64_t>(h.PaletteRgb.size() / 3) - 1;
  const bool sign = h.PixelRepresentation == 1;
  for (int64_t i = 0; i < count; ++i) {
    int32_t value = 0;
    if (h.BitsAllocated == 8) {
      value = sign ? static_cast<int8_t>(bytes[static_cast<size_t>(i)]) : bytes[static_cast<size_t>(i)];
    } else {
      const uint8_t* p = &bytes[static_cast<size_t>(i) * 2];
      const auto u = static_cast<uint16_t>(h.LittleEndian ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
      value = sign ? static_cast<int16_t>(u) : u;
    }
    const int64_t entry = std::clamp<int64_t>(int64_t{value} - h.PaletteFirst, 0, last);
    std::copy_n(&h.PaletteRgb[static_cast<size_t>(entry) * 3], 3, &rgb[static_cast<size_t>(i) * 3]);
  }
  return rgb;
}

}  // namespace

MedicalSliceResult ReadMedicalSlice(const MedicalHeaderRead& header, int slice, bool force, MedicalSliceCache& cache,
                                    MedicalGreySlice& target, MessageService& messages) {
  if (!header.MedicalHeaderValid || (slice == cache.LastSlice && !force)) return MedicalSliceResult::Unchanged;
  FileByteSource file(header.PixelFile);
  MedicalSource pixels(file);
  return ReadMedicalSlice(header, pixels, slice, force, cache, target, messages);
}

MedicalSliceResult ReadMedicalSlice(const MedicalHeaderRead& header, MedicalSource& pixels, int slice, bool force,
                                    MedicalSliceCache& cache, MedicalGreySlice& target, MessageService& messages) {
  if (!header.MedicalHeaderValid || (slice == cache.LastSlice && !force) || slice < 1)
    return MedicalSliceResult::Unchanged;
  cache.LastSlice = slice;
  const MedicalHeader& h = header.Header;
  const int bits = h.BitsAllocated;
  if (bits != 8 && bits != 12 && bits != 16) return MedicalSliceResult::Unsupported;
  if (h.Columns < 1 || h.Rows < 1 || h.Columns > kMaxImageSide || h.Rows > kMaxImageSide)
    return MedicalSliceResult::BadSize;
  const int64_t count = int64_t{h.Columns} * h.Rows;
  if (count * 4 > kMaxImageBytes) return MedicalSliceResult::BadSize;
  const bool colour = h.SamplesPerPixel == 3;
  const bool ybr422 = colour && h.Photometric == "YBR_FULL_422";
  if (h.SamplesPerPixel != 1 && !(colour && bits == 8 && (ybr422 ? h.PlanarConfiguration == 0 : IsFullColour(h))))
    return MedicalSliceResult::Unsupported;
  const int64_t sliceBytes = ybr422 ? (count + 1) / 2 * 4 : colour ? count * 3 : (count * bits + 7) / 8;
  const int64_t start = h.ImageStart + sliceBytes * (int64_t{slice} - 1);
  if (h.ImageStart < 0 || start > pixels.Size() - sliceBytes) {
    ShowMedicalMessage(messages, "This file does not have enough data for the image size.");
    return MedicalSliceResult::TooShort;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(sliceBytes));
  if (!pixels.Read(start, bytes.data(), bytes.size())) {
    ShowMedicalMessage(messages, "This file does not have enough data for the image size.");
    return MedicalSliceResult::TooShort;
  }
  MedicalGreySlice grey;
  grey.Width = h.Columns;
  grey.Height = h.Rows;
  if (colour) {
    grey.Rgb = ColourSamples(h, bytes, count);
  } else if (!h.PaletteRgb.empty() && bits != 12) {
    grey.Rgb = PaletteColours(h, bytes, count);
  } else if (bits == 8) {
    // Bytes are grey values as they stand, whatever the stored width claims.
    grey.Pixels = std::move(bytes);
  } else {
    // Every wide sample is stretched, also when the header says fewer than 9 bits carry the
    // value: the stored width is often wrong where the samples are not.
    grey.Pixels.resize(static_cast<size_t>(count));
    if (bits == 16)
      Stretch(SixteenBit{bytes.data(), h.LittleEndian, !h.UnsignedSamples}, count, grey.Pixels.data());
    else
      Stretch(TwelveBit{bytes.data(), h.LittleEndian}, count, grey.Pixels.data());
  }
  // MONOCHROME1 slices show their least value white.
  if (!grey.Pixels.empty() && h.Photometric == "MONOCHROME1")
    for (uint8_t& v : grey.Pixels) v = static_cast<uint8_t>(255 - v);
  target = std::move(grey);
  return MedicalSliceResult::Read;
}

std::string MedicalSliceProblem(MedicalSliceResult result, const MedicalHeader& header) {
  const std::string size = std::to_string(header.Columns) + " x " + std::to_string(header.Rows);
  switch (result) {
    case MedicalSliceResult::TooShort:
      return "the file holds less pixel data than a " + size + " image needs";
    case MedicalSliceResult::BadSize:
      return "the header gives an image size the program cannot show (" + size + ")";
    case MedicalSliceResult::Unsupported:
      return "samples of " + std::to_string(header.BitsAllocated) + " bits cannot be shown";
    case MedicalSliceResult::Unchanged:
    case MedicalSliceResult::Read:
      break;
  }
  return "the header does not describe an image";
}
