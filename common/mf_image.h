#pragma once
// TMFImage: a picture inside a bevelled or gradient face, or (shape mfbitmap) a picture button
// whose outline is the picture itself: pixels of the picture's top-left colour are see-through
// and ignore the mouse, and BitMapDown is shown while the button is held.

#include <optional>

#include "common/neo_graphic_control.h"
#include "paint/form_bitmap.h"
#include "paint/picture.h"
#include "paint/region.h"

// Scoped: the shaped panel's shapes share most of these names.
enum class TMFImageType : uint8_t {
  mfClear,
  mf3dBorder,
  mf3DFatBorder,
  mfDoubleBorder,
  mf3DFrame,
  mfChiseled,
  mfLowBeveled,
  mfHiBeveled,
  mfRectangle,
  mfbitmap,
  mfGrad3DBorder,
  mfGrad3DFatBorder,
  mfGradDoubleBorder,
  mfGrad3DFrame,
  mfGradChiseled,
  mfGradLowBeveled,
  mfGradHiBeveled,
  mfGradDoubleRectangle,
  mfGradDepressed,
  mfGradDoubleDepressed,
  mfDepressed,
  mfDoubleDepressed
};
inline constexpr int kMFImageTypeCount = 22;

// The pixels of a picture that differ from its top-left pixel, as column runs (its outline).
// A picture without such pixels gives an empty region.
TRegion OpaqueRegionOf(const TBitmap32& picture);

class TMFImage : public TNeoGraphicControl {
  Q_OBJECT
 public:
  explicit TMFImage(QWidget* parent = nullptr);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  TPicture& Picture() { return picture_; }
  void SetPicture(const TPicture& picture) { picture_.Assign(picture); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  TBitmap& BitMapDown() { return bitMapDown_; }
  void SetBitMapDown(const TBitmap& bitmap);
  TMFImageType Shape() const { return shape_; }
  void SetShape(TMFImageType shape);
  bool Tile() const { return tile_; }
  // Turning Tile on turns AutoSize off.
  void SetTile(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // The colour a transparent picture leaves out: its top-left pixel's unless one is given
  // (a picture already composed on a known background keys that, so an opaque corner pixel
  // does not take its colour out of the whole picture).
  void SetTransparentColor(std::optional<TColor32> color);
  uint8_t Pattern() const { return pattern_; }
  // Pattern 1 also turns Transparent on.
  void SetPattern(uint8_t pattern);
  const TPen& Pen() const { return pen_; }
  void SetPen(const TPen& pen);
  const TBrush& Brush() const { return brush_; }
  void SetBrush(const TBrush& brush);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor PenColor() const { return penColor_; }
  void SetPenColor(TColor color);
  TColor Color2() const { return color2_; }
  void SetColor2(TColor color);
  bool Dither() const { return dither_; }
  void SetDither(bool value);

  bool Pressed() const { return pressed_; }
  // True while the picture is a bitmap of the control's own size (no background erase).
  bool Opaque() const { return opaque_; }
  // The outline of the current picture (BitMapDown while pressed), in control coordinates.
  TRegion OpaqueRegion() const;

  static bool IsGradientShape(TMFImageType s) {
    return s >= TMFImageType::mfGrad3DBorder && s <= TMFImageType::mfGradDoubleDepressed;
  }

 protected:
  void Paint() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Box {
    int L, T, R, B;
  };
  void PictureChanged();
  TBitmap32 CurrentPicture() const;
  void PaintBitmapShape();
  void Decorate(Box& box);
  void DrawPicture(const Box& box);

  TPicture picture_;
  TBitmap bitMapDown_;
  TPen pen_;
  TBrush brush_;
  bool autoSize_ = false;
  bool center_ = false;
  bool stretch_ = false;
  TMFImageType shape_ = TMFImageType::mfDepressed;
  bool tile_ = false;
  bool transparent_ = false;
  std::optional<TColor32> transparentColor_;
  uint8_t pattern_ = 0;
  TColor color_ = 0xC0C0C0;
  TColor penColor_ = 0x000000;
  TColor color2_ = 0xFFFFFF;
  bool dither_ = false;
  bool pressed_ = false;
  bool opaque_ = false;
};
