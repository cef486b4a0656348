// The picture dialog reads icon files and one-image icon streams from any file the user
// points at: both readers on the same bytes.
#include <cstddef>
#include <cstdint>

#include "browse/skin_picture_preview.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PreviewIconData(data, size);
  PreviewRecord rec;
  try {
    ReadIconStreamImage(data, size, rec);
  } catch (const Exception&) {
  }
  return 0;
}
