#include "formats/medical_slice.h"

#include <algorithm>
#include <limits>

#include "formats/medical_scanners.h"
#include "platform/pixels.h"

namespace {

// Samples of 12 and 16 bits as signed numbers, in the byte order of the machine.
std::vector<int16_t> WideSamples(const std::vector<uint8_t>& bytes, int64_t count, int bits, bool littleEndian) {
  std::vector<int16_t> samples(static_cast<size_t>(count));
  if (bits == 16) {
    const uint8_t* p = bytes.data();
    if (littleEndian)
      for (int64_t i = 0; i < count; ++i, p += 2) samples[i] = static_cast<int16_t>(p[0] | p[1] << 8);
    else
      for (int64_t i = 0; i < count; ++i, p += 2) samples[i] = static_cast<int16_t>(p[0] << 8 | p[1]);
    return samples;
  }
  // Two samples in three bytes; an odd count leaves the last triple with its first sample only.
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* t = bytes.data() + (i / 2) * 3;
    uint16_t v = (i % 2 == 0) ? static_cast<uint16_t>(t[0] * 16 + (t[1] & 15))
                              : static_cast<uint16_t>((t[2] & 15) * 256 + (t[1] & 240) + (t[2] >> 4));
    if (!littleEndian) v = static_cast<uint16_t>(v >> 8 | v << 8);
    samples[i] = static_cast<int16_t>(v);
  }
  return samples;
}

// Stretches the samples from their smallest to their largest value onto 0..255. A slice of one
// value throughout has no range to stretch and shows black.
void Stretch(const std::vector<int16_t>& samples, uint8_t* grey) {
  if (samples.empty()) return;
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  const int32_t smallest = *lo, range = int32_t{*hi} - smallest;
  if (range == 0) {
    std::fill(grey, grey + samples.size(), uint8_t{0});
    return;
  }
  // One division per value in the range instead of one per sample.
  std::vector<uint8_t> table(static_cast<size_t>(range) + 1);
  for (int32_t d = 0; d <= range; ++d) table[static_cast<size_t>(d)] = static_cast<uint8_t>(d * 255 / range);
  for (size_t i = 0; i < samples.size(); ++i) grey[i] = table[static_cast<size_t>(samples[i] - smallest)];
}

}  // namespace

MedicalSliceResult ReadMedicalSlice(const MedicalHeaderRead& header, int slice, bool force, MedicalSliceCache& cache,
                                    MedicalGreySlice& target, MessageService& messages) {
  if (!header.MedicalHeaderValid || (slice == cache.LastSlice && !force)) return MedicalSliceResult::Unchanged;
  MedicalFileSource pixels(header.PixelFile);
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
  const int64_t sliceBytes = (count * bits + 7) / 8;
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
  if (bits == 8) {
    // Bytes are grey values as they stand, whatever the stored width claims.
    grey.Pixels = std::move(bytes);
  } else {
    // Every wide sample is stretched, also when the header says fewer than 9 bits carry the
    // value: the stored width is often wrong where the samples are not.
    grey.Pixels.resize(static_cast<size_t>(count));
    Stretch(WideSamples(bytes, count, bits, h.LittleEndian), grey.Pixels.data());
  }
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
