// Wavefront run-length pictures (row offsets, per-channel runs, a matte) as the open decodes them.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAsType(data, size, ".RLA");
  return 0;
}
