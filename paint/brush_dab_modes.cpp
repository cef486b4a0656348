// The dab preparations of the retouch, effects, distortion, clone, alpha-erase and clip-art
// stamp brushes. Each works on the engine's context bitmaps; the shared drawing steps (mask,
// draw, erase) stay in brush_dabs.cpp.

#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/brush_dabs.h"
#include "paint/brush_tips.h"
#include "paint/transfer.h"
#include "platform/numeric.h"

namespace {

// Grey by intensity, keeping the pixel's alpha.
TColor32 GrayKeepingAlpha(TColor32 c) {
  const uint8_t v = uint8_t(TipIntensity(c));
  return MakeColor32(v, v, v, AlphaOf(c));
}

// Each channel moved by amount, clamped.
TColor32 Lighten(TColor32 c, int amount) {
  auto ch = [amount](int v) { return uint8_t(std::clamp(v + amount, 0, 255)); };
  return MakeColor32(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)), AlphaOf(c));
}

// The sharpening weights: 5 in the centre, -1 at the four direct neighbours.
ConvolutionKernel SharpenKernel() {
  ConvolutionKernel k{};
  k[12] = 5;
  k[7] = k[11] = k[13] = k[17] = -1;
  return k;
}

}  // namespace

bool TBrushEngine::CopyInWork(int x, int y) {
  TBitmap32& work = *ctx_.Work;
  if (work.Width() != ctx_.Dab->Width() || work.Height() != ctx_.Dab->Height()) work.SetSizeFrom(*ctx_.Dab);
  return CopyIn(work, x, y);
}

bool TBrushEngine::RaiseTinyBrush(bool onlyLastPixel) {
  if (s_.linewidth >= 2) return false;
  s_.linewidth = 2;
  for (TBitmap32* b : {ctx_.Dab.get(), ctx_.Tip.get()}) {
    b->SetSize(2, 2);
    b->Clear(onlyLastPixel ? 0 : 0x00FFFFFFu);
    b->SetPixel(1, 1, 0x00FFFFFFu);
  }
  ctx_.Work->SetSize(2, 2);
  return true;
}

void TBrushEngine::LowerTinyBrush() {
  s_.linewidth = 1;
  for (TBitmap32* b : {ctx_.Dab.get(), ctx_.Tip.get(), ctx_.Work.get()}) {
    b->SetSize(1, 1);
    b->Clear(0x00FFFFFFu);
  }
}

bool TBrushEngine::PrepareModeDab(int mode, TBitmap32* dst, int x, int y, const TDabRect& cloneRect, TColor32 color) {
  TBitmap32& dab = *ctx_.Dab;
  TBitmap32& work = *ctx_.Work;
  switch (mode) {
    case bmScatter:
      return Scatter(dst, x, y);
    case bmSplatter:
      Splatter(color);
      return true;
    case bmPutty:
      return Smear(x, y);
    case bmBulge:
      return Bulge(x, y);
    case bmNoise:
      if (!CopyIn(dab, x, y)) return false;
      dab.AddNoise(0xFF808080u, true);
      return true;
    case bmOilEffect:
      if (!CopyIn(dab, x, y)) return false;
      dab.MorphologyPass(2);
      return true;
    case bmGray:
    case bmTintGray: {
      if (mode == bmTintGray) {
        work.SetSizeFrom(dab);
        work.Clear(0x00FFFFFFu);
      }
      if (!CopyInWork(x, y)) return false;
      for (int j = 0; j < dab.Height(); ++j)
        for (int i = 0; i < dab.Width(); ++i) dab.SetPixel(i, j, GrayKeepingAlpha(work.Pixel(i, j)));
      if (mode == bmGray) return true;
      dab.Tint(color);
      // Tinting gives every pixel colour: the tip's dark parts and transparent source stay out.
      for (int j = 0; j < dab.Height(); ++j)
        for (int i = 0; i < dab.Width(); ++i)
          if (!TipHasColor(ctx_.Tip->PixelS(i, j)) || AlphaOf(work.Pixel(i, j)) == 0)
            dab.SetPixel(i, j, dab.Pixel(i, j) & 0x00FFFFFFu);
      return true;
    }
    case bmEmboss:
      if (!CopyInWork(x, y)) return false;
      dab.EmbossGray(work, false);
      return true;
    case bmSmudge:
    case bmSharpen:
      RaiseTinyBrush(true);
      if (!CopyInWork(x, y)) return false;
      if (mode == bmSmudge)
        dab.Blur(work, 1, 0, 1);
      else
        dab.Convolve(work, SharpenKernel(), 1, 0);
      return true;
    case bmDarken:
    case bmLighten:
      if (!CopyInWork(x, y)) return false;
      dab.AdjustBrightness(work, mode == bmLighten ? 10 : -10, true, true, true);
      return true;
    case bmClone:
      CloneDab(cloneRect);
      return true;
    case bmAlphaErase:
      // Only the destination's alpha changes; the dab itself is not drawn.
      return dst != nullptr;
    case bmTint:
      if (!CopyIn(dab, x, y)) return false;
      dab.Tint(color);
      return true;
    default:
      // The distortion modes are installed by their filters; until then nothing is drawn.
      return false;
  }
}

