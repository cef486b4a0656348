// animated GIF frames (disposal, transparency, interlace, the logical screen) from anywhere the open reaches: through
// the registry of file types, as the open decodes a file of this type, so the glue around the codec library is fuzzed
// with it.
#include <cstddef>
#include <cstdint>

#include "platform/imageio/image_file_types.h"
#include "platform/imageio/raster_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    RasterImage image = DecodeImage(data, size, ".GIF");
    for (const ImageFrame& frame : image.frames)
      if (frame.width <= 0 || frame.height <= 0 ||
          frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
        __builtin_trap();
  } catch (const EInvalidImage&) {
  }
  return 0;
}
