// A 3D object's texture file is any file the user named: every byte string either reads as a
// 24-bit picture whose pixel bytes match its size or raises "Invalid Bitmap".
#include <cstddef>
#include <cstdint>

#include "effects/bmp_texture.h"
#include "platform/imageio/raster_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TTexturePicture t = ParseBMPTexture(data, size);
    if (t.Width <= 0 || t.Height <= 0 || t.Rgb.size() != size_t(t.Width) * size_t(t.Height) * 3) __builtin_trap();
  } catch (const EInvalidImage&) {
  }
  return 0;
}
