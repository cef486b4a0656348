#pragma once
// TGradient: a two-colour gradient in one of 28 fixed styles. It never computes a colour per
// output pixel: every change builds a 256-entry ramp and from it a small fixed-size 24-bit
// pattern, and showing the gradient is one stretch of that pattern. The model lives here; a
// widget that shows it only calls Paint.

#include <array>
#include <cstdint>
#include <functional>

#include "paint/colors.h"
#include "paint/form_bitmap.h"

enum TGradientStyle : uint8_t {
  gsCustom,
  gsRadialC,
  gsRadialT,
  gsRadialB,
  gsRadialL,
  gsRadialR,
  gsRadialTL,
  gsRadialTR,
  gsRadialBL,
  gsRadialBR,
  gsLinearH,
  gsLinearV,
  gsReflectedH,
  gsReflectedV,
  gsDiagonalLF,
  gsDiagonalLB,
  gsDiagonalRF,
  gsDiagonalRB,
  gsArrowL,
  gsArrowR,
  gsArrowU,
  gsArrowD,
  gsDiamond,
  gsButterfly,
  gsRectangleul,
  gsrectangleur,
  gsrectanglell,
  gsrectanglelr
};
inline constexpr int kGradientStyleCount = 28;

// One ramp entry: blue, green, red, as a 24-bit pattern pixel stores them.
using TGradientColors = std::array<std::array<uint8_t, 3>, 256>;

class TGradient {
 public:
  TGradient();
  virtual ~TGradient() = default;
  TGradient(const TGradient&) = delete;
  TGradient& operator=(const TGradient&) = delete;

  TColor ColorBegin() const { return colorBegin_; }
  TColor ColorEnd() const { return colorEnd_; }
  TGradientStyle Style() const { return style_; }
  int Shift() const { return shift_; }
  int Rotation() const { return rotation_; }
  bool Reverse() const { return reverse_; }
  // Each setter rebuilds when the value changes; Shift and Rotation are clamped to -100..100.
  void SetColorBegin(TColor c);
  void SetColorEnd(TColor c);
  void SetStyle(TGradientStyle s);
  void SetShift(int s);
  void SetRotation(int r);
  void SetReverse(bool r);

  // While loading (as from a stored form) changes do not rebuild; Loaded builds once.
  void BeginLoading() { loading_ = true; }
  void Loaded();

  const TBitmap& Pattern() const { return pattern_; }
  TBitmap& Pattern() { return pattern_; }
  const TGradientColors& Colors() const { return colors_; }
  bool Busy() const { return busy_; }
  // Number of builds so far (a setter given the current value adds none).
  int BuildCount() const { return builds_; }

  // Asked for a repaint after every build.
  std::function<void()> OnInvalidate;

  // Stretches the pattern over the client rectangle of the canvas; nothing while building.
  void Paint(TCanvas& canvas, const TRect& client);

  virtual void BuildColorRamp();

 private:
  TColor colorBegin_ = clWhite;
  TColor colorEnd_ = clBtnFace;
  TGradientStyle style_ = gsRadialC;
  int shift_ = 0;
  int rotation_ = 0;
  bool reverse_ = false;
  bool loading_ = false;
  bool busy_ = false;
  int builds_ = 0;
  TBitmap pattern_{0, 0, pf24bit};
  TGradientColors colors_{};
};

// The ramp alone: the two colours already resolved to RGB (red in the low byte), with Shift
// and Rotation in -100..100.
TGradientColors BuildGradientRamp(TColor first, TColor second, int shift, int rotation);
// Sizes the pattern for the style and writes each pixel from the ramp (gsCustom recolours the
// pattern in place by its luminance).
void BuildGradientPattern(TGradientStyle style, const TGradientColors& ramp, TBitmap& pattern);
// The same pattern (not gsCustom) for one nearest-pixel stretch over width x height pixels: only
// the pixels that stretch reads are written, the others are left as they come (a side of 0 or
// at least the pattern's writes all of that side).
void BuildGradientPatternFor(TGradientStyle style, const TGradientColors& ramp, TBitmap& pattern, int width,
                             int height);
