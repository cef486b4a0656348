/*
 * Paints by laying one small bitmap, the dab, on a surface: the dab gets its colours, then its
 * alpha from the tip, and is then blended into the image. ApplyBrushDab takes this path for the
 * many brush modes and StampBrush takes a shorter one; the two line functions call them for each
 * point of a walked line. The stages pass their results through the shared drawing context (Dab,
 * Tip, Work, Source, Alpha) and the surface's tool fields, so their order matters: a plain fill
 * leaves alpha 0, which DrawDab skips, and only the mask in between makes it visible.
 */
#include "paint/brush_dabs.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "paint/brush_tips.h"
#include "paint/distort_dab_modes.h"
#include "platform/numeric.h"

namespace {

std::map<int, DabModeHandler>& ModeHandlers() {
  // Filled from DistortDabModes on the first call, so the table is ready even when a mode is
  // registered during another file's static initialisation.
  static std::map<int, DabModeHandler> handlers = DistortDabModes();
  return handlers;
}

// The replace-colour fill run on the dab: the dab's colour as the target, the pen colour as
// both colours, the tool strength as the tolerance and the dab alpha as the opacity.
void ReplaceColorInDab(TBitmap32& dab, TColor32 from, TColor32 to, int alpha, int tolerance) {
  // ColorizeBrush takes the tolerance before the opacity, the reverse of the order in
  // ColorizeFunction.
  dab.ColorizeBrush(from, to, to, tolerance, alpha);
}

ColorizeFunction& Colorize() {
  static ColorizeFunction f = ReplaceColorInDab;
  return f;
}

// Modes whose dab is prepared by brush_dab_modes.cpp or a registered handler.
bool IsFilterMode(int mode) {
  // Modes 12, 13 and 18 stay out because ApplyBrushDab fills their dab itself by copying the
  // Source. A registered handler is looked up only for the modes accepted here.
  return (mode >= 3 && mode <= 10) || (mode >= 16 && mode <= 28 && mode != bmCopyOnly) || mode == bmClone ||
         mode == 80 || mode == bmStamp || mode == 220;
}

// Alpha 0 means the dab paints nothing until a mask gives it alpha. The fill treats the pixels as
// one unbroken run of width times height, and the 64-bit product keeps large sizes from
// overflowing.
void FillRgbAlpha0(TBitmap32& b, TColor32 color) {
  TColor32 c = color & 0x00FFFFFFu;
  std::fill(b.Bits(), b.Bits() + int64_t(b.Width()) * b.Height(), c);
}

}  // namespace

// A null handler unregisters the mode, so it draws nothing again instead of failing.
void RegisterDabMode(int mode, DabModeHandler handler) {
  if (handler)
    ModeHandlers()[mode] = std::move(handler);
  else
    ModeHandlers().erase(mode);
}
bool HasDabMode(int mode) { return ModeHandlers().count(mode) != 0; }
DabModeHandler RegisteredDabMode(int mode) {
  auto it = ModeHandlers().find(mode);
  return it == ModeHandlers().end() ? DabModeHandler() : it->second;
}
void SetColorizeBrush(ColorizeFunction f) { Colorize() = f ? std::move(f) : ReplaceColorInDab; }

// The alpha of src is not read, so callers fold it into a. The rounding term takes the sign of the
// difference because integer division truncates toward zero: at a = 128, going from 100 to 200 and
// from 200 to 100 both give 150. Alpha closes part of the gap to 255: 100 becomes 178 at a = 128.
TColor32 BlendOver(TColor32 src, TColor32 dst, int a) {
  if (a <= 0) return dst;
  if (a >= 255) return src | 0xFF000000u;
  auto mix = [a](int s, int d) { return d + ((s - d) * a + (s > d ? 127 : -127)) / 255; };
  int alpha = AlphaOf(dst) + ((255 - AlphaOf(dst)) * a + 127) / 255;
  return MakeColor32(uint8_t(mix(RedOf(src), RedOf(dst))), uint8_t(mix(GreenOf(src), GreenOf(dst))),
                     uint8_t(mix(BlueOf(src), BlueOf(dst))), uint8_t(alpha));
}

