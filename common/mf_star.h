#pragma once
// TMFStar: a four-way direction button. Its diagonals split the face into left, right, up and
// down triangles; the owner's press handler calls PressAt, which records the direction hit
// and shows that direction pressed until the release. Drawn as four bevelled arrows around a
// centre square, or from a glyph with its mask.

#include "common/neo_graphic_control.h"
#include "paint/form_bitmap.h"

enum TStarDirection : uint8_t { sdLeft = 0, sdRight = 1, sdUp = 2, sdDown = 3 };

// The triangle of a W x H face that holds (x, y); points on a diagonal count to the up/right
// or down/right side, the centre to the right.
TStarDirection StarDirectionAt(int w, int h, int x, int y);

class TMFStar : public TNeoGraphicControl {
  Q_OBJECT
 public:
  explicit TMFStar(QWidget* parent = nullptr);

  const TBrush& Brush() const { return brush_; }
  void SetBrush(const TBrush& brush);
  const TPen& Pen() const { return pen_; }
  void SetPen(const TPen& pen);
  int Style() const { return style_; }
  void SetStyle(int style);
  TBitmap& Glyph() { return glyph_; }
  void SetGlyph(const TBitmap& glyph);
  TBitmap& mask() { return mask_; }
  void Setmask(const TBitmap& mask);
  std::string Caption;  // kept, never drawn

  uint8_t Direction() const { return direction_; }
  bool Hover() const { return hover_; }
  bool Pressed() const { return pressed_; }
  // Picks the direction of (x, y), stores it and paints the pressed look at once.
  void PressAt(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

 protected:
  void Paint() override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Arrow(TStarDirection d, bool pressed);
  void CentreSquare();
  void DrawGlyph(int gx, int gy);
  void PressedLook();

  TBrush brush_;
  TPen pen_;
  int style_ = 0;
  TBitmap glyph_;
  TBitmap mask_;
  uint8_t direction_ = 0;
  bool hover_ = false;
  bool pressed_ = false;
};
