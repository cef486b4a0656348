#include "paint/distort_dab_modes.h"

namespace {

// The Source under the dab at (x, y), stretched over the whole of target (already dab-sized).
// Both rectangles leave out their last row and column, as the brush always drew them.
void StretchSourceInto(const TDrawContext& ctx, TBitmap32& target, int x, int y) {
  const int w = target.Width(), h = target.Height();
  ctx.Source->CopyRectTo(target, {0, 0, w - 1, h - 1}, true, {x, y, x + w - 1, y + h - 1});
}

bool FishEye(TBrushEngine& e, TBitmap32*, int x, int y, TColor32) {
  TDrawContext& ctx = e.Context();
  StretchSourceInto(ctx, *ctx.Dab, x, y);
  e.Image().FishEyeLens(*ctx.Dab, *ctx.Work, -100);
  return true;
}

// Work takes the Source under the dab, the dab starts as a copy of it and is then redrawn
// from Work by the filter.
TBitmap32& StartFromWork(TDrawContext& ctx, int x, int y, bool stretch) {
  const int w = ctx.Dab->Width(), h = ctx.Dab->Height();
  ctx.Work->SetSize(w, h);
  if (stretch)
    StretchSourceInto(ctx, *ctx.Work, x, y);
  else
    ctx.Source->CopyRectTo(*ctx.Work, {0, 0, w, h}, false, {x, y, x + w, y + h});
  ctx.Dab->Assign(*ctx.Work);
  return *ctx.Dab;
}

bool RippleDab(TBrushEngine& e, TBitmap32*, int x, int y, TColor32) {
  TDrawContext& ctx = e.Context();
  TBitmap32& dab = StartFromWork(ctx, x, y, true);
  dab.Ripple(*ctx.Work, 2, 0, 2.9f, true, {0, 0, dab.Width(), dab.Height()});
  return true;
}

bool Swirl(TBrushEngine& e, TBitmap32*, int x, int y, TColor32) {
  TDrawContext& ctx = e.Context();
  TBitmap32& dab = StartFromWork(ctx, x, y, false);
  dab.Pinch(*ctx.Work, dab.Width() / 2, 1.5, 0.5, 65, dab.Height() / 2);
  return true;
}

bool Deform(TBrushEngine& e, TBitmap32*, int x, int y, TColor32) {
  TDrawContext& ctx = e.Context();
  TBitmap32& dab = StartFromWork(ctx, x, y, true);
  dab.Pinch(*ctx.Work, dab.Width() / 2, 1, 0.5, e.Image().GradientAngle, dab.Height() / 2);
  return true;
}

}  // namespace

std::map<int, DabModeHandler> DistortDabModes() {
  return {{bmFishEye, FishEye}, {bmRippleDab, RippleDab}, {bmSwirl, Swirl}, {bmDeform, Deform}};
}
