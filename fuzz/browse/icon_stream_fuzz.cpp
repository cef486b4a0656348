// The one-image icon streams built from the icons of executables: the image bytes come from
// the module, the header from its group entry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browse/icon_tiles.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> stream(data, data + size);
  for (bool blend : {false, true}) {
    try {
      TBitmap32 bitmap;
      DrawIconStream(stream, bitmap, 0xFF808080u, blend);
    } catch (const Exception&) {
    }
  }
  return 0;
}