TColor32 CombineColors(TColor32 a, TColor32 b, int w) {
  w = std::clamp(w, 0, 255);
  auto mix = [w](int x, int y) { return (x * w + y * (255 - w) + 127) / 255; };
  return MakeColor32(uint8_t(mix(RedOf(a), RedOf(b))), uint8_t(mix(GreenOf(a), GreenOf(b))),
                     uint8_t(mix(BlueOf(a), BlueOf(b))), AlphaOf(a));
}

namespace {

// The surface's drawing context, made (with all its pictures) when missing.
TDrawContext& ContextOf(TBitmap32& image) {
  // The engine keeps a reference to this context, so the context must outlive the engine. Filling
  // each empty slot here lets the other methods dereference the pictures without a test.
  if (!image.Context) image.Context = TDrawContext::Create();
  TDrawContext& c = *image.Context;
  for (std::unique_ptr<TBitmap32>* b : {&c.Tip, &c.Stamp, &c.Work, &c.Source, &c.Dab})
    if (!*b) *b = std::make_unique<TBitmap32>();
  return c;
}

}  // namespace

// s_ refers to the surface's own fields, so what a dab changes, such as FadePressure, is still
// there for the next dab and the next engine on that surface.
TBrushEngine::TBrushEngine(TBitmap32& image) : image_(image), ctx_(ContextOf(image)), s_(image) {}

bool TBrushEngine::CopyIn(TBitmap32& target, int x, int y) {
  const TBitmap32& src = *ctx_.Source;
  int w = target.Width(), h = target.Height();
  // After this test a partial overlap is accepted, and target pixels with no source pixel keep
  // their old value. With x = -2 and a width of 5, columns 0 and 1 stay as they were and columns 2
  // to 4 take source columns 0 to 2.
  if (src.Empty() || w == 0 || x >= src.Width() || y >= src.Height() || x + w <= 0 || y + h <= 0) return false;
  for (int j = 0; j < h; ++j) {
    int sy = y + j;
    if (sy < 0 || sy >= src.Height()) continue;
    for (int i = 0; i < w; ++i) {
      int sx = x + i;
      if (sx >= 0 && sx < src.Width()) target.SetPixel(i, j, src.Pixel(sx, sy));
    }
  }
  return true;
}

void TBrushEngine::MaskDab(const TBitmap32& mask) { TipIntensityToAlpha(*ctx_.Dab, mask); }

// Overwrites Work, so it may run only after a mode has finished reading its source copy there. The
// angle is drawn anew on each call.
void TBrushEngine::PrepareRotatedMask(TBitmap32& into) {
  into.SetSize(ctx_.Tip->Width(), ctx_.Tip->Height());
  into.Clear(0xFF000000u);
  RotateTipInto(into, *ctx_.Tip, Rng().Next(360));
}

void TBrushEngine::EraseWrite(int x, int y, uint8_t alpha) {
  image_.SetPixelS(x, y, (s_.EdgeColor & 0x00FFFFFFu) | (TColor32(alpha) << 24));
}

// Writes straight into the image rows and sends no notification; ApplyBrushDab and StampBrush
// notify the painted image afterwards.
void TBrushEngine::DrawDab(int x, int y, bool makeOpaque) {
  const TBitmap32& dab = *ctx_.Dab;
  const int master = std::clamp(ctx_.Alpha, 0, 255);
  for (int j = 0; j < dab.Height(); ++j) {
    int iy = y + j;
    if (iy < 0 || iy >= image_.Height()) continue;
    const TColor32* d = dab.ScanLine(j);
    TColor32* row = image_.ScanLine(iy);
    for (int i = 0; i < dab.Width(); ++i) {
      int ix = x + i;
      if (ix < 0 || ix >= image_.Width()) continue;
      // The dab's own alpha is scaled by the context's: 128 under a master of 100 gives 50.
      int a = (AlphaOf(d[i]) * master + 127) / 255;
      if (a == 0) continue;
      TColor32 out = BlendOver(d[i], row[ix], a);
      row[ix] = makeOpaque ? (out | 0xFF000000u) : out;
    }
  }
}

