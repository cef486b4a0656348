#pragma once
// TBitmap32: the program's one in-memory raster, a 32-bit ARGB surface (0xAARRGGBB, rows from
// the top) with the settings of the drawing tools, so one object can be handed to any drawing
// routine of the paint engine. Pure C++: the Qt display bridge lives in bitmap32_qt.h.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "paint/geometry.h"
#include "paint/text_seam.h"
#include "platform/pixels.h"

class TBitmap32;
class TBitmap;
class TCanvas;
class TRegion;
struct TDrawContext;

enum class TTextDir : uint8_t { mfLeft = 0, mfCenter = 1, mfRight = 2 };
enum TDrawMode : uint8_t { dmOpaque = 0, dmBlend = 1, dmCustom = 2 };
enum TStretchFilter : uint8_t { sfNearest = 0, sfLinear = 1, sfLinear2 = 2, sfSpline = 3 };

// Combines one source pixel F into the destination pixel B (changed in place).
using TPixelCombineEvent = std::function<void(TColor32 f, TColor32& b, uint32_t masterAlpha)>;
// Asked for the next clip-art stamp; leaves null when there is none.
using TStampEvent = std::function<void(TBitmap32& sender, TDrawContext*& context)>;

// The 256 x 256 radial falloff used by the brush routines; one immutable table shared by
// every surface. Entry [y * 256 + x] is min(255, trunc(256 * max(0, 1 - distance))) with the
// centre at (128, 128) and a radius of 128.
const uint8_t* SharedFalloffTable();

// A surface's falloff table: the shared one, built when a routine first reads it. Building it
// costs more than the rest of a short file conversion's start-up, and most surfaces (every image
// a reader makes) never draw with a brush.
struct TFalloffTableRef {
  operator const uint8_t*() const { return SharedFalloffTable(); }
};

// 25 weights of a 5 x 5 neighbourhood, row by row from the top-left.
using ConvolutionKernel = std::array<int32_t, 25>;

// The settings of the drawing tools that travel with a surface (the drawing routines read
// them from the bitmap they are called on), and the surface's own transfer settings.
struct TBitmap32Fields {
  TTextDir textdir = TTextDir::mfLeft;
  uint16_t linewidth = 1;
  float ArrowThickness = 2.0f;
  float ArrowLength = 2.0f;
  uint8_t ArrowDirection = 0;
  uint8_t LineOctant = 1;
  TFalloffTableRef FalloffTable;
  TPoint ArrowBase;
  TPoint ArrowWings[2];
  TDrawMode DrawMode = dmOpaque;
  TFont Font;
  uint32_t MasterAlpha = 255;  // extra alpha applied when blending this bitmap onto another
  TColor32 OuterColor = 0;     // value of pixel reads outside the bitmap
  TColor32 PenColor = 0xFFFFFFFF;
  TStretchFilter StretchFilter = sfNearest;
  std::function<void()> OnHandleChanged;
  TPixelCombineEvent OnPixelCombine;
  TStampEvent OnStampEvent;
  std::string TextureFile;
  TRect DrawnBounds;
  int StrokeQuadrant = 0;
  TFixed RasterXF = 0;
  TFixed RasterYF = 0;
  int ExtrudeDirX = 1;
  int ExtrudeDirY = -1;
  int ExtrudeStepX = 20;
  int ExtrudeStepY = 20;
  int ExtrudeDepth = 20;
  bool ExtrudeText = false;
  bool TileTexture = true;
  bool Fade = false;
  long double FadeStep = 1.0L;
  long double FadePressure = 0.0L;
  TDrawContext* StampContext = nullptr;  // not owned
  int ToolStrength = 0;
  int ButtonStyle = 0;
  int PolygonSides = 6;
  int CornerRadius = 50;
  int ShadowAlpha = 96;
  int ShadeAmount = 80;
  int BlendLimit = 170;
  uint8_t BevelStyle = 2;
  int GradientStyle = 0;
  int LightAngle = 90;
  int GradientAngle = 0;
  int ShadowDirection = 0;  // 0 none, 1 left, 2 right, 3 up, 4 down, 5..8 the diagonals
  int ShadowOffset = 2;
  int BevelOption = 0;
  int ScaleX = 100;
  int ScaleY = 100;
  int DragDX = 0;
  int DragDY = 0;
  bool SampleSource = false;
  bool EraseToTransparent = false;
  bool TextureFill = false;
  bool GradientFill = false;
  bool Hollow = false;
  bool AlphaImage = false;
  bool OnlyWater = false;
  bool JustArrowhead = false;
  bool RandomRotate = false;
  std::unique_ptr<TDrawContext> Context;  // head of the drawing-context list, owned
  int MarkX = 0;
  int MarkY = 0;
  int GradientCenterX = 55;
  int GradientCenterY = 50;
  TColor32 ShadowColor = 0xFF000000;
  TColor32 EdgeColor = 0xFF808080;
  TColor32 TextureMixColor = 0;
  std::unique_ptr<TBitmap32> Texture;
  int ColorizeMode = 0;
  int TextEdge = 0;
  bool KeepSource = false;
};

