#pragma once
// The raster canvas: device drawing over a pixel surface, exact to the old device rules the
// drawing code relies on: a line leaves out its end point, a filled figure covers x1..x2-1
// and y1..y2-1, arcs and pies run anticlockwise, and written pixels of a 32-bit surface get
// alpha 0. Pens and brushes apply a raster operation on device values (the colour, or the
// palette index on indexed surfaces); every write honours the clip region.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paint/colors.h"
#include "paint/geometry.h"
#include "paint/region.h"
#include "paint/text_seam.h"
#include "platform/palette.h"

class TBitmap32;
class TBitmap;

// Layout flags of TCanvas::DrawText (the classic formatted-text values).
enum TTextFormat : uint32_t {
  tfTop = 0x0, tfLeft = 0x0, tfCenter = 0x1, tfRight = 0x2, tfVCenter = 0x4, tfBottom = 0x8, tfWordBreak = 0x10,
  tfSingleLine = 0x20, tfExpandTabs = 0x40, tfNoClip = 0x100, tfCalcRect = 0x400, tfNoPrefix = 0x800,
  tfEditControl = 0x2000
};

// A surface the canvas draws on. Values are device values: for 32 bits the whole 0xAARRGGBB
// pixel, for 24 bits 0x00RRGGBB, for 1, 4 and 8 bits the palette index.
class TRasterTarget {
 public:
  virtual ~TRasterTarget() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual int BitsPerPixel() const = 0;
  virtual const LogPalette* Palette() const { return nullptr; }
  virtual uint32_t Get(int x, int y) const = 0;
  virtual void Put(int x, int y, uint32_t value) = 0;
  // x1 < x2, both inside.
  virtual void FillSpan(int y, int x1, int x2, uint32_t value) {
    for (int x = x1; x < x2; ++x) Put(x, y, value);
  }
  virtual void Changed() {}
  // Direct access to a row of a 32-bit surface (null for other surfaces).
  virtual uint32_t* Row32(int) { return nullptr; }
  bool Indexed() const { return BitsPerPixel() <= 8; }
};

// Pen modes: the binary raster operations of the device (R2 codes 1..16).
enum TPenMode : uint8_t {
  pmBlack = 1, pmNotMerge, pmMaskNotPen, pmNotCopy, pmMaskPenNot, pmNot, pmXor, pmNotMask,
  pmMask, pmNotXor, pmNop, pmMergeNotPen, pmCopy, pmMergePenNot, pmMerge, pmWhite
};
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle : uint8_t {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross, bsPattern
};

// Ternary raster operations of block transfers (P pattern, S source, D destination).
using TCopyMode = uint32_t;
inline constexpr TCopyMode cmBlackness = 0x00000042;
inline constexpr TCopyMode cmDstInvert = 0x00550009;
inline constexpr TCopyMode cmMergeCopy = 0x00C000CA;
inline constexpr TCopyMode cmMergePaint = 0x00BB0226;
inline constexpr TCopyMode cmNotSrcCopy = 0x00330008;
inline constexpr TCopyMode cmNotSrcErase = 0x001100A6;
inline constexpr TCopyMode cmPatCopy = 0x00F00021;
inline constexpr TCopyMode cmPatInvert = 0x005A0049;
inline constexpr TCopyMode cmPatPaint = 0x00FB0A09;
inline constexpr TCopyMode cmSrcAnd = 0x008800C6;
inline constexpr TCopyMode cmSrcCopy = 0x00CC0020;
inline constexpr TCopyMode cmSrcErase = 0x00440328;
inline constexpr TCopyMode cmSrcInvert = 0x00660046;
inline constexpr TCopyMode cmSrcPaint = 0x00EE0086;
inline constexpr TCopyMode cmWhiteness = 0x00FF0062;

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  // bsPattern: an 8 x 8 monochrome pattern, one byte per row, bit 7 the left pixel; a set bit
  // paints Color, a clear bit PatternBackground. Hatch styles paint their lines in Color and
  // leave the rest untouched.
  std::array<uint8_t, 8> Pattern{};
  TColor PatternBackground = clWhite;
};

