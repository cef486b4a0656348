// TIFF pages (strips, tiles, compressions, palettes) from anywhere the open reaches: through the registry of file
// types, as the open decodes a file of this type, so the glue around the codec library is fuzzed with it.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAsType(data, size, ".TIF");
  return 0;
}
