/*
 * Forwards each effect to one call of the paint engine or of a free picture function, through
 * virtual methods a subclass can replace; only ColorToGray does its own pixel work. Filters write
 * to t, and those without a source picture work on what t already holds. Whole-picture operations
 * change p in place, except DetectEdges and Rotate. The engine keeps no state, so calls need no
 * particular order.
 */
#pragma once
// The engines the effect pages hand their work to: the paint engine's filters on TBitmap32 and
// the whole-picture operations. Pages call them through this one class so that tests can put
// a spy in its place and see exactly which call a page makes with which values; the program
// runs the plain forwarding engine.

#include <functional>

#include "paint/bitmap32.h"
#include "paint/picture_ops.h"

class EffectEngine {
 public:
  virtual ~EffectEngine() = default;

  // ---- the paint engine: target first, then the filter's own arguments ----
  virtual void AdjustBrightness(TBitmap32& t, const TBitmap32& src, int amount, bool r, bool g, bool b) {
    t.AdjustBrightness(src, amount, r, g, b);
  }
  virtual void AdjustHueSaturation(TBitmap32& t, const TBitmap32& src, int hue, int sat, int light, int channel) {
    t.AdjustHueSaturation(src, hue, sat, light, channel);
  }
  // Five plain integers follow the source, contrast before brightness, so the compiler will not
  // notice two of them swapped.
  virtual void GammaCorrect(TBitmap32& t, const TBitmap32& src, int r, int g, int b, int contrast, int brightness) {
    t.GammaCorrect(src, r, g, b, contrast, brightness);
  }
  // The stock grey conversion: each pixel becomes the grey of its intensity, alpha kept.
  virtual void ColorToGray(TBitmap32& t, const TBitmap32& src);
  // Only the low eight bits of level get through: 255 stays 255 but 256 arrives as 0, so callers
  // keep it within 0..255.
  virtual void Posterize(TBitmap32& t, int level) { t.Posterize(uint8_t(level)); }
  virtual void Solarize(TBitmap32& t, int level) { t.Solarize(level); }
  virtual void AddNoise(TBitmap32& t, TColor32 amount, bool grayOnly) { t.AddNoise(amount, grayOnly); }
  virtual void Convolve(TBitmap32& t, const TBitmap32& src, const ConvolutionKernel& k, int divisor, int bias) {
    t.Convolve(src, k, divisor, bias);
  }
  // Here src is not const, unlike in most filters of this class, so a caller that needs its pixels
  // later should keep a copy.
  virtual void Blur(TBitmap32& t, TBitmap32& src, int amount, int region, int offset) {
    t.Blur(src, amount, region, offset);
  }
  virtual void OilPaint(TBitmap32& t, const TBitmap32& src, int radius) { t.OilPaint(src, radius); }
  // The caller supplies work as a second bitmap and may find it changed. The progress function is
  // passed on as given, even when empty.
  virtual void Melt(TBitmap32& t, TBitmap32& work, int passes, const std::function<void(int, int)>& progress) {
    t.Melt(work, passes, progress);
  }
  // Both src and work are writable here, so neither can be counted on to keep its pixels.
  virtual void MotionBlur(TBitmap32& t, TBitmap32& src, TBitmap32& work, int amount, int angle, int mode) {
    t.MotionBlur(src, work, amount, angle, mode);
  }
  // The shape spans the whole target. Right and bottom name the last pixel, so a 32 by 32 picture
  // runs from 0 to 31. The band colour comes before the fill colour.
  virtual void FuzzyRectangle(TBitmap32& t, TColor32 band, TColor32 fill, int style) {
    t.DrawFuzzyRectangle(0, 0, t.Width() - 1, t.Height() - 1, band, fill, style, 255);
  }
  // The colours come in the opposite order to FuzzyRectangle, fill before band; both have the same
  // type, so a mix-up compiles.
  virtual void FuzzyEllipse(TBitmap32& t, TColor32 fill, TColor32 band, int style) {
    t.DrawFuzzyEllipse(0, 0, t.Width() - 1, t.Height() - 1, fill, band, style, true, 255);
  }
  virtual void Button3D(TBitmap32& t, TColor32 face, TColor32 button) {
    t.Draw3DButton(0, 0, t.Width() - 1, t.Height() - 1, face, button, 255);
  }
  virtual void CurlEdges(TBitmap32& t, const TBitmap32& src, int side, int size, int transparency, TColor32 color,
                         bool keep, bool shade) {
    t.CurlEdges(src, side, size, transparency, color, keep, shade);
  }
  virtual void MakeTile(TBitmap32& t, TBitmap32& src, int intensity, int mode) { t.MakeTile(src, intensity, mode); }
  virtual void Mosaic(TBitmap32& t, const TBitmap32& src, int kind, int size, int intensity, bool random,
                      bool overlapping, TColor32 color) {
    t.Mosaic(src, kind, size, intensity, random, overlapping, color);
  }
  virtual void Whirlpool(TBitmap32& t, const TBitmap32& src, int strength, int direction, int cx, int cy) {
    t.Whirlpool(src, strength, direction, cx, cy);
  }
  // The phase is a whole number for the pages and becomes a float only here. The area is always
  // the full target, with the last column and row included.
  virtual void Ripple(TBitmap32& t, const TBitmap32& src, int amplitude, int length, int phase, bool reflect) {
    t.Ripple(src, amplitude, length, float(phase), reflect, {0, 0, t.Width() - 1, t.Height() - 1});
  }
  // The centre is split up: cx follows the source while cy comes last, after three doubles. Since
  // int and double convert silently, a call written with cx and cy side by side would still
  // compile.
  virtual void Pinch(TBitmap32& t, const TBitmap32& src, int cx, double twist, double degree, double size, int cy) {
    t.Pinch(src, cx, twist, degree, size, cy);
  }
  virtual void MirrorImage(TBitmap32& t, int mode) { t.MirrorImage(mode); }
  // The area travels as one rectangle and is taken apart into its four edges here; x, y, w and h
  // are separate values and are not checked against it.
  virtual void ApplyLighting(TBitmap32& t, TBitmap32& src, int x, int y, int w, int h, int strength, const TRect& area,
                             TColor32 color, bool flat) {
    t.ApplyLighting(src, x, y, w, h, strength, area.Left, area.Top, area.Right, area.Bottom, color, flat);
  }
  virtual void DrawGlare(TBitmap32& t, const TBitmap32& src, TColor32 color, int cx, int cy, int radius, int rays,
                         int spread) {
    t.DrawGlare(src, color, cx, cy, radius, rays, spread);
  }
  // There is no source picture: t supplies the pixels and receives the result, so it must already
  // hold the image.
  virtual void ApplyTexture(TBitmap32& t, const TBitmap32& texture) { t.ApplyTexture(texture); }

