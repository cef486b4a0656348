/*
 * Holds a picture in one of three forms, a plain bitmap, an icon or an image with alpha, and
 * converts, loads and draws it. The kind tells which one of the three owned objects exists, and
 * Reset is where both change together. Edits made through the references from Bitmap and Icon
 * reach the picture's OnChange by handlers that Reset installs, while the alpha image is replaced
 * whole and reported directly. Icons and alpha images are both painted by DrawAlphaImage.
 */
#include "paint/picture.h"

#include <algorithm>
#include <cctype>

#include "paint/canvas.h"
#include "paint/picture_loader.h"

void DrawAlphaImage(TCanvas& canvas, const TRect& dst, const TBitmap32& image) {
  // Subtracting in 64 bits keeps widely spaced rectangle edges from overflowing.
  const int64_t dw = int64_t{dst.Right} - dst.Left, dh = int64_t{dst.Bottom} - dst.Top;
  if (dw <= 0 || dh <= 0 || image.Empty()) return;
  TRasterTarget& target = canvas.Target();
  for (int y = std::max(dst.Top, 0); y < std::min(dst.Bottom, canvas.Height()); ++y) {
    // Samples at the centre of each target row, hence the doubled terms. A 2-row image over 4 rows
    // takes rows 0, 0, 1, 1, and the result always stays below the image height.
    int sy = static_cast<int>((2 * (int64_t{y} - dst.Top) + 1) * image.Height() / (2 * dh));
    for (int x = std::max(dst.Left, 0); x < std::min(dst.Right, canvas.Width()); ++x) {
      if (!canvas.Visible(x, y)) continue;
      int sx = static_cast<int>((2 * (int64_t{x} - dst.Left) + 1) * image.Width() / (2 * dw));
      TColor32 s = image.Pixel(sx, sy);
      uint32_t a = AlphaOf(s);
      if (a == 0) continue;
      TColor32 d = canvas.ColorOfValue(target.Get(x, y));
      // Weighted average in integers, with 127 added to round to nearest: 255 over 0 at alpha 128
      // gives 32767 / 255 = 128.
      auto mix = [a](uint32_t f, uint32_t b) { return (f * a + b * (255 - a) + 127) / 255; };
      TColor32 rgb = MakeColor32(mix(RedOf(s), RedOf(d)), mix(GreenOf(s), GreenOf(d)), mix(BlueOf(s), BlueOf(d)), 0);
      target.Put(x, y, canvas.DeviceValue(Color32ToWinColor(rgb)));
    }
  }
  canvas.Changed();
}

void TIcon::SetImage(const TBitmap32& image) {
  image_.Assign(image);
  if (OnChange) OnChange();
}

void TIcon::Clear() {
  image_.MakeEmpty();
  if (OnChange) OnChange();
}

void TIcon::Draw(TCanvas& canvas, int x, int y) const {
  DrawAlphaImage(canvas, {x, y, x + Width(), y + Height()}, image_);
}

TPicture::TPicture() = default;

bool TPicture::Empty() const { return Width() <= 0 || Height() <= 0; }

int TPicture::Width() const {
  switch (kind_) {
    case TPictureKind::Bitmap:
      return bitmap_->Width();
    case TPictureKind::Icon:
      return icon_->Width();
    case TPictureKind::Graphic:
      return graphic_->Width();
    default:
      return 0;
  }
}

int TPicture::Height() const {
  switch (kind_) {
    case TPictureKind::Bitmap:
      return bitmap_->Height();
    case TPictureKind::Icon:
      return icon_->Height();
    case TPictureKind::Graphic:
      return graphic_->Height();
    default:
      return 0;
  }
}

// Destroys the current object even when the kind stays the same, so references from Bitmap or Icon
// end here. It doesn't notify; callers fill the new object first and then call Changed.
void TPicture::Reset(TPictureKind kind) {
  bitmap_.reset();
  icon_.reset();
  graphic_.reset();
  kind_ = kind;
  switch (kind) {
    case TPictureKind::Bitmap:
      bitmap_ = std::make_unique<TBitmap>();
      bitmap_->OnChange = [this] { Changed(); };
      break;
    case TPictureKind::Icon:
      icon_ = std::make_unique<TIcon>();
      icon_->OnChange = [this] { Changed(); };
      break;
    case TPictureKind::Graphic:
      graphic_ = std::make_unique<TBitmap32>();
      break;
    case TPictureKind::None:
      break;
  }
}

