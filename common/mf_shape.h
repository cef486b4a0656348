#pragma once
// TMFShape: a windowless coloured face in one of 27 shapes: flat figures, bevelled borders,
// elliptic bevels and the same bevels over a gradient of ten styles, optionally covered by one
// of the 8 x 8 patterns. The colour swatches and option previews of the program.

#include <cstdint>

#include "common/neo_graphic_control.h"

enum TMFShapeType : uint8_t {
  mfClear,
  mf3dBorder,
  mf3DFatBorder,
  mfDoubleBorder,
  mf3DFrame,
  mfChiseled,
  mfLowBeveled,
  mfHiBeveled,
  mf3DEllipse,
  mfDoubleEllipse,
  mfEllipse,
  mfRoundRect,
  mfRectangle,
  mfGrad3DBorder,
  mfGrad3DFatBorder,
  mfGradDoubleBorder,
  mfGrad3DFrame,
  mfGradChiseled,
  mfGradLowBeveled,
  mfGradHiBeveled,
  mfGrad3DEllipse,
  mfGradDoubleEllipse,
  mfGradDoubleRectangle,
  mfGradDepressed,
  mfGradDoubleDepressed,
  mfDepressed,
  mfDoubleDepressed
};
inline constexpr int kMFShapeCount = 27;

class TMFShape : public TNeoGraphicControl {
  Q_OBJECT
 public:
  explicit TMFShape(QWidget* parent = nullptr);

  const TBrush& Brush() const { return brush_; }
  void SetBrush(const TBrush& brush);
  const TPen& Pen() const { return pen_; }
  void SetPen(const TPen& pen);
  int GradStyle() const { return gradStyle_; }
  void SetGradStyle(int style);
  int Angle() const { return angle_; }
  // Paints at once instead of waiting for the next update.
  void SetAngle(int angle);
  TMFShapeType Shape() const { return shape_; }
  void SetShape(TMFShapeType shape);
  uint8_t Pattern() const { return pattern_; }
  void SetPattern(uint8_t pattern);
  bool TransParent() const { return transparent_; }
  void SetTransParent(bool transparent);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor Color2() const { return color2_; }
  void SetColor2(TColor color);
  TColor PenColor() const { return penColor_; }
  void SetPenColor(TColor color);
  bool Dither() const { return dither_; }
  void SetDither(bool dither);

  // The change notification of the pen and brush.
  void StyleChanged() { update(); }

  // Fills the box (L, T, R, B) with the gradient of GradStyle; elliptic clips it to the
  // ellipse inscribed in the control inset by L and T, swapped runs styles 1 to 6 from Color2.
  void PaintGradient(int L, int T, int R, int B, bool elliptic, bool swapped);

  static bool IsGradientShape(TMFShapeType shape) { return shape >= mfGrad3DBorder && shape <= mfGradDoubleDepressed; }
  static bool IsEllipseShape(TMFShapeType shape) {
    return shape == mf3DEllipse || shape == mfDoubleEllipse || shape == mfEllipse || shape == mfGrad3DEllipse ||
           shape == mfGradDoubleEllipse;
  }

 protected:
  void Paint() override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Decorate(int L, int T, int R, int B);
  void FloatGradient(TCanvas& work, int wg, int hg, bool swapped);
  void IntegerGradient(TCanvas& work, int wg, int hg);

  TBrush brush_;
  TPen pen_;
  int gradStyle_ = 2;
  int angle_ = 0;
  TMFShapeType shape_ = mf3dBorder;
  uint8_t pattern_ = 0;
  bool transparent_ = false;
  TColor color_ = 0xFF0000;
  TColor color2_ = 0xFFFFFF;
  TColor penColor_ = 0x000000;
  bool dither_ = false;
};
