// Feeds arbitrary bytes to the AVI reader as a clip held in memory: it opens them, reads a
// bounded set of frames (the first two, one from the middle, the last, and the first again
// after that step back) and two bounded stretches of sound, or raises EInvalidImage; it never
// crashes, hangs or runs away with memory. The set is bounded so that an input's cost is that
// of the frames it really holds, not of the thousands its headers may declare; reading the
// middle and last frames still walks the decoder through every frame that leads to them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/avi_reader.h"

namespace {

// Samples (per channel) of each stretch of sound read.
constexpr int64_t kSoundStretch = 1 << 15;

void ReadFrame(AviReader& reader, int n) {
  try {
    reader.ReadFrame(n);
  } catch (const EInvalidImage&) {
  }
}

void ReadSound(AviReader& reader, int64_t first) {
  const int64_t end = std::min(first + kSoundStretch, reader.AudioSampleAtFrame(reader.FrameCount()));
  try {
    reader.ReadAudio(first, end);
  } catch (const EInvalidImage&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    AviReader reader(std::span<const uint8_t>(data, size));
    const int frames = reader.FrameCount();
    const int middle = frames / 2, last = frames - 1;
    for (int n : {0, 1, middle, last, 0})
      if (n < frames) ReadFrame(reader, n);
    ReadSound(reader, 0);
    ReadSound(reader, reader.AudioSampleAtFrame(middle));
  } catch (const EInvalidImage&) {
  } catch (const EInOutError&) {
  }
  return 0;
}
