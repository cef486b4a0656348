#include "paint/distort_dab_modes.h"

#include <algorithm>

namespace {

// Fills target (already dab-sized) with the Source under the dab at (x, y), one to one. Where the
// dab reaches past the picture the nearest edge pixel stands in: the filters below pull pixels
// from anywhere in the dab, and a scratch bitmap's leftovers must never show up on the picture.
void SourceUnderDab(const TDrawContext& ctx, TBitmap32& target, int x, int y) {
  const TBitmap32& src = *ctx.Source;
  if (src.Empty() || target.Empty()) return;
  const int w = target.Width(), h = target.Height(), sw = src.Width(), sh = src.Height();
  for (int j = 0; j < h; ++j) {
    const TColor32* from = src.ScanLine(int(std::clamp(int64_t(y) + j, int64_t(0), int64_t(sh - 1))));
    TColor32* to = target.ScanLine(j);
    for (int i = 0; i < w; ++i) to[i] = from[std::clamp(int64_t(x) + i, int64_t(0), int64_t(sw - 1))];
  }
  target.NotifyChange();
}

bool FishEye(TBrushEngine& e, TBitmap32*, int x, int y, TColor32) {
  TDrawContext& ctx = e.Context();
  SourceUnderDab(ctx, *ctx.Dab, x, y);
  e.Image().FishEyeLens(*ctx.Dab, *ctx.Work, -100);
  return true;
}

// Work takes the Source under the dab, the dab starts as a copy of it and is then redrawn
// from Work by the filter.
TBitmap32& StartFromWork(TDrawContext& ctx, int x, int y) {
  ctx.Work->SetSize(ctx.Dab->Width(), ctx.Dab->Height());
  SourceUnderDab(ctx, *ctx.Work, x, y);
  ctx.Dab->Assign(*ctx.Work);
  return *ctx.Dab;
}

bool RippleDab(TBrushEngine& e, TBitmap32*, int x, int y, TColor32) {
  TDrawContext& ctx = e.Context();
  TBitmap32& dab = StartFromWork(ctx, x, y);
  dab.Ripple(*ctx.Work, 2, 0, 2.9f, true, {0, 0, dab.Width(), dab.Height()});
  return true;
}

bool Swirl(TBrushEngine& e, TBitmap32*, int x, int y, TColor32) {
  TDrawContext& ctx = e.Context();
  TBitmap32& dab = StartFromWork(ctx, x, y);
  dab.Pinch(*ctx.Work, dab.Width() / 2, 1.5, 0.5, 65, dab.Height() / 2);
  return true;
}

bool Deform(TBrushEngine& e, TBitmap32*, int x, int y, TColor32) {
  TDrawContext& ctx = e.Context();
  TBitmap32& dab = StartFromWork(ctx, x, y);
  dab.Pinch(*ctx.Work, dab.Width() / 2, 1, 0.5, e.Image().GradientAngle, dab.Height() / 2);
  return true;
}

}  // namespace

std::map<int, DabModeHandler> DistortDabModes() {
  return {{bmFishEye, FishEye}, {bmRippleDab, RippleDab}, {bmSwirl, Swirl}, {bmDeform, Deform}};
}