  // ---- whole-picture operations (the picture is treated as 24 bits) ----
  virtual void AutoContrast(TBitmap32& p, int clip) { ::AutoContrast(p, clip); }
  // The free function has another name, so it needs no leading "::". AutoContrast shares its name
  // with the free one and would call itself without it.
  virtual void HueSaturationLightness(TBitmap32& p, int hue, int sat, int light) {
    ChangeHueSaturationLightness(p, hue, sat, light);
  }
  virtual void ReduceColors(TBitmap32& p, int colors) { ReduceToColors(p, colors); }
  virtual void Threshold(TBitmap32& p, int level) { ThresholdPicture(p, level); }
  virtual void Halftone(TBitmap32& p) { HalftonePicture(p); }
  virtual void Equalize(TBitmap32& p) { EqualizePicture(p); }
  // The source comes first here, the reverse of the filters above, and two swapped bitmaps would
  // still compile.
  virtual void DetectEdges(const TBitmap32& src, TBitmap32& target) { DetectEdgesPicture(src, target); }
  // The result is a new bitmap and p stays as it was, so a caller must use the returned picture.
  virtual TBitmap32 Rotate(const TBitmap32& p, int degrees) {
    return RotateWholeDegrees(p, degrees, false, 0xFF000000u);
  }
};
