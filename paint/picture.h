#pragma once
// Pictures of the form library: TIcon (an icon image, its mask folded into alpha) and TPicture,
// which holds a bitmap, an icon or another graphic (any picture file the loaders read, kept
// as a 32-bit image) and tells its owner when it changes.

#include <functional>
#include <memory>
#include <string>

#include "paint/bitmap32.h"
#include "paint/form_bitmap.h"

class TCanvas;

// Draws a 32-bit image with alpha onto a canvas, stretched to the nearest pixel: alpha 0
// keeps the destination, 255 replaces it, anything between blends. Honours the clip.
void DrawAlphaImage(TCanvas& canvas, const TRect& dst, const TBitmap32& image);

class TIcon {
 public:
  bool Empty() const { return image_.Empty(); }
  int Width() const { return image_.Width(); }
  int Height() const { return image_.Height(); }
  const TBitmap32& Image() const { return image_; }
  void SetImage(const TBitmap32& image);
  void Assign(const TIcon& other) { SetImage(other.image_); }
  void Clear();
  // Transparent pixels show what lies under the icon.
  void Draw(TCanvas& canvas, int x, int y) const;

  std::function<void()> OnChange;

 private:
  TBitmap32 image_;
};

enum class TPictureKind { None, Bitmap, Icon, Graphic };

class TPicture {
 public:
  TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  TPictureKind Kind() const { return kind_; }
  // No graphic, or one without pixels.
  bool Empty() const;
  int Width() const;
  int Height() const;

  // The picture as a bitmap. A picture holding anything else is replaced by an empty bitmap
  // first, as the form library does when a picture is asked for its bitmap.
  TBitmap& Bitmap();
  // The bitmap when the picture holds one, else null; never changes the picture.
  const TBitmap* BitmapIfAny() const { return kind_ == TPictureKind::Bitmap ? bitmap_.get() : nullptr; }
  TIcon& Icon();
  const TIcon* IconIfAny() const { return kind_ == TPictureKind::Icon ? icon_.get() : nullptr; }
  // Another graphic (any picture format), as a 32-bit image with alpha.
  const TBitmap32* Graphic() const { return kind_ == TPictureKind::Graphic ? graphic_.get() : nullptr; }
  void SetGraphic(const TBitmap32& image);

  void Assign(const TPicture& other);
  void Clear();
  // Windows bitmaps become a bitmap; any other picture file a graphic. Raises EInOutError.
  void LoadFromFile(const std::string& path);

  // Whatever the picture holds, rendered as a 32-bit image (empty when there is nothing).
  // Bitmaps come out opaque, icons and graphics keep their alpha.
  TBitmap32 ToBitmap32() const;

  void Draw(TCanvas& canvas, int x, int y) const;
  void StretchDraw(TCanvas& canvas, const TRect& r) const;

  std::function<void()> OnChange;

 private:
  void Changed();
  void Reset(TPictureKind kind);

  TPictureKind kind_ = TPictureKind::None;
  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TIcon> icon_;
  std::unique_ptr<TBitmap32> graphic_;
};
