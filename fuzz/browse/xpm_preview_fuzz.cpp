// X pixmaps previewed in the selectors: at most 72 x 72 of whatever the text describes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browse/selector_preview.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TXPreview x = DecodeXpmPreview(std::vector<uint8_t>(data, data + size), 0xFFFFFFFFu, "fuzz.xpm");
    if (x.Picture.Width() > 72 || x.Picture.Height() > 72) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
