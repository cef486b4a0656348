// JPEG images (baseline, progressive, grey, CMYK) from anywhere the open reaches: through the registry of file types,
// as the open decodes a file of this type, so the glue around the codec library is fuzzed with it. The same bytes
// also go down the reduced decode that icons and previews use, at a size that asks for an eighth of the picture.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/decode_image.h"
#include "platform/imageio/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAsType(data, size, ".JPG");
  try {
    const RasterImage image = ReadJpegReduced(data, size, 1, 1);
    for (const ImageFrame& frame : image.frames)
      if (frame.width <= 0 || frame.height <= 0 ||
          frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) ||
          image.damage.rowsRead > frame.height)
        __builtin_trap();
  } catch (const EInvalidImage&) {
  }
  return 0;
}