class TBitmap32 : public TBitmap32Fields {
 public:
  TBitmap32();
  TBitmap32(int width, int height);
  // A copy has the default tool fields and the pixels, draw mode, master alpha, outer colour
  // and stretch filter of the original (what Assign copies).
  TBitmap32(const TBitmap32& other);
  TBitmap32& operator=(const TBitmap32& other);
  // Moving keeps everything: pixels, tool fields, texture and drawing contexts.
  TBitmap32(TBitmap32&& other) noexcept;
  TBitmap32& operator=(TBitmap32&& other) noexcept;
  virtual ~TBitmap32();

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  bool IsEmpty() const { return Empty(); }
  TRect BoundsRect() const { return {0, 0, width_, height_}; }

  // Resizes; new pixels are zero. Sizes below 1 make the bitmap empty. Beyond kMaxImageSide
  // or kMaxImageBytes (or out of memory) the bitmap is left empty, the change and resize
  // notifications are sent and EOutOfMemory is raised.
  void SetSize(int width, int height);
  // Takes over width x height pixels (rows from the top) without copying them: a decoded
  // picture at the size cap costs as much again as a copy. The same caps and notifications
  // as SetSize; a count that does not match the size raises Exception.
  void AdoptPixels(int width, int height, std::vector<TColor32>&& pixels);
  void SetSizeFrom(const TBitmap32& other) { SetSize(other.Width(), other.Height()); }
  // As SetSize; gives false when the size was already the one asked for.
  bool SetDimensions(int width, int height);
  // As SetSize, then every pixel is fill: a new picture is written once, not cleared first.
  void SetSize(int width, int height, TColor32 fill);
  // Takes the size and pixels of other and nothing else (no fields, no notification when the
  // size stays); a new size sends the notifications of SetSize. The pixels are written once.
  void CopyPixelsFrom(const TBitmap32& other);
  // Hands the pixels over and leaves the bitmap empty (no notification): the counterpart of
  // AdoptPixels, for lending a picture to code that takes pixel vectors.
  std::vector<TColor32> ReleasePixels();
  void SetWidth(int w) { SetDimensions(w, height_); }
  void SetHeight(int h) { SetDimensions(width_, h); }
  void MakeEmpty() { SetDimensions(0, 0); }

  TColor32* Bits() { return pixels_.data(); }
  const TColor32* Bits() const { return pixels_.data(); }
  TColor32* ScanLine(int y) { return pixels_.data() + static_cast<int64_t>(y) * width_; }
  const TColor32* ScanLine(int y) const { return pixels_.data() + static_cast<int64_t>(y) * width_; }
  TColor32* RowAddress(int y) { return ScanLine(y); }
  TColor32* PixelAddress(int x, int y) { return ScanLine(y) + x; }
  PixelView View() { return PixelView{width_, height_, pixels_.data()}; }

