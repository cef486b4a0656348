#include "paint/picture_loader.h"

#include "paint/bitmap32.h"
#include "paint/form_bitmap.h"

namespace {
TPictureLoader& Installed() {
  static TPictureLoader loader;
  return loader;
}
}  // namespace

void SetPictureLoader(TPictureLoader loader) { Installed() = std::move(loader); }

void LoadPicture(const std::string& path, TBitmap32& out) {
  if (Installed() && Installed()(path, out)) return;
  TBitmap bmp;
  bmp.LoadFromFile(path);
  out.Assign(bmp);
}
