// Palm icon text comes from anywhere: the reader, then the writer on what it read.
#include <cstddef>
#include <cstdint>

#include "formats/palm_icon_format.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    EncodePalmIcon(DecodePalmIcon(data, size, 0x00FFFFFFu, "fuzz.txt").Image);
  } catch (const Exception&) {
  }
  return 0;
}
