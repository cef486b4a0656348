#pragma once
// The dab engine: every freehand tool paints by repeating one dab, a small coloured bitmap
// shaped by the brush tip (an intensity mask) and drawn onto the image. ApplyBrushDab prepares
// and draws a dab for every brush mode; StampBrush is the lighter dab of freehand strokes;
// StampBrushLine and BrushStrokeLine lay dabs along a line.
//
// Every mode is built here except the distortions that rest on the distortion filters
// (6 to 9), which the code owning those filters installs through RegisterDabMode; until then
// they draw nothing. A registered handler takes the place of the built-in preparation of its
// mode, so a mode can be replaced or watched.

#include <functional>

#include "paint/bitmap32.h"
#include "platform/random.h"

struct TDabRect {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;
  bool IsMarker() const { return Left == -1 && Right == -1; }
};

// Brush modes named by the tools that choose them.
enum TDabMode : int {
  bmPlain = 0,
  bmWaterColor = 1,
  bmOil = 2,
  bmScatter = 3,
  bmSplatter = 4,
  bmPutty = 5,
  bmBulge = 10,
  bmColorErase = 12,
  bmChannelErase = 13,
  bmNoise = 16,
  bmOilEffect = 17,
  bmCopyOnly = 18,
  bmGray = 19,
  bmTintGray = 20,
  bmEmboss = 21,
  bmSmudge = 25,
  bmSharpen = 26,
  bmLighten = 27,  // brightens by 10
  bmDarken = 28,   // darkens by 10
  bmClone = 40,
  bmAlphaErase = 80,
  bmStamp = 100,
  bmTint = 220,
};

class TBrushEngine;
// Prepares ctx.Dab for a mode built elsewhere; returns false to end the dab without drawing.
using DabModeHandler = std::function<bool(TBrushEngine& engine, TBitmap32* dst, int x, int y, TColor32 color)>;
// Installs the handler of a mode; a null handler removes it.
void RegisterDabMode(int mode, DabModeHandler handler);
bool HasDabMode(int mode);
// The handler installed for a mode (empty when none), so a caller can put it back later.
DabModeHandler RegisteredDabMode(int mode);

// Colour replacement inside the dab used by the colour eraser. By default it is the replace
// colour fill (TBitmap32::ColorizeBrush) run on the dab: at tolerance 0 pixels equal to `from`
// in all 32 bits, otherwise pixels whose luminance lies within `tolerance` of `from`'s, become
// `to` (alpha 0 when `alpha` is 0). A null function restores that default.
using ColorizeFunction = std::function<void(TBitmap32& dab, TColor32 from, TColor32 to, int alpha, int tolerance)>;
void SetColorizeBrush(ColorizeFunction f);

// The engine paints on a surface with the surface's own tool fields (line width, fade, pen and
// edge colours, sampling and texture switches) and its drawing context (the head of its
// Context list: mode, tip, dab, work, source, alpha), so what the tool box sets on the canvas
// is what the dabs read. The context is made when the surface has none.
class TBrushEngine {
 public:
  explicit TBrushEngine(TBitmap32& image);
  // Paints on `target` with the context and tool fields of `like` (the wet paint of a water
  // colour dab laid into its source, an arrow drawn onto another picture).
  TBrushEngine(TBitmap32& target, const TBrushEngine& like)
      : image_(target), ctx_(like.ctx_), s_(like.s_), random_(like.random_) {}

  TBitmap32& Image() { return image_; }
  TDrawContext& Context() { return ctx_; }
  // The tool fields the dabs read: the painted surface's own.
  TBitmap32Fields& Settings() { return s_; }
  // Null: the program-wide generator.
  void SetRandom(RandomGenerator* random) { random_ = random; }

  // One dab at (x, y): its centre when linewidth is above 1, else its top-left corner.
  void ApplyBrushDab(TBitmap32* dst, int x, int y, TDabRect& cloneRect, TColor32 color);
  void StampBrush(int x, int y, TColor32 color);
  // Dabs at every point of the line, both ends included.
  void StampBrushLine(int x1, int y1, int x2, int y2, TColor32 color);
  void BrushStrokeLine(TBitmap32* dst, int x1, int y1, int x2, int y2, TDabRect& cloneRect, TColor32 color);

  // Copies the Source area under the dab into target; false when the area lies wholly
  // outside the Source.
  bool CopyIn(TBitmap32& target, int x, int y);
  RandomGenerator& Rng() { return random_ ? *random_ : ProgramRandom(); }

 private:
  void MaskDab(const TBitmap32& mask);
  void PrepareRotatedMask(TBitmap32& into);
  void EraseWrite(int x, int y, uint8_t alpha);
  void DrawDab(int x, int y, bool makeOpaque);
  void ColorEraseFinish(int x, int y, bool erasing);
  // Builds the dab of a mode made in brush_dab_modes.cpp; false ends the dab undrawn.
  bool PrepareModeDab(int mode, TBitmap32* dst, int x, int y, const TDabRect& cloneRect, TColor32 color);
  bool Scatter(TBitmap32* dst, int x, int y);
  void Splatter(TColor32 color);
  bool Smear(int x, int y);
  bool Bulge(int x, int y);
  void CloneDab(const TDabRect& cloneRect);
  void AlphaErase(TBitmap32* dst, int x, int y);
  void StampDab(TBitmap32* dst, int x, int y);
  // The texture stage: the image's Texture over the dab (with Hollow on the image under it).
  // embossSource: the stroke form, whose dab at alpha 0 embosses the Source by the texture.
  bool TextureDab(int x, int y, bool embossSource);
  bool HasDabTexture() const;
  // Work sized like Dab, then the Source under the dab copied into it.
  bool CopyInWork(int x, int y);
  // Brushes of one pixel work on a 2 x 2 dab for some modes; the guard puts the pixel brush back.
  bool RaiseTinyBrush(bool onlyLastPixel);
  void LowerTinyBrush();

  TBitmap32& image_;
  TDrawContext& ctx_;
  TBitmap32Fields& s_;
  RandomGenerator* random_ = nullptr;
};

// Direction class of a diagonal step of a stroke (kept in StrokeQuadrant): 1 up and left,
// 2 down and right, 3 down and left, 4 up and right.
constexpr int StrokeQuadrantOf(int mx, int my) { return mx < 0 ? (my < 0 ? 1 : 3) : (my > 0 ? 2 : 4); }

// Blends src over dst with weight a (0..255); dst's alpha grows as paint is laid over it.
TColor32 BlendOver(TColor32 src, TColor32 dst, int a);
// Per channel: w = 255 gives a, w = 0 gives b (alpha from a).
TColor32 CombineColors(TColor32 a, TColor32 b, int w);
