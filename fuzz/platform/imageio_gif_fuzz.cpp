// animated GIF frames (disposal, transparency, interlace, the logical screen) from anywhere the open reaches: through
// the registry of file types, as the open decodes a file of this type, so the glue around the codec library is fuzzed
#include <cstddef>
#include <cstdint>

#include "fuzz/support/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAsType(data, size, ".GIF");
  return 0;
}
