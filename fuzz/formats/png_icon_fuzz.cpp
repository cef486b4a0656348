// PNG images inside icon files: whatever an icon file or an executable stores as a PNG entry
// reaches libpng through this decoder.
#include <cstddef>
#include <cstdint>

#include "formats/png_icon.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap32 image;
  try {
    DecodePngIcon(data, size, 0xFFFFFFFFu, image);
    if (image.Width() <= 0 || image.Height() <= 0) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
