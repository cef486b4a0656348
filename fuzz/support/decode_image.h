#pragma once
// The readers of the registry of file types, fed as the open feeds them: by the type's
// extension. A picture that decodes must be whole (every frame as many pixels as it claims).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imageio/image_file_types.h"
#include "platform/imageio/raster_image.h"

namespace fuzz {

inline void DecodeAsType(const uint8_t* data, size_t size, const std::string& extension) {
  try {
    const RasterImage image = DecodeImage(data, size, extension);
    for (const ImageFrame& frame : image.frames)
      if (frame.width <= 0 || frame.height <= 0 ||
          frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
        __builtin_trap();
  } catch (const EInvalidImage&) {
  }
}

}  // namespace fuzz
