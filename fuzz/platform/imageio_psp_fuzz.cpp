// Paint Shop Pro pictures (blocks of both layouts, layers laid over each other, composites,
// run-length, deflated and JPEG channels, JPEG composites) as the open decodes them.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAsType(data, size, ".PSP");
  return 0;
}
