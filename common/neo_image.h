#pragma once
// TNeoImage: a picture control on the painted-control base: natural size at the top-left,
// centred, stretched or tiled, and for bitmaps optionally transparent on the colour of the
// picture's top-left pixel.

#include <stdexcept>

#include "common/neo_graphic_control.h"
#include "paint/picture.h"

// An operation that the object's current state does not allow.
class EInvalidOperation : public std::runtime_error {
 public:
  explicit EInvalidOperation(const std::string& message) : std::runtime_error(message) {}
};

class TNeoImage : public TNeoGraphicControl {
  Q_OBJECT
 public:
  explicit TNeoImage(QWidget* parent = nullptr);

  TPicture& Picture() { return picture_; }
  // Copies the given picture.
  void SetPicture(const TPicture& picture) { picture_.Assign(picture); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Tile() const { return tile_; }
  // Turning Tile on also turns AutoSize off, without resizing.
  void SetTile(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // Background of the transparent copy; -1 (no colour) takes the parent's brush colour.
  int64_t color() const { return color_; }
  void Setcolor(int64_t value);

  // The picture's canvas; an empty picture first gets a bitmap of the control's size.
  // Raises EInvalidOperation for any picture that is not a bitmap.
  TCanvas& GetCanvas();
  // True while the picture is a bitmap of exactly the control's size: the control then
  // covers itself and its background is never erased first.
  bool Opaque() const { return opaque_; }

 protected:
  void Paint() override;

 private:
  void PictureChanged();
  TColor BackColor() const;

  TPicture picture_;
  bool autoSize_ = false;
  bool center_ = false;
  bool stretch_ = false;
  bool tile_ = false;
  bool transparent_ = false;
  bool opaque_ = false;
  int64_t color_ = -1;
};