// Swaps random pairs of pixels under the tip; the dab only records the blended pair.
bool TBrushEngine::Scatter(TBitmap32* dst, int x, int y) {
  const bool raised = RaiseTinyBrush(false);
  TBitmap32& dab = *ctx_.Dab;
  const TBitmap32& from = dst ? *dst : image_;
  for (int j = 0; j < dab.Height(); ++j)
    for (int i = 0; i < dab.Width(); ++i) dab.SetPixel(i, j, from.PixelS(x + i, y + j));
  const int lw = s_.linewidth;
  const int alpha = std::clamp(ctx_.Alpha, 0, 255);
  auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < image_.Width() && py < image_.Height(); };
  auto insideDab = [&](int px, int py) { return px < dab.Width() && py < dab.Height(); };
  for (int n = lw / 2 + 1; n > 0; --n) {
    const int a = Rng().Next(lw), b = Rng().Next(lw), c = Rng().Next(lw), d = Rng().Next(lw);
    if (!inside(x + a, y + b) || !inside(x + c, y + d)) continue;
    if (!TipHasColor(ctx_.Tip->PixelS(a, b)) || !TipHasColor(ctx_.Tip->PixelS(c, d))) continue;
    if (insideDab(a, b) && insideDab(c, d)) {
      const TColor32 p = dab.Pixel(a, b), q = dab.Pixel(c, d);
      dab.SetPixel(a, b, CombineColors(q, p, alpha));
      dab.SetPixel(c, d, CombineColors(p, q, alpha));
    }
    const TColor32 p = image_.Pixel(x + a, y + b);
    image_.SetPixel(x + a, y + b, image_.Pixel(x + c, y + d));
    image_.SetPixel(x + c, y + d, p);
  }
  if (raised) LowerTinyBrush();
  return true;
}

// A speckled dab: the colour through the tip, then most of its pixels knocked out at random.
void TBrushEngine::Splatter(TColor32 color) {
  RaiseTinyBrush(false);
  TBitmap32& dab = *ctx_.Dab;
  dab.Clear(color);
  MaskDab(*ctx_.Tip);
  const int lw = s_.linewidth;
  for (int n = lw * lw * 4 + 1; n > 0; --n) {
    const int a = Rng().Next(lw), b = Rng().Next(lw);
    if (a < dab.Width() && b < dab.Height()) dab.SetPixel(a, b, 0);
  }
}

