// Libraries and programs previewed by the picture dialog: as a program and as a library, one
// tile per group and one per image.
#include <cstddef>
#include <cstdint>

#include "browse/skin_picture_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool executable : {true, false})
    for (bool actualSize : {false, true}) PreviewModuleData(data, size, executable, actualSize);
  return 0;
}