class TCanvas {
 public:
  // The canvas does not own its target.
  explicit TCanvas(TRasterTarget& target);
  // A canvas over a free-standing target that it owns.
  explicit TCanvas(std::unique_ptr<TRasterTarget> target);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TRasterTarget& Target() { return *target_; }
  const TRasterTarget& Target() const { return *target_; }
  int Width() const { return target_->Width(); }
  int Height() const { return target_->Height(); }

  TPen Pen;
  TBrush Brush;
  TFont Font;
  TCopyMode CopyMode = cmSrcCopy;
  // The background (gaps of styled pens, text cells) is painted in the brush colour while the
  // brush is solid, and left untouched otherwise.
  bool OpaqueBackground() const { return Brush.Style == bsSolid; }
  TPoint PenPos;

  // Clipping: null clears the clip. The region is copied.
  void SetClipRegion(const TRegion* region);
  const TRegion* ClipRegion() const { return clip_ ? &*clip_ : nullptr; }
  TRect ClipRect() const;
  bool Visible(int x, int y) const;

  // Pixels as device colours (red in the low byte); reads outside give 0xFFFFFFFF.
  TColor Pixels(int x, int y) const;
  void SetPixels(int x, int y, TColor color);

  // Lines with the pen: the end point is left out.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polyline(const std::vector<TPoint>& points);
  // Cubic segments (3n + 1 points), flattened and drawn as a polyline.
  void PolyBezier(const std::vector<TPoint>& points);

  // Figures: filled with the brush, outlined with the pen.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // Anticlockwise from the radial through (x3, y3) to the radial through (x4, y4).
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Polygon(const std::vector<TPoint>& points, TFillMode mode = TFillMode::fmAlternate);
  void PolyPolygon(const std::vector<std::vector<TPoint>>& polygons, TFillMode mode = TFillMode::fmAlternate);
  // Fills a region with the brush (no outline).
  void FillRegion(const TRegion& region);
  void FrameRegion(const TRegion& region);

  // ---- Border fill (border_fill.cpp) ----
  // Fills with the brush every pixel 4-connected to (x, y) up to pixels of the border colour
  // (red, green and blue compared, alpha ignored), honouring the clip. False when the start
  // lies outside or is itself a border pixel.
  bool FloodFillBorder(int x, int y, TColor borderColor);
  // ---- end of border fill ----

  // Block transfers with a ternary raster operation, honouring the clip region.
  void BitBlt(int dx, int dy, int w, int h, const TCanvas& src, int sx, int sy, TCopyMode rop = cmSrcCopy);
  // Nearest-pixel stretch; negative sizes mirror.
  void StretchBlt(int dx, int dy, int dw, int dh, const TCanvas& src, int sx, int sy, int sw, int sh,
                  TCopyMode rop = cmSrcCopy);
  void CopyRect(const TRect& dst, const TCanvas& src, const TRect& srcRect) {
    StretchBlt(dst.Left, dst.Top, dst.Width(), dst.Height(), src, srcRect.Left, srcRect.Top, srcRect.Width(),
               srcRect.Height(), CopyMode);
  }
  // Copies (stretching to the nearest pixel) every source pixel except those of the key colour.
  void TransparentCopy(const TRect& dst, const TCanvas& src, const TRect& srcRect, TColor keyColor);
  void Draw(int x, int y, TBitmap32& picture);
  void Draw(int x, int y, TBitmap& picture);
  void StretchDraw(const TRect& r, TBitmap32& picture);
  void StretchDraw(const TRect& r, TBitmap& picture);