// Putty: the area under the dab shrunk into itself ring by ring, then (unless the source is
// kept) written back into the source so the next dab drags the smear along.
bool TBrushEngine::Smear(int x, int y) {
  ctx_.Alpha = 50;
  TBitmap32& dab = *ctx_.Dab;
  const int w = dab.Width(), h = dab.Height();
  const TRect area{x, y, x + w, y + h};
  for (int i = 0; i <= w / 4; ++i)
    if (!ctx_.Source->CopyRectTo(dab, TRect{i, i, w - i, h - i}, true, area)) return false;
  if (!image_.KeepSource && !ctx_.Source->Empty()) {
    TBitmap32 smeared(dab);
    smeared.CopyRectTo(*ctx_.Source, area, true, dab.BoundsRect());
  }
  return true;
}

// Bulge: a smaller area of the source stretched over the whole dab.
bool TBrushEngine::Bulge(int x, int y) {
  TBitmap32& dab = *ctx_.Dab;
  const int w = dab.Width(), h = dab.Height();
  const int bx = int(Round(0.1 * w)), by = int(Round(0.1 * h));
  return ctx_.Source->CopyRectTo(dab, dab.BoundsRect(), true, TRect{x + bx, y + by, x + w - 2 * bx, y + h - 2 * by});
}

// Clone: the tip is switched off wherever the source is black or missing, so a stamp of a
// clip-art picture copies only its figure; the caller puts the whole tip back after the mask.
void TBrushEngine::CloneDab(const TDabRect& cloneRect) {
  TBitmap32& dab = *ctx_.Dab;
  TBitmap32& tip = *ctx_.Tip;
  const TBitmap32& src = *ctx_.Source;
  const int w = dab.Width(), h = dab.Height();
  const int sx = cloneRect.Left - w / 2 + 2, sy = cloneRect.Top - w / 2 + 2;
  // The grey copy of the whole source the tip is tested against is black exactly where the
  // source pixel has intensity 0, so each pixel is tested where it is needed instead.
  auto blackOrOutside = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= src.Width() || py >= src.Height()) return true;
    return TipIntensity(src.Pixel(px, py)) == 0;
  };
  dab = tip;
  for (int f = 0; f < std::min(h, tip.Height()); ++f)
    for (int e = 0; e < std::min(w, tip.Width()); ++e)
      if (blackOrOutside(e + sx, f + sy)) tip.SetPixel(e, f, 0xFF000000u);
  for (int f = 0; f < h; ++f)
    for (int e = 0; e < w; ++e)
      if (!blackOrOutside(e + sx, f + sy)) dab.SetPixel(e, f, src.Pixel(e + sx, f + sy));
}

void TBrushEngine::AlphaErase(TBitmap32* dst, int x, int y) {
  if (!dst) return;
  const TBitmap32& tip = *ctx_.Tip;
  for (int f = 0; f < std::min(ctx_.Dab->Height(), tip.Height()); ++f)
    for (int e = 0; e < std::min(ctx_.Dab->Width(), tip.Width()); ++e) {
      const int blue = BlueOf(tip.Pixel(e, f));
      const int px = x + e, py = y + f;
      if (blue == 0 || px < 0 || py < 0 || px >= dst->Width() || py >= dst->Height()) continue;
      const TColor32 c = dst->Pixel(px, py);
      const int a = std::min(TipIntensity(c), 255 - blue);
      dst->SetPixel(px, py, (c & 0x00FFFFFFu) | (TColor32(a) << 24));
    }
  dst->NotifyChange();
}

