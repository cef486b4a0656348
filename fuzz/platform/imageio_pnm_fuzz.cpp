// Feeds arbitrary bytes to the PNM reader: it must either decode them or raise EInvalidImage.
#include <cstddef>
#include <cstdint>

#include "platform/imageio/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    RasterImage image = ReadPnm(data, size);
    (void)image;
  } catch (const EInvalidImage&) {
  }
  return 0;
}