  // Unchecked access: callers keep x, y inside.
  TColor32 Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void SetPixel(int x, int y, TColor32 c) { pixels_[static_cast<size_t>(y) * width_ + x] = c; }
  TColor32 GetPixelRaw(int x, int y) const { return Pixel(x, y); }
  void SetPixelRaw(int x, int y, TColor32 c) { SetPixel(x, y, c); }
  // Checked access: outside reads give OuterColor, outside writes do nothing.
  TColor32 PixelS(int x, int y) const {
    return (x >= 0 && y >= 0 && x < width_ && y < height_) ? Pixel(x, y) : OuterColor;
  }
  void SetPixelS(int x, int y, TColor32 c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) SetPixel(x, y, c);
  }
  TColor32 GetPixelClipped(int x, int y) const { return PixelS(x, y); }
  void SetPixelClipped(int x, int y, TColor32 c) { SetPixelS(x, y, c); }

  // Colour blended over the pixel by its alpha.
  void SetPixelBlended(int x, int y, TColor32 c);
  void SetPixelBlendedClipped(int x, int y, TColor32 c);
  // X and Y in 24.8 fixed point: the colour spread over the four pixels around the point
  // with gamma-corrected weights.
  void SetPixelSubpixel(int x, int y, TColor32 c);
  void SetPixelSubpixelClipped(int x, int y, TColor32 c);
  // X and Y in 16.16 fixed point.
  void SetPixelFixedClipped(TFixed x, TFixed y, TColor32 c) {
    SetPixelSubpixelClipped((x + 127) >> 8, (y + 127) >> 8, c);
  }

  void Clear(TColor32 color = 0);
  void ClearToColor(TColor32 color) {
    if (!Empty()) Clear(color);
  }
  void ClearToBlack() { ClearToColor(0xFF000000); }
  void ResetAlpha();
  // Rows y1..y2-1, columns x1..x2-1, no clipping, no blending.
  void FillRectRaw(int x1, int y1, int x2, int y2, TColor32 color);
  void FillRectClipped(int x1, int y1, int x2, int y2, TColor32 color);
  // Fills through the device canvas, clipped to the region (null: no clip); device pixels
  // get alpha 0.
  void FillRectInRegion(const TRect& rect, const TRegion* region, TColor32 color);

  // Pixels, draw mode, master alpha, outer colour and stretch filter; no tool field.
  void Assign(const TBitmap32& other);
  // As Assign, but the pixels move over instead of being copied; other is left empty.
  void AssignMoving(TBitmap32& other);
  // A form-library bitmap: 32-bit pictures keep their alpha, others become opaque.
  void Assign(const TBitmap& picture);
  // Into a form-library bitmap: 32-bit, same size, every byte copied.
  void AssignTo(TBitmap& dest) const;

  // Windows bitmap files and streams (through the form-library bitmap).
  void LoadPictureFile(const std::string& fileName);
  void SaveBmpFile(const std::string& fileName) const;
  void LoadBmpStream(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> SaveBmpStream() const;
  bool EqualsBitmap(const TBitmap32* other) const;

  // The binary "Data" property: width, height (32-bit little endian), then the pixels row by
  // row from the top, 4 bytes each (blue, green, red, alpha).
  void WritePixelData(std::vector<uint8_t>& out) const;
  // Reads "Data" from the bytes and gives the number of bytes used. A short or oversized
  // stream raises EInOutError (read past end) and leaves the bitmap as it was.
  size_t ReadPixelData(const uint8_t* data, size_t size);
  // Whether "Data" is written for this bitmap against an ancestor (null: none).
  bool DataIsStored(const TBitmap32* ancestor) const;

  // Change notification: fires OnChange unless changes are held.
  void NotifyChange() {
    if (changeHold_ == 0 && OnChange) OnChange();
  }
  void NotifyResize() {
    if (OnResize) OnResize();
  }
  void NotifyHandleChange() {
    if (OnHandleChanged) OnHandleChanged();
  }
  void HoldChanges() { ++changeHold_; }
  void ReleaseChanges() {
    if (changeHold_ > 0) --changeHold_;
  }
  int ChangeHoldCount() const { return changeHold_; }
  std::function<void()> OnChange;
  std::function<void()> OnResize;

  // Views may lock a bitmap while painting it.
  void Lock();
  void Unlock();
  int LockCount() const { return lockCount_; }

  // The raster canvas drawing on these pixels ("device" drawing: alpha 0 on written pixels).
  TCanvas& Canvas();
  bool HasCanvas() const { return canvas_ != nullptr; }

  // Published setters: notify only when the value changes.
  void SetDrawMode(TDrawMode mode);
  void SetMasterAlpha(uint32_t alpha);
  void SetStretchFilter(TStretchFilter filter);
  void Settextdir(TTextDir dir);
  void Setlinewidth(int width) { linewidth = static_cast<uint16_t>(width); }

  // Loads the texture picture when the name changes and the file exists.
  void SetTextureFile(const std::string& fileName);
  void SetFont(const TFont& font);
  void FontChanged() {}

  // Text through the installed text rasterizer (see text_seam.h).
  TSize MeasureText(const std::string& text);
  int MeasureTextWidth(const std::string& text) { return MeasureText(text).cx; }
  int MeasureTextHeight(const std::string& text) { return MeasureText(text).cy; }
  void TextOut(int x, int y, const std::string& text);
  // Formatted text (TTextFormat flags) in the rectangle.
  void DrawTextInRect(const TRect& rect, uint32_t format, const std::string& text);

  // Styled text (styled_text.cpp). Lines are separated by carriage returns.
  void DrawStyledText(int x, int y, const std::string& text, TColor32 textColor, TColor32 backColor, bool hollow);
  void DrawCircleText(int radius, int startAngle, const std::string& text, bool centred, TColor32 textColor,
                      TColor32 backColor, bool measureOnly, TRect& bounds);
  void RenderTextMask(const std::string& text, bool hollow, TColor32 backColor, TColor32 textColor);
  void DrawTwoColumnText(int x, int firstHeight, const std::string& text, std::string& rest);
  // One character with its baseline at (x, y), turned by escapement tenths of a degree.
  void DrawRotatedChar(int x, int y, bool measureOnly, const std::string& ch, int escapement);

  // Surface transfer (bitmap32_transfer.cpp). Nothing happens when either bitmap is empty;
  // the destination is notified after every transfer.
  void DrawWholeTo(TBitmap32& dst) const;
  void DrawToAt(TBitmap32& dst, int x, int y) const;
  void StretchWholeTo(TBitmap32& dst, const TRect& dstRect) const;
  // Stretched copy with a drop shadow when ShadowDirection is set. Degenerate rectangles draw
  // nothing; any other failure propagates after the destination was notified.
  void StretchDrawTo(TBitmap32& dst, const TRect& dstRect, const TRect& srcRect) const;
  // The clipped copy of the brush routines; false when the transfer failed.
  bool CopyRectTo(TBitmap32& dst, TRect dstRect, bool stretch, TRect srcRect) const;
  void DrawAt(int x, int y, const TBitmap32* src);
  void DrawStretched(const TRect& dstRect, const TRect& srcRect, const TBitmap32* src);

  // Surface and device canvas.
  void BlitToDC(TCanvas& dc, int x, int y) const;
  void StretchToDC(TCanvas& dc, const TRect& dstRect, bool useDIB, const TRect& srcRect) const;
  void CopyToDC(TCanvas& dc, const TBitmap32* other, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                int sh) const;
  void StretchFromDC(const TRect& dstRect, const TRect& srcRect, TCanvas& srcDC);

  // ---- Image filters: color_filters.cpp, convolution_filters.cpp. Src must have this
  // surface's size unless said otherwise; most write alpha 255. ----

  // Point operations. Channels clamp to 0..255; every one but Tint makes the pixels opaque.
  void AdjustBrightness(const TBitmap32& src, int amount, bool doRed, bool doGreen, bool doBlue);
  // Hue in degrees, saturation and lightness in percent, added in HSL space; the hue saturates
  // at red rather than wrapping. channel 0..2 replaces only red, green or blue; -1 none.
  void AdjustHueSaturation(const TBitmap32& src, int hue, int saturation, int lightness, int channel);
  // Per-channel offsets, then a contrast table around 128, then a brightness offset.
  void GammaCorrect(const TBitmap32& src, int red, int green, int blue, int contrast, int brightness);
  void Posterize(uint8_t mask);
  void Solarize(int threshold);
  // amounts: red amount in bits 16-23, green 8-15, blue 0-7; draws from ProgramRandom().
  void AddNoise(TColor32 amounts, bool grayOnly);
  void Tint(TColor32 color);

  // Neighbourhood filters. Reads past the source edges repeat the edge pixels.
  // 5 x 5 weights, row by row from the top-left; divisor 0 counts as 1; alpha copied from src.
  void Convolve(const TBitmap32& src, const ConvolutionKernel& kernel, int divisor, int bias);
  // passes of a 5 x 5 box blur of all four channels; region 0 everywhere, 1 inside and
  // 2 outside the rectangle inset by `inset`, 3 inside and 4 outside its ellipse. src holds
  // the result after every pass; pixels not written keep this surface's value.
  void Blur(TBitmap32& src, int passes, int region, int inset);
  // Copies src, then MorphologyPass.
  void OilPaint(const TBitmap32& src, int radius);
  // Brightest, then darkest neighbour by luminance within radius; each pixel keeps its alpha.
  void MorphologyPass(int radius);
  // work is overwritten; progress(position, maximum) may be empty.
  void Melt(TBitmap32& work, int passes, const std::function<void(int, int)>& progress = {});
  // kind 0 linear along angle, 1 zoom, 2 radial (rotated copies); src and work change.
  void MotionBlur(TBitmap32& src, TBitmap32& work, int amount, int angle, int kind);
  // Draws src turned by angle about the centre; work (may be this surface) receives the turn.
  void RotateInto(const TBitmap32& src, TBitmap32& work, int angle);
  // Grey image from src's blue channel, embossed unless copyOnly.
  void EmbossGray(const TBitmap32& src, bool copyOnly);
  // ---- end of image filters ----

  // ---- Distortions, mirror, tiling and mosaic: distort_filters.cpp. Src must have this
  // surface's size (otherwise nothing happens); this surface should hold a copy of the image
  // where a filter leaves pixels unwritten. ----

  // Twist about the centre, Strength * pi/8 at the centre falling to pi/8 at radius
  // max(centerX, centerY); direction 0 clockwise, 1 counter-clockwise (kept in StrokeQuadrant).
  void Whirlpool(const TBitmap32& src, int strength, int direction, int centerX, int centerY);
  // Concentric waves inside the ellipse of rect (inclusive corners); phase in degrees. Reflect
  // mirrors the wave at the edges, otherwise the source wraps around. Wave lengths below 1 count as 1.
  void Ripple(const TBitmap32& src, int amplitude, int waveLength, float phase, bool reflect, const TRect& rect);
  // Pinch (degree -1..1) and twist (degrees) inside size (0..1) of the half diagonal; row 0
  // and column 0 are not written. Bitmaps narrower or lower than 3 pixels take src unchanged.
  void Pinch(const TBitmap32& src, int centerX, double twist, double degree, double size, int centerY);
  // The lens of the fish-eye brush: work (the drawing context's Work, sized to dab) receives
  // dab seen through the lens, then dab takes work. Strength 0 leaves dab as it is.
  void FishEyeLens(TBitmap32& dab, TBitmap32& work, long double strength);
  // In place: 0 left onto right, 1 right onto left, 2 top onto bottom, 3 bottom onto top,
  // 4..7 one quarter onto all four (top left, top right, bottom left, bottom right).
  void MirrorImage(int mode);
  // Blends the halves of src exchanged onto this surface so the result tiles without seams;
  // mode 0 left/right, 1 top/bottom, 2 both with a dominant centre, 3 both without a mask.
  // src's alpha and both draw modes are changed.
  void MakeTile(TBitmap32& src, int intensity, int mode);
  // Tiles of kind 0 circles, 1 polygons, 2 diamonds, 3 squares, 4 stars, 5 rectangles drawn
  // over this surface in src's colours; random positions draw from ProgramRandom().
  void Mosaic(const TBitmap32& src, int kind, int size, int intensity, bool random, bool overlapping,
              TColor32 groutColor);
  // The edge (0 left, 1 right, 2 top, 3 bottom) folded over; transparency 255 is opaque.
  void CurlEdges(const TBitmap32& src, int side, int size, int transparency, TColor32 color, bool keepImage,
                 bool shade);

  // ---- Lighting and glare: lighting.cpp. ----

  // A coloured point light over the inclusive rectangle (x1, y1)-(x2, y2), reaching
  // lightWidth x lightHeight pixels; flat makes a soft spot, otherwise the luminance is the
  // height map (written into src, which must be at least this size) and strength (percent)
  // keeps that much of the pixel's own colour. Alpha is kept.
  void ApplyLighting(TBitmap32& src, int lightX, int lightY, int lightWidth, int lightHeight, int strength, int x1,
                     int y1, int x2, int y2, TColor32 color, bool flat);
  // A burst of `rays` coloured rays around the centre over src (this surface's size), their
  // hues wandering by up to hueSpread degrees. The rays draw from a generator seeded by
  // ProgramRandom(), so a fixed program seed repeats the glare.
  void DrawGlare(const TBitmap32& src, TColor32 color, int centerX, int centerY, int radius, int rays, int hueSpread);

  // ---- Fills and shapes: gradient_fill.cpp, texture_fill.cpp, border_fill.cpp,
  // colorize_brush.cpp, shapes.cpp. They read the tool fields of this surface. ----

  // Paints the gradient chosen by this surface's GradientStyle and GradientAngle over
  // (0, 0, Width, Height) of target, through target's device canvas (colour only, alpha 0).
  void FillGradient(TBitmap32& target, TColor beginColor, TColor endColor, int centerX, int centerY);
  // Rect filled with the colour modulated by Texture (mode: the mix), limited to region when
  // given; the texture origin is (x, y).
  void FillRegionWithTexture(int x, int y, int mode, const TRegion* region, TColor32 color, const TRect& rect);
  // Embosses the whole surface with the tiled texture.
  void ApplyTexture(const TBitmap32& texture);
  // Raises the rectangle with light and dark bands linewidth + 1 pixels wide.
  void BevelArea(int x1, int y1, int x2, int y2);
  // Fill to border: paints the 4-connected area around (x, y) up to pixels of the colour.
  void GdiFloodFill(int x, int y, TColor color);
  // Replace colour over the whole surface.
  void ColorizeBrush(TColor32 targetColor, TColor32 fillColor, TColor32 secondColor, int tolerance, int opacity);
  // The shape tools; corners inclusive and in any order.
  void DrawCircleShape(int x1, int y1, int x2, int y2, int width, TColor fillColor, TColor outlineColor, int alpha);
  void DrawPolygonShape(int x1, int y1, int x2, int y2, TColor32 fillColor, TColor32 outlineColor, int sides, int alpha,
                        int startAngle);
  void DrawStarShape(int x1, int y1, int x2, int y2, TColor32 fillColor, TColor32 outlineColor, int points,
                     int radiusPercent, int alpha);
  void DrawRectangleShape(int x1, int y1, int x2, int y2, int width, TColor fillColor, TColor outlineColor, int alpha);
  void DrawRoundRectShape(int x1, int y1, int x2, int y2, int width, TColor fillColor, TColor outlineColor, int alpha);
  // The first count points (never more than given) as a polyline, or a closed polygon filled
  // white, with a solid device pen.
  void DrawPointPath(const std::vector<TPoint>& points, int count, int width, TColor color, bool filled);
  // ---- end of fills and shapes ----

  // ---- Lines and arrow settings: pixel_lines.cpp. Every line here ends with NotifyChange,
  // also when it fails. ----

  // Arrowhead factors are kept only when positive: a zero or negative head has no shape.
  void SetArrowThickness(float value) {
    if (value > 0) ArrowThickness = value;
  }
  void SetArrowLength(float value) {
    if (value > 0) ArrowLength = value;
  }
  void SetArrowDirection(uint8_t value) { ArrowDirection = value; }
  // A device pen line from (r.Left, r.Top) to (r.Right, r.Bottom); device pixels get alpha 0.
  // Sends no change notification: the caller finishes the device drawing.
  void DrawGdiLine(const TRect& r, TColor color, int width);
  // Blended runs, both ends included. The plain forms do not clip: callers keep the run inside.
  void HorzLineT(int x1, int y, int x2, TColor32 color);
  void VertLineT(int x, int y1, int y2, TColor32 color);
  void HorzLineTS(int x1, int y, int x2, TColor32 color);
  void VertLineTS(int x, int y1, int y2, TColor32 color);
  // Blended Bresenham line; not clipped.
  void LineT(int x1, int y1, int x2, int y2, TColor32 color, bool includeLast);
  // Antialiased (Wu) line weighted through the gamma table; clipped to the bitmap.
  void DrawBlendedLine(int x1, int y1, int x2, int y2, TColor32 color, bool includeLast);
  // Sub-pixel lines, end points in 16.16 fixed point. LineX does not clip; LineXS clips to the
  // bitmap grown by one pixel on every side.
  void LineX(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool includeLast);
  void LineXS(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool includeLast);
  // The fixed-point pen: LineToFS draws LineXS in PenColor from the pen to (x, y), the end
  // point left for the next segment, and moves the pen there.
  void MoveToF(TFixed x, TFixed y) {
    RasterXF = x;
    RasterYF = y;
  }
  void LineToFS(TFixed x, TFixed y);
  // ---- end of lines and arrow settings ----

  // ---- Soft-edged shapes, 3D buttons and bevelled shapes: fuzzy_shapes.cpp, buttons3d.cpp,
  // bevel_shapes.cpp. Corners inclusive and in any order; the band width is linewidth. ----

  // Ellipse of bandColor whose alpha follows a radial fade (fadeStyle 0 single, 1 double,
  // 2 reverse single, 3 reverse double) over the ground; whiteGround fills the corners of a
  // single fade with the band colour. Unless Hollow, the ellipse's pixels get alpha.
  void DrawFuzzyEllipse(int x1, int y1, int x2, int y2, TColor32 fillColor, TColor32 bandColor, int fadeStyle,
                        bool whiteGround, int alpha);
  // Rectangle with a band of bandColor rings whose alpha steps across the band.
  void DrawFuzzyRectangle(int x1, int y1, int x2, int y2, TColor32 bandColor, TColor32 fillColor, int fadeStyle,
                          int alpha);
  // 3D button of style ButtonStyle (0..8).
  void Draw3DButton(int x1, int y1, int x2, int y2, TColor32 faceColor, TColor32 buttonColor, int alpha);
  // Bevelled shape of style BevelStyle (1..20; others draw nothing). alpha 2..255 draws with
  // that master alpha, 0 and 1 write EdgeColor where the shape's mask has that alpha.
  // pictureFile is reserved for a picture face and ignored.
  void DrawBevelShape(int x1, int y1, int x2, int y2, TColor32 faceColor, TColor32 shapeColor,
                      const std::string& pictureFile, int alpha, int radiusPercent, bool clearFace, int gradientShade);
  // ---- end of soft-edged shapes ----

 private:
  void Reallocate(int width, int height, const std::function<void()>& fill);
  int width_ = 0;
  int height_ = 0;
  int changeHold_ = 0;
  int lockCount_ = 0;
  std::recursive_mutex lock_;
  std::vector<TColor32> pixels_;
  std::unique_ptr<TCanvas> canvas_;
};

// The brush record of a document view, hung on the bitmap's Context list; the bitmap owns
// the list and every bitmap in it.
struct TDrawContext {
  int Mode = 0;
  std::unique_ptr<TBitmap32> Tip;
  std::unique_ptr<TBitmap32> Stamp;
  std::unique_ptr<TBitmap32> Work;
  std::unique_ptr<TBitmap32> Source;
  std::unique_ptr<TBitmap32> Dab;
  int Alpha = 255;
  TColor32 Color = 0;
  std::unique_ptr<TDrawContext> Next;

  // A record with its five bitmaps created.
  static std::unique_ptr<TDrawContext> Create();
  ~TDrawContext();
};

// The program's own display paths (screen, printer previews) hold surfaces through this
// guard while they paint them.
class TBitmap32Lock {
 public:
  explicit TBitmap32Lock(TBitmap32& b) : b_(b) { b_.Lock(); }
  ~TBitmap32Lock() { b_.Unlock(); }
  TBitmap32Lock(const TBitmap32Lock&) = delete;
  TBitmap32Lock& operator=(const TBitmap32Lock&) = delete;

 private:
  TBitmap32& b_;
};
