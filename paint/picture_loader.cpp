#include "paint/picture_loader.h"

#include <algorithm>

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

// Whether the file's pixels carry transparency of their own: four samples (also grey with
// alpha) or a transparent colour or table. Other decoders' alpha bytes mean nothing.
bool CarriesAlpha(const RasterImage& image) {
  return image.bitsPerPixel == 32 || image.bitsPerPixel == 64 || (image.bitsPerPixel == 16 && image.grayscale) ||
         image.options.transparent;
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

void LoadPictureKeepingAlpha(const std::string& path, TBitmap32& out) {
  if (Installed() && Installed()(path, out)) return;
  const ImageFileType* type = FindImageFileType(path);
  const std::string ext = UpperExtension(path);
  if (ext == ".BMP" || ext == ".DIB" || type == nullptr || type->read == nullptr) {
    LoadPicture(path, out);
    return;
  }
  const RasterImage image = ReadImageFile(path);
  if (!CarriesAlpha(image)) {
    AssignOpaque(image, path, out);
    return;
  }
  if (image.frames.empty()) throw EInvalidImage("The picture holds no image: " + path);
  const ImageFrame& f = image.frames.front();
  TBitmap32 loaded(f.width, f.height);
  const size_t n = std::min(f.pixels.size(), size_t(f.width) * size_t(f.height));
  std::copy_n(f.pixels.begin(), n, loaded.Bits());
  out.Assign(loaded);
}

bool LoadPictureReduced(const std::string& path, int minWidth, int minHeight, TBitmap32& out) {
  const ImageFileType* type = FindImageFileType(path);
  if (Installed() || type == nullptr || type->readReduced == nullptr) return false;
  AssignOpaque(ReadImageFileReduced(path, minWidth, minHeight), path, out);
  return true;
}
