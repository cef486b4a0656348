/*
 * A press either builds a rippled source for plain dabs to copy or picks a filtering dab mode,
 * then lays the first dab. Moves continue with the mode and source the press left, so the ripple
 * is computed once per stroke and does not build up as the brush passes again.
 */
#include "editor/tools/effects_brush_tool.h"

#include "platform/numeric.h"

int EffectsDabMode(int variant) {
  switch (variant) {
    case fvAddNoise:
      return bmNoise;
    case fvOil:
      return bmOilEffect;
    case fvGray:
      return bmGray;
    case fvTint:
      return bmTintGray;
    case fvEmboss:
      return bmEmboss;
    default:
      return -1;
  }
}

TBitmap32 RippledSource(const TBitmap32& canvas, bool alphaEditing, int x, int y, int r) {
  TBitmap32 copy = alphaEditing ? AlphaPictureOf(canvas) : TBitmap32(canvas);
  copy.OnChange = nullptr;
  // Ripple reads from one copy and writes to another, so it never samples pixels it has already
  // moved. Starting as a full copy, the result keeps the plain picture outside the rectangle.
  TBitmap32 rippled(copy);
  rippled.OnChange = nullptr;
  rippled.Ripple(copy, 10, 8, 2.0f, false, TRect{x - r, y - r, x + r, y + r});
  return rippled;
}

void TEffectsBrushTool::MouseDown(TToolContext& ctx) {
  ctx.Doc.Modified = true;
  TToolState& s = ctx.State;
  const int variant = ctx.Tools.Variant;
  s.Context().Alpha = ctx.StrokeAlpha();  // a transparent or inverted button, as every press
  if (variant == fvRipple) {
    // The fraction is dropped: a size of 12.9 gives r = 12, and a press at (40, 30) ripples the
    // rectangle 28, 18 to 52, 42.
    const int r = int(Trunc(double(ctx.Tools.RippleSize)));
    // The scratch keeps the canvas as the press found it; the source is its rippled copy.
    ctx.Host.Image322 = ctx.Event.AlphaEditing ? AlphaPictureOf(ctx.Doc.Canvas) : TBitmap32(ctx.Doc.Canvas);
    ctx.Host.Image322.OnChange = nullptr;
    s.Source() = RippledSource(ctx.Doc.Canvas, ctx.Event.AlphaEditing, ctx.Event.X, ctx.Event.Y, r);
    ctx.Canvas().SampleSource = true;
    s.Context().Mode = bmPlain;
  } else {
    const int mode = EffectsDabMode(variant);
    s.Context().Mode = mode < 0 ? bmPlain : mode;
  }
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  ctx.PaintStep([&] { engine.ApplyBrushDab(nullptr, ctx.Event.X, ctx.Event.Y, none, ctx.DrawColor()); });
}

void TEffectsBrushTool::MouseMove(TToolContext& ctx) {
  const TToolState& s = ctx.State;
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  ctx.PaintStep([&] {
    engine.BrushStrokeLine(nullptr, s.BandEndX, s.BandEndY, ctx.Event.X, ctx.Event.Y, none, ctx.DrawColor());
  });
}
