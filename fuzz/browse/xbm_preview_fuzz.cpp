// X bitmaps previewed in the selectors.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browse/selector_preview.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    // An Exception is an accepted outcome for bad bytes; anything else thrown escapes and stops
    // the run.
    DecodeXbmPreview(std::vector<uint8_t>(data, data + size), "fuzz.xbm");
  } catch (const Exception&) {
  }
  return 0;
}
