// X bitmaps come from anywhere: the reader, then the writer on what it read.
#include <cstddef>
#include <cstdint>

#include "formats/xbm_format.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TXbmImage xbm = DecodeXbm(data, size, "fuzz.xbm");
    EncodeXbm(xbm.Image, xbm.HotSpotX, xbm.HotSpotY);
  } catch (const Exception&) {
  }
  return 0;
}