void TBrushEngine::StampDab(TBitmap32* dst, int x, int y) {
  if (!image_.StampContext && image_.OnStampEvent) image_.OnStampEvent(image_, image_.StampContext);
  TDrawContext* stampContext = image_.StampContext;
  if (!stampContext || !stampContext->Stamp || stampContext->Stamp->Empty()) return;
  TBitmap32& stamp = *stampContext->Stamp;
  TBitmap32& target = dst ? *dst : image_;
  const int alpha = std::clamp(stampContext->Alpha, 0, 255);
  x -= stamp.Width() / 2;
  y -= stamp.Height() / 2;
  stamp.DrawMode = dmBlend;
  stamp.MasterAlpha = uint32_t(alpha);
  if (s_.RandomRotate) {
    // The turned stamp is laid over the picture under it, so the corners it leaves keep it.
    TBitmap32 turned(stamp.Width(), stamp.Height());
    turned.Clear(0);
    target.CopyRectTo(turned, turned.BoundsRect(), false, TRect{x, y, x + stamp.Width(), y + stamp.Height()});
    image_.DrawnBounds.Right = image_.DrawnBounds.Bottom = 0;
    stamp.MasterAlpha = 255;
    RotateTipInto(turned, stamp, int(Rng().Next(360)));
    turned.DrawMode = dmBlend;
    turned.MasterAlpha = uint32_t(alpha);
    turned.DrawToAt(target, x, y);
    return;
  }
  if (image_.ShadowDirection >= 1 && image_.ShadowDirection <= 8) {
    TBitmap32 silhouette(stamp.Width(), stamp.Height());
    const TColor32 shade =
        (image_.ShadowColor & 0x00FFFFFFu) | (TColor32(std::clamp(image_.ShadowAlpha, 0, 255)) << 24);
    for (int j = 0; j < stamp.Height(); ++j)
      for (int i = 0; i < stamp.Width(); ++i) silhouette.SetPixel(i, j, AlphaOf(stamp.Pixel(i, j)) ? shade : 0);
    silhouette.DrawMode = dmBlend;
    const TPoint step = ShadowStep(image_.ShadowDirection, image_.ShadowOffset);
    silhouette.DrawToAt(target, x + step.X, y + step.Y);
  }
  if (alpha != 0) {
    stamp.DrawToAt(target, x, y);
    return;
  }
  // A fully transparent stamp presses its shape into the picture instead.
  for (int j = 0; j < stamp.Height(); ++j)
    for (int i = 0; i < stamp.Width(); ++i) {
      const TColor32 s = stamp.Pixel(i, j);
      const int px = x + i, py = y + j;
      if (AlphaOf(s) == 0 || px < 0 || py < 0 || px >= target.Width() || py >= target.Height()) continue;
      target.SetPixel(px, py, Lighten(target.Pixel(px, py), TipIntensity(s) - 128));
    }
  target.NotifyChange();
}

bool TBrushEngine::HasDabTexture() const { return image_.TextureFill && image_.Texture && !image_.Texture->Empty(); }

bool TBrushEngine::TextureDab(int x, int y, bool embossSource) {
  TBitmap32& dab = *ctx_.Dab;
  const int w = dab.Width(), h = dab.Height();
  if (image_.Hollow) {
    // The picture under the dab shows through where the Source reaches.
    const TBitmap32& src = *ctx_.Source;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int px = x + i, py = y + j;
        if (px < 0 || py < 0 || px >= std::min(image_.Width(), src.Width()) ||
            py >= std::min(image_.Height(), src.Height()))
          continue;
        dab.SetPixel(i, j, image_.Pixel(px, py));
      }
  }
  // The image's texture is the one loaded from its texture file, so the dab shares it rather
  // than reading the file for every dab; a texture set without a file is copied afresh.
  if (!dab.Texture || image_.TextureFile.empty() || dab.TextureFile != image_.TextureFile) {
    dab.TextureFile = image_.TextureFile;
    dab.Texture = std::make_unique<TBitmap32>(*image_.Texture);
  }
  dab.TileTexture = image_.TileTexture;
  int fillMode = 255;
  if (embossSource) {
    // The inner texture only needs the area under the dab, which is what the fill reads.
    TBitmap32& texture = *dab.Texture;
    if (!texture.Texture) texture.Texture = std::make_unique<TBitmap32>();
    texture.Texture->SetSize(w, h);
    if (!ctx_.Source->CopyRectTo(*texture.Texture, TRect{0, 0, w, h}, false, TRect{x, y, x + w, y + h})) return false;
    fillMode = std::clamp(ctx_.Alpha, 0, 255);
  }
  dab.FillRegionWithTexture(x, y, fillMode, nullptr, s_.PenColor, dab.BoundsRect());
  return true;
}