void TBrushEngine::ColorEraseFinish(int x, int y, bool erasing) {
  const TBitmap32& dab = *ctx_.Dab;
  const TBitmap32& tip = *ctx_.Tip;
  for (int j = 0; j < dab.Height(); ++j) {
    for (int i = 0; i < dab.Width(); ++i) {
      int px = x + i, py = y + j;
      if (px < 0 || py < 0 || px >= image_.Width() || py >= image_.Height()) continue;
      TColor32 t = tip.PixelS(i, j);
      if (erasing) {
        // A tip pixel counts as set if any of its 32 bits is, so opaque black is cleared as well.
        if (t != 0) EraseWrite(px, py, 0);
      } else if (ctx_.Alpha != 0) {
        // Paint is kept off transparent picture areas: without alpha the dab pixel is skipped when
        // DrawDab runs.
        if (AlphaOf(image_.Pixel(px, py)) == 0) ctx_.Dab->SetPixel(i, j, dab.Pixel(i, j) & 0x00FFFFFFu);
      } else if (t != 0) {
        TColor32 d = dab.Pixel(i, j);
        image_.SetPixel(px, py, AlphaOf(d) ? d : (s_.EdgeColor & 0x00FFFFFFu));
      }
    }
  }
}

// The dab is blended into the engine's image; dst is only handed on to handlers, mode preparation,
// the stamp and the alpha eraser. An early return skips the remaining stages.
void TBrushEngine::ApplyBrushDab(TBitmap32* dst, int x, int y, TDabRect& cloneRect, TColor32 color) {
  // Fade is used up before any early return, so a dab that falls off the image still counts toward
  // it.
  if (s_.Fade) {
    s_.FadePressure -= s_.FadeStep;
    ctx_.Alpha = int(Round(s_.FadePressure));
  }
  const int mode = ctx_.Mode;
  // Handled before centring and the empty-dab test because StampDab centres by the stamp's own
  // size and does not use the dab. The handler's result is ignored, as the dab ends here either
  // way.
  if (mode == bmStamp) {
    auto it = ModeHandlers().find(mode);
    if (it != ModeHandlers().end())
      it->second(*this, dst, x, y, color);
    else
      StampDab(dst, x, y);
    return;
  }
  if (s_.linewidth > 1) {
    // A dab 5 wide at x = 10 starts at 8 and covers 8 to 12.
    x -= ctx_.Dab->Width() / 2;
    y -= ctx_.Dab->Height() / 2;
  }
  if (ctx_.Dab->Width() == 0 || ctx_.Dab->Height() == 0) return;

  if (mode == bmOil) {
    const int w = ctx_.Dab->Width(), h = ctx_.Dab->Height();
    // BlendLimit is the weight of the colour picked under the dab's centre: Alpha 255 gives 45,
    // mostly the brush colour, Alpha 100 gives 200, and below 50 it becomes 255, the picked colour
    // alone.
    s_.BlendLimit = 300 - ctx_.Alpha;
    if (s_.BlendLimit > 250) s_.BlendLimit = 255;
    TColor32 picked = ctx_.Source->PixelS(x + w / 2, y + h / 2) | 0xFF000000u;
    color = CombineColors(picked, color, s_.BlendLimit);
  }
  // A painting dab wholly off the image changes nothing: lines dragged far past the edges
  // stay quick.
  const bool offImage =
      x >= image_.Width() || y >= image_.Height() || x + ctx_.Dab->Width() <= 0 || y + ctx_.Dab->Height() <= 0;
  if ((mode == bmPlain || mode == bmOil) && offImage) return;

  // Splatter, smudge and sharpen widen a one-pixel brush to two pixels for the dab; the
  // pixel brush comes back however the dab ends.
  struct TinyBrushRestore {
    TBrushEngine& engine;
    int lineWidth;
    ~TinyBrushRestore() {
      // Scatter lowers its brush itself, which leaves linewidth at 1, so the guard then does
      // nothing.
      if (lineWidth < 2 && engine.s_.linewidth >= 2) engine.LowerTinyBrush();
    }
  } restore{*this, s_.linewidth};

  // The clone step trims the tip to the source's figure for this dab only.
  TBitmap32 wholeTip;
  if (mode == bmClone) wholeTip = *ctx_.Tip;

  bool erasing = false;
  // Modes 0 to 4 start from a flat colour, except water colour, which computes each pixel further
  // down.
  if (mode <= bmSplatter) {
    if (s_.SampleSource) {
      if (mode == bmPlain && !CopyIn(*ctx_.Dab, x, y)) return;
    } else if (mode != bmWaterColor) {
      // A gradient fill style paints figures, not dabs: the dab takes the colour it is given,
      // or it would lay whatever the last one left in it.
      FillRgbAlpha0(*ctx_.Dab, color);
    }
  }
  if (mode == bmColorErase) {
    if (!CopyIn(*ctx_.Dab, x, y)) return;
    // When erasing, the replacement gets alpha 0, so with the default function matching pixels
    // turn transparent in the dab. If Alpha is above 1, ColorEraseFinish first clears the image
    // under the tip and DrawDab then lays the dab back, leaving the matched pixels clear.
    erasing = ctx_.Alpha < 2 || s_.EraseToTransparent;
    Colorize()(*ctx_.Dab, color, s_.PenColor, erasing ? 0 : ctx_.Alpha, s_.ToolStrength);
  } else if (mode == bmChannelErase || mode == bmCopyOnly) {
    if (!CopyIn(*ctx_.Dab, x, y)) return;
  } else if (IsFilterMode(mode)) {
    // An installed handler takes precedence over the built-in preparation. False from either ends
    // the dab before masking, drawing and notification.
    auto it = ModeHandlers().find(mode);
    if (it != ModeHandlers().end()) {
      if (!it->second(*this, dst, x, y, color)) return;
    } else if (!PrepareModeDab(mode, dst, x, y, cloneRect, color)) {
      return;
    }
    // Scatter has already swapped the pixels in the image itself, so there is nothing left to mask
    // or draw.
    if (mode == bmScatter) {
      image_.NotifyChange();
      return;
    }
  }
  // Smudge and sharpen may have resized the dab.
  TBitmap32& dab = *ctx_.Dab;
  const int w = dab.Width(), h = dab.Height();

  if (mode == bmWaterColor) {
    const TBitmap32& src = *ctx_.Source;
    for (int f = 0; f < h; ++f) {
      for (int e = 0; e < w; ++e) {
        TColor32 c = s_.OnlyWater ? src.PixelS(x + e, y + f) : color;
        // The sum starts with the paint colour and adds 25 neighbours, hence the division by 26:
        // red 255 over black gives 9. Neighbours are clamped to the Source's edges, and results go
        // to the dab, so pixels already computed don't affect later ones.
        int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
        for (int dy = -2; dy <= 2; ++dy) {
          for (int dx = -2; dx <= 2; ++dx) {
            TColor32 p = src.Empty() ? c
                                     : src.Pixel(std::clamp(x + e + dx, 0, src.Width() - 1),
                                                 std::clamp(y + f + dy, 0, src.Height() - 1));
            r += RedOf(p);
            g += GreenOf(p);
            b += BlueOf(p);
          }
        }
        dab.SetPixel(e, f, MakeColor32(uint8_t(r / 26), uint8_t(g / 26), uint8_t(b / 26), 255));
      }
    }
    // Later dabs pick up the wet paint.
    if (!ctx_.Source->Empty()) {
      // Runs before the mask, while every dab pixel has alpha 255, so the whole rectangle goes
      // into the Source at the strength of Alpha.
      TBrushEngine onSource(*ctx_.Source, *this);
      onSource.DrawDab(x, y, false);
    }
  }

  // The texture goes on before the mask so that the tip still cuts the dab's shape.
  if (mode < bmClone && mode != bmWaterColor && mode != bmOil && mode != bmSplatter && !s_.SampleSource &&
      HasDabTexture())
    TextureDab(x, y, false);

  // Mask by the tip.
  if (s_.RandomRotate && mode != bmScatter && mode != bmSplatter) {
    PrepareRotatedMask(*ctx_.Work);
    MaskDab(*ctx_.Work);
  } else if (mode == bmAlphaErase) {
    AlphaErase(dst, x, y);
  } else if (mode != bmScatter && mode != bmSplatter && mode != bmColorErase) {
    MaskDab(*ctx_.Tip);
  }
  // Put back only after the mask has read the trimmed tip; the erase and alpha steps below then
  // see the whole tip.
  if (mode == bmClone) *ctx_.Tip = std::move(wholeTip);

  if (mode == bmColorErase) {
    if (!erasing && ctx_.Alpha > 0) MaskDab(*ctx_.Tip);
    ColorEraseFinish(x, y, erasing);
  }

  if (mode == bmAlphaErase) {
    // Only the destination's alpha is touched.
  } else if (ctx_.Alpha <= 1 && mode != bmColorErase) {
    if (s_.linewidth > 1) {
      const TBitmap32& tip = *ctx_.Tip;
      uint8_t a = ctx_.Alpha != 0 ? 1 : 0;
      for (int j = 0; j < std::min(h, tip.Height()); ++j)
        for (int i = 0; i < std::min(w, tip.Width()); ++i) {
          TColor32 t = tip.Pixel(i, j);
          // Tip pixels inside the brush hold colour with alpha 0: 0x00FFFFFF is written, while
          // 0xFF000000 and 0 are passed over.
          if (t != 0 && AlphaOf(t) == 0) EraseWrite(x + i, y + j, a);
        }
    } else {
      EraseWrite(x, y, 0);
    }
    image_.NotifyChange();
  } else if (!(mode == bmColorErase && ctx_.Alpha <= 1)) {
    DrawDab(x, y, false);
  }

  // Has to follow drawing, because BlendOver raises the image's alpha and this sets it to exactly
  // Alpha, keeping the colour.
  if (s_.AlphaImage && mode != bmColorErase && mode != bmSplatter) {
    const TBitmap32& tip = *ctx_.Tip;
    for (int j = 0; j < tip.Height(); ++j)
      for (int i = 0; i < tip.Width(); ++i)
        if (RedOf(tip.Pixel(i, j)) > 0) {
          int px = x + i, py = y + j;
          if (px >= 0 && py >= 0 && px < image_.Width() && py < image_.Height())
            image_.SetPixel(px, py, (image_.Pixel(px, py) & 0x00FFFFFFu) | (TColor32(ctx_.Alpha & 255) << 24));
        }
  }
  image_.NotifyChange();
}

