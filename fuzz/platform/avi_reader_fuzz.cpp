// Feeds arbitrary bytes to the AVI reader as a clip file: it opens them, reads every frame and
// the sound of the whole clip, or raises EInvalidImage; it never crashes, hangs or runs away
// with memory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // FFmpeg reads clips through its file access only, so the bytes go to a file of our own.
  static const std::string path = "/tmp/tess_fuzz_avi_" + std::to_string(getpid()) + ".avi";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    AviReader reader(path);
    for (int n = 0; n < reader.FrameCount(); ++n) {
      try {
        reader.ReadFrame(n);
      } catch (const EInvalidImage&) {
      }
    }
    reader.ReadFrame(0);
    reader.ReadAudio(0, reader.AudioSampleAtFrame(reader.FrameCount()));
  } catch (const EInvalidImage&) {
  } catch (const EInOutError&) {
  }
  return 0;
}
