// Fax files come either as TIFF pages or as the bare Group 3 stream a fax modem gives; the
// first bytes tell which. Written as TIFF.

#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"

RasterImage ReadFax(const uint8_t* data, size_t size) {
  const ImageFileType* type = DetectImageFileType(data, size);
  RasterImage image = type != nullptr && type->read != nullptr ? type->read(data, size) : ReadRawFax(data, size);
  image.dpiX = image.dpiY = 72;
  return image;
}