  // Text through the installed text rasterizer.
  TSize TextExtent(const std::string& text) const;
  int TextWidth(const std::string& text) const { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) const { return TextExtent(text).cy; }
  void TextOut(int x, int y, const std::string& text);
  void TextRect(const TRect& r, int x, int y, const std::string& text);
  // Lines (split at line breaks unless tfSingleLine, and at blanks to fit the width with
  // tfWordBreak; with tfEditControl too between the characters of a word wider than the
  // rectangle) aligned in the rectangle and clipped to it unless tfNoClip; tabs move to stops
  // of eight average character widths with tfExpandTabs; "&x" underlines x and "&&" is "&"
  // unless tfNoPrefix; vertical alignment applies to single lines. Gives the height of the
  // text. With tfCalcRect nothing is drawn and r becomes the text's rectangle: its bottom
  // under the last line, its right edge after the widest line.
  int DrawText(TRect& r, const std::string& text, uint32_t format);
  int DrawText(const TRect& r, const std::string& text, uint32_t format) {
    TRect copy = r;
    return DrawText(copy, text, format);
  }

  // Device value of a colour on this surface, and the colour of a device value.
  uint32_t DeviceValue(TColor color) const;
  TColor32 ColorOfValue(uint32_t value) const;  // 0x00RRGGBB (alpha 0)

  // Pixels a segment of the current wide pen (width above 1) examines: its box grown by the
  // pen's width, within the surface. Callers that bound their drawing work count these.
  int64_t WideSegmentScan(int x0, int y0, int x1, int y1) const;

  // Writes one device value at (x, y) with a binary raster operation, honouring the clip.
  void PutRop(int x, int y, uint32_t value, TPenMode mode);
  // The same over pixels x1 to x2 - 1 of row y.
  void FillSpanRop(int y, int x1, int x2, uint32_t value, TPenMode mode);
  void Changed() { target_->Changed(); }

 private:
  void FillRegionWith(const TRegion& region, bool useBrush, uint32_t value, TPenMode mode);
  void FillBrushRegion(const TRegion& region);
  void DrawPenRegion(const TRegion& region);
  void DrawSegment(int x0, int y0, int x1, int y1, bool includeEnd);
  void PenPixel(int x, int y, bool on);
  struct TScanBox {
    int64_t XFrom, YFrom, XTo, YTo;  // inclusive
  };
  TScanBox WideSegmentBox(int x0, int y0, int x1, int y1) const;
  TRegion WideSegment(int x0, int y0, int x1, int y1) const;
  bool BrushBit(int x, int y) const;
  uint32_t SourceValue(const TCanvas& src, int sx, int sy) const;
  uint32_t ValueMask() const;
  void ClosedFigure(const TRegion& figure, const TRegion* outline);

  std::unique_ptr<TRasterTarget> owned_;
  TRasterTarget* target_;
  std::optional<TRegion> clip_;
  int styleStep_ = 0;  // position in the pen's dash pattern, kept along a polyline
};

// A canvas target over a TBitmap32's pixels.
class TBitmap32Target : public TRasterTarget {
 public:
  explicit TBitmap32Target(TBitmap32& b) : b_(b) {}
  int Width() const override;
  int Height() const override;
  int BitsPerPixel() const override { return 32; }
  uint32_t Get(int x, int y) const override;
  void Put(int x, int y, uint32_t value) override;
  void FillSpan(int y, int x1, int x2, uint32_t value) override;
  void Changed() override;
  uint32_t* Row32(int y) override;

 private:
  TBitmap32& b_;
};

// Applies a binary raster operation (R2 code) to a pen value and a destination value.
constexpr uint32_t ApplyRop2(TPenMode mode, uint32_t pen, uint32_t dst) {
  uint32_t code = static_cast<uint32_t>(mode) - 1;
  uint32_t r = 0;
  if (code & 1) r |= ~pen & ~dst;
  if (code & 2) r |= ~pen & dst;
  if (code & 4) r |= pen & ~dst;
  if (code & 8) r |= pen & dst;
  return r;
}

// Applies a ternary raster operation to pattern, source and destination values.
constexpr uint32_t ApplyRop3(TCopyMode rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t table = (rop >> 16) & 0xFF;
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(table & (1u << i))) continue;
    uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= term;
  }
  return r;
}
