// GEM bit images (runs, patterns, repeated lines, planes and colour tables) as the open decodes them.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAsType(data, size, ".IMG");
  return 0;
}