// The shorter dab: no mode preparation or handler runs, and normal drawing leaves the touched
// pixels opaque.
void TBrushEngine::StampBrush(int x, int y, TColor32 color) {
  if (s_.Fade) {
    // Fades in proportion to what is left: a step of 1 takes 200 to 100, then 50. Alpha stops
    // following at 2, so fading alone never brings it down to the erase branch.
    s_.FadePressure -= s_.FadePressure / 2 * s_.FadeStep;
    if (s_.FadePressure > 2) ctx_.Alpha = int(Round(s_.FadePressure));
  }
  TBitmap32& dab = *ctx_.Dab;
  if (s_.linewidth > 1) {
    x -= dab.Width() / 2;
    y -= dab.Height() / 2;
  }
  const int w = dab.Width(), h = dab.Height();
  if (w == 0 || h == 0) return;
  const int mode = ctx_.Mode;
  if (s_.SampleSource) {
    if (mode == bmPlain && !CopyIn(dab, x, y)) return;
  } else if (!(s_.GradientFill && image_.Texture) && mode != bmWaterColor) {
    // Only a gradient picture to draw replaces the colour; without one the dab would keep
    // what the last dab left in it.
    FillRgbAlpha0(dab, color);
  }
  bool masked = false;  // a hollow texture dab carries its own shape
  if (HasDabTexture() && mode < bmClone) {
    if (!TextureDab(x, y, true)) return;
    if (image_.Hollow) {
      // Pixels outside the tip get alpha 0, so DrawDab skips them, and the others keep the alpha
      // they have.
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          if (!TipHasColor(ctx_.Tip->PixelS(i, j))) dab.SetPixel(i, j, 0x00FF0000u);
      masked = true;
    }
  } else if (s_.GradientFill && image_.Texture) {
    image_.Texture->DrawToAt(dab, 0, 0);
  }
  // Remembers which mask shaped the dab, so the erase and alpha branches follow the turned tip
  // when there is one.
  const TBitmap32* mask = ctx_.Tip.get();
  if (s_.RandomRotate) {
    PrepareRotatedMask(*ctx_.Work);
    mask = ctx_.Work.get();
    MaskDab(*ctx_.Work);
  } else if (mode != bmScatter && mode != bmSplatter && !masked) {
    MaskDab(*ctx_.Tip);
  }

  if (ctx_.Alpha <= 1) {
    if (s_.linewidth > 1) {
      uint8_t a = ctx_.Alpha != 0 ? 1 : 0;
      for (int j = 0; j < std::min(h, mask->Height()); ++j)
        for (int i = 0; i < std::min(w, mask->Width()); ++i) {
          TColor32 t = mask->Pixel(i, j);
          if (t != 0 && AlphaOf(t) == 0) EraseWrite(x + i, y + j, a);
        }
    } else {
      EraseWrite(x, y, ctx_.Alpha == 1 ? 1 : 0);
    }
  } else if (s_.AlphaImage) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        int px = x + i, py = y + j;
        if (px < 0 || py < 0 || px >= image_.Width() || py >= image_.Height()) continue;
        TColor32 d = dab.Pixel(i, j);
        // Colour is mixed by the dab's alpha alone, while Alpha becomes the pixel's alpha: a dab
        // pixel of alpha 255 with Alpha 100 leaves its colour at alpha 100.
        TColor32 out = CombineColors(d, image_.Pixel(px, py), AlphaOf(d));
        out = (out & 0x00FFFFFFu) | (image_.Pixel(px, py) & 0xFF000000u);
        if (RedOf(mask->PixelS(i, j)) > 0) out = (out & 0x00FFFFFFu) | (TColor32(ctx_.Alpha & 255) << 24);
        image_.SetPixel(px, py, out);
      }
  } else {
    DrawDab(x, y, true);
  }
  image_.NotifyChange();
}

