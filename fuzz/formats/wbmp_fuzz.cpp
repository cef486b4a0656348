// Wireless bitmaps come from anywhere: the reader, then the writer on what it read.
#include <cstddef>
#include <cstdint>

#include "formats/wbmp_format.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    EncodeWbmp(DecodeWbmp(data, size, "fuzz.wbmp"));
  } catch (const Exception&) {
  }
  return 0;
}
