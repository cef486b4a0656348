#include "paint/picture_loader.h"

#include "paint/bitmap32.h"
#include "paint/form_bitmap.h"
#include "platform/imageio/image_file_types.h"

namespace {
TPictureLoader& Installed() {
  static TPictureLoader loader;
  return loader;
}

// Other pictures are drawn as a whole and come out opaque, as pictures of the other graphic
// classes always have.
void AssignOpaque(const RasterImage& image, const std::string& path, TBitmap32& out) {
  if (image.frames.empty()) throw EInvalidImage("The picture holds no image: " + path);
  const ImageFrame& f = image.frames.front();
  TBitmap32 loaded(f.width, f.height);
  for (size_t i = 0; i < f.pixels.size(); ++i) loaded.Bits()[i] = f.pixels[i] | 0xFF000000u;
  out.Assign(loaded);
}
}  // namespace

void SetPictureLoader(TPictureLoader loader) { Installed() = std::move(loader); }

void LoadPicture(const std::string& path, TBitmap32& out) {
  if (Installed() && Installed()(path, out)) return;
  std::string ext = UpperExtension(path);
  const ImageFileType* type = FindImageFileType(path);
  if (ext == ".BMP" || ext == ".DIB" || type == nullptr || type->read == nullptr) {
    // Windows bitmaps go through the form bitmap, which keeps the alpha bytes of 32-bit files.
    TBitmap bmp;
    bmp.LoadFromFile(path);
    out.Assign(bmp);
    return;
  }
  AssignOpaque(ReadImageFile(path), path, out);
}

bool LoadPictureReduced(const std::string& path, int minWidth, int minHeight, TBitmap32& out) {
  const ImageFileType* type = FindImageFileType(path);
  if (Installed() || type == nullptr || type->readReduced == nullptr) return false;
  AssignOpaque(ReadImageFileReduced(path, minWidth, minHeight), path, out);
  return true;
}