TBitmap& TPicture::Bitmap() {
  // Asking for a bitmap while another kind is held discards that content and starts an empty
  // bitmap, so even a caller that only wants to read must check the kind first. Icon works the
  // same way.
  if (kind_ != TPictureKind::Bitmap) {
    Reset(TPictureKind::Bitmap);
    Changed();
  }
  return *bitmap_;
}

TIcon& TPicture::Icon() {
  if (kind_ != TPictureKind::Icon) {
    Reset(TPictureKind::Icon);
    Changed();
  }
  return *icon_;
}

void TPicture::SetGraphic(const TBitmap32& image) {
  Reset(TPictureKind::Graphic);
  graphic_->Assign(image);
  Changed();
}

void TPicture::Assign(const TPicture& other) {
  // Without this, Reset would destroy the source before it is copied.
  if (&other == this) return;
  Reset(other.kind_);
  switch (other.kind_) {
    case TPictureKind::Bitmap: {
      // The handler is silenced during the copy and put back afterwards, so listeners hear one
      // change, from the Changed call at the end.
      auto handler = bitmap_->OnChange;
      bitmap_->OnChange = nullptr;
      *bitmap_ = *other.bitmap_;
      bitmap_->OnChange = handler;
      break;
    }
    case TPictureKind::Icon: {
      auto handler = icon_->OnChange;
      icon_->OnChange = nullptr;
      icon_->Assign(*other.icon_);
      icon_->OnChange = handler;
      break;
    }
    case TPictureKind::Graphic:
      graphic_->Assign(*other.graphic_);
      break;
    case TPictureKind::None:
      break;
  }
  Changed();
}

void TPicture::Clear() {
  Reset(TPictureKind::None);
  Changed();
}

void TPicture::LoadFromFile(const std::string& path) {
  // Takes the last four characters, so "photo.bmp" gives ".BMP" after upper-casing. A shorter path
  // gives no extension and goes to LoadPicture.
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  if (ext == ".BMP" || ext == ".DIB") {
    TBitmap loaded;
    loaded.LoadFromFile(path);  // raises before the picture changes
    Reset(TPictureKind::Bitmap);
    auto handler = bitmap_->OnChange;
    bitmap_->OnChange = nullptr;
    *bitmap_ = loaded;
    bitmap_->OnChange = handler;
    Changed();
    return;
  }
  // Decoding into a local image means an exception from the loader leaves the current picture as
  // it was.
  TBitmap32 image;
  LoadPicture(path, image);
  SetGraphic(image);
}

TBitmap32 TPicture::ToBitmap32() const {
  TBitmap32 out;
  switch (kind_) {
    case TPictureKind::Bitmap:
      if (!bitmap_->Empty()) {
        out.SetSize(bitmap_->Width(), bitmap_->Height());
        // Pixels are copied one by one with full alpha added, so the whole bitmap comes out
        // opaque.
        for (int y = 0; y < out.Height(); ++y)
          for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, bitmap_->PixelColor(x, y) | 0xFF000000u);
      }
      break;
    case TPictureKind::Icon:
      out.Assign(icon_->Image());
      break;
    case TPictureKind::Graphic:
      out.Assign(*graphic_);
      break;
    case TPictureKind::None:
      break;
  }
  return out;
}

void TPicture::Draw(TCanvas& canvas, int x, int y) const { StretchDraw(canvas, {x, y, x + Width(), y + Height()}); }

void TPicture::StretchDraw(TCanvas& canvas, const TRect& r) const {
  // A bitmap is copied with the canvas's CopyMode; the other two kinds are blended by their alpha
  // and ignore that mode.
  switch (kind_) {
    case TPictureKind::Bitmap:
      canvas.StretchBlt(r.Left, r.Top, r.Width(), r.Height(), bitmap_->Canvas(), 0, 0, bitmap_->Width(),
                        bitmap_->Height(), canvas.CopyMode);
      break;
    case TPictureKind::Icon:
      DrawAlphaImage(canvas, r, icon_->Image());
      break;
    case TPictureKind::Graphic:
      DrawAlphaImage(canvas, r, *graphic_);
      break;
    case TPictureKind::None:
      break;
  }
}

void TPicture::Changed() {
  if (OnChange) OnChange();
}
