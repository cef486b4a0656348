// OS/2 bitmap arrays come from anywhere: every icon the reader finds.
#include <cstddef>
#include <cstdint>

#include "formats/os2_icon_format.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    DecodeOs2Icons(data, size, 0xFFFFFFFFu, LogPalette{}, "fuzz.os2");
  } catch (const Exception&) {
  }
  return 0;
}