namespace {

// Bresenham's walk along the longer axis, both ends included; step(x, y, dx, dy) gets the
// point and the move made to reach it.
template <typename Step>
void WalkLine(int x1, int y1, int x2, int y2, Step step) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  bool sameDirection = (sx == sy);
  bool xMajor = dx >= dy;
  int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int d = 2 * minor - major;
  int x = x1, y = y1;
  step(x, y, 0, 0);
  for (int k = 0; k < major; ++k) {
    int mx = 0, my = 0;
    // Ties depend on direction: from (0,0) to (4,2) the first move is diagonal, to (1,1), but
    // toward (4,-2) it is straight, to (1,0). A line of no length still gets its one step.
    bool grow = sameDirection ? d < 0 : d <= 0;
    if (grow) {
      d += 2 * minor;
    } else {
      d += 2 * (minor - major);
      if (xMajor)
        my = sy;
      else
        mx = sx;
    }
    if (xMajor)
      mx = sx;
    else
      my = sy;
    x += mx;
    y += my;
    step(x, y, mx, my);
  }
}

void MoveCloneRect(TDabRect& r, int mx, int my) {
  r.Left += mx;
  r.Right += mx;
  r.Top += my;
  r.Bottom += my;
}

}  // namespace

// Both ends get a dab, so joined segments lay their shared point twice, and fading advances at
// every point.
void TBrushEngine::StampBrushLine(int x1, int y1, int x2, int y2, TColor32 color) {
  WalkLine(x1, y1, x2, y2, [&](int x, int y, int, int) { StampBrush(x, y, color); });
  image_.NotifyChange();
}

void TBrushEngine::BrushStrokeLine(TBitmap32* dst, int x1, int y1, int x2, int y2, TDabRect& cloneRect,
                                   TColor32 color) {
  // Tested once, before any move: a marker must stay at -1, since shifting it would turn it into a
  // real position.
  bool track = !cloneRect.IsMarker();
  int lastMx = 0, lastMy = 0;
  try {
    WalkLine(x1, y1, x2, y2, [&](int x, int y, int mx, int my) {
      // Straight moves keep the quadrant of the last diagonal one.
      if (mx != 0 && my != 0) image_.StrokeQuadrant = StrokeQuadrantOf(mx, my);
      // Moved before the dab, which reads it. The rectangle is the caller's, so the next segment
      // goes on from where this one ends.
      if (track) MoveCloneRect(cloneRect, mx, my);
      lastMx = mx;
      lastMy = my;
      ApplyBrushDab(dst, x, y, cloneRect, color);
    });
  } catch (...) {
    // The failed dab's step is taken back so the clone source stays on the last dab laid.
    if (track) MoveCloneRect(cloneRect, -lastMx, -lastMy);
    image_.NotifyChange();
    throw;
  }
  image_.NotifyChange();
}
