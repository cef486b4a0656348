#include "editor/tools/floating_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "editor/tools/band_tool.h"
#include "editor/tools/selection_commands.h"
#include "paint/bitmap_layer.h"
#include "paint/brush_tips.h"
#include "paint/colors.h"
#include "paint/flood_fill.h"
#include "paint/form_bitmap.h"
#include "paint/rubberband_layer.h"
#include "platform/numeric.h"

TBitmapLayer& NewFloatLayer(TToolView& view, TToolState& state, const TFloatRect& at, int width, int height) {
  FreeFloatLayer(view, state);
  auto& layer = view.ObjectLayers().Add<TBitmapLayer>();
  layer.Kind = 0;
  layer.Zoom = float(std::max(1, view.ViewMagnification()));
  layer.SetScaled(true);
  layer.Bitmap->SetSize(std::max(0, width), std::max(0, height));
  layer.Bitmap->OnChange = nullptr;
  layer.SetLocation(at);
  layer.SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
  view.HookLayer(layer);
  state.FloatLayer = &layer;
  return layer;
}

void FreeFloatLayer(TToolView& view, TToolState& state) {
  if (!state.FloatLayer) return;
  view.ObjectLayers().Delete(state.FloatLayer);
  state.FloatLayer = nullptr;
}

TRect TruncatedLocation(const TBitmapLayer& layer) {
  const TFloatRect l = layer.Location();
  return {int(Trunc(l.Left)), int(Trunc(l.Top)), int(Trunc(l.Right)), int(Trunc(l.Bottom))};
}

TRect RoundedLocation(const TBitmapLayer& layer) {
  const TFloatRect l = layer.Location();
  return {int(Round(l.Left)), int(Round(l.Top)), int(Round(l.Right)), int(Round(l.Bottom))};
}

// Clear layer pixels take the canvas pixel under them, so the blend after leaves an opaque
// canvas there as it was. Where the canvas is clear the layer's pixel is kept with its alpha
// (onClear), for the blend takes what lies under as opaque and would make it so.
void AlphaPrePass(TBitmap32& picture, TBitmap32& canvas, const TRect& R, int intensity,
                  std::vector<std::pair<TPoint, TColor32>>& onClear) {
  const bool unstretched = R.Width() == picture.Width() && R.Height() == picture.Height();
  for (int j = 0; j < picture.Height(); ++j) {
    const int cy = R.Top + j;
    if (cy < 0 || cy >= canvas.Height()) continue;
    for (int i = 0; i < picture.Width(); ++i) {
      const int cx = R.Left + i;
      if (cx < 0 || cx >= canvas.Width()) continue;
      const TColor32 p = picture.Pixel(i, j);
      const int a = AlphaOf(p);
      if (a == 0)
        picture.SetPixel(i, j, canvas.Pixel(cx, cy));
      else {
        const TColor32 placed = (p & 0x00FFFFFFu) | (TColor32(Trunc(a * intensity / 255.0)) << 24);
        if (unstretched && AlphaOf(canvas.Pixel(cx, cy)) == 0) onClear.push_back({{cx, cy}, placed});
        canvas.SetPixel(cx, cy, placed);
      }
    }
  }
}

void KeepInvertingPixels(const TBitmap32& picture, TBitmap32& canvas, const TRect& R, int intensity) {
  const int rw = R.Width(), rh = R.Height();
  if (intensity <= 0 || picture.Empty() || canvas.Empty() || rw <= 0 || rh <= 0) return;
  const int x0 = std::max(0, R.Left), y0 = std::max(0, R.Top);
  const int x1 = std::min(canvas.Width(), R.Right), y1 = std::min(canvas.Height(), R.Bottom);
  for (int cy = y0; cy < y1; ++cy) {
    const int sy = int(int64_t(cy - R.Top) * picture.Height() / rh);
    for (int cx = x0; cx < x1; ++cx) {
      const int sx = int(int64_t(cx - R.Left) * picture.Width() / rw);
      const TColor32 p = picture.Pixel(sx, sy);
      if (AlphaOf(p) == 1) canvas.SetPixel(cx, cy, p);
    }
  }
}

void AlphaPrePass(TBitmap32& picture, TBitmap32& canvas, const TRect& R, int intensity) {
  std::vector<std::pair<TPoint, TColor32>> onClear;
  AlphaPrePass(picture, canvas, R, intensity, onClear);
}

void KeepPlacedAlpha(const TBitmap32& picture, TBitmap32& canvas, const TRect& R, int opacity, bool scaleFirst) {
  const int rw = R.Width(), rh = R.Height();
  if (picture.Empty() || canvas.Empty() || rw <= 0 || rh <= 0) return;
  const double k = opacity / 255.0;
  const int x0 = std::max(0, R.Left), y0 = std::max(0, R.Top);
  const int x1 = std::min(canvas.Width(), R.Right), y1 = std::min(canvas.Height(), R.Bottom);
  for (int cy = y0; cy < y1; ++cy) {
    const int sy = int(int64_t(cy - R.Top) * picture.Height() / rh);
    for (int cx = x0; cx < x1; ++cx) {
      const int sx = int(int64_t(cx - R.Left) * picture.Width() / rw);
      const int a = AlphaOf(picture.Pixel(sx, sy));
      if (a == 0) continue;
      const auto alpha = TColor32(scaleFirst ? Trunc(a * k) : Trunc(a * opacity / 255.0));
      canvas.SetPixel(cx, cy, (canvas.Pixel(cx, cy) & 0x00FFFFFFu) | (alpha << 24));
    }
  }
}

void MergeLayerPicture(TBitmap32& picture, TBitmap32& canvas, const TRect& R, const TMergeSettings& s,
                       TMergeForm form) {
  if (picture.Empty() || canvas.Empty()) return;
  const int A = std::clamp(s.Intensity, 0, 255);
  const bool prePass = s.ChannelTabs && (form != TMergeForm::mTool || !s.AlphaTab);
  std::vector<std::pair<TPoint, TColor32>> onClear;
  if (prePass) AlphaPrePass(picture, canvas, R, A, onClear);
  // Only a placed picture keeps its alpha over clear pixels. A drawing tool's stroke and the
  // text left behind by the next click blend as they always have: letters on a clear image
  // come out opaque whatever the intensity.
  if (form != TMergeForm::mFlatten) onClear.clear();
  picture.SetDrawMode(dmBlend);
  picture.SetMasterAlpha(uint32_t(A));
  const TRect whole = picture.BoundsRect();
  if (form == TMergeForm::mTool && s.ChannelTabs && s.AlphaTab) {
    // Only the canvas's alpha takes the layer: drawn into the alpha shown as grey.
    TBitmap32 grey(canvas);
    grey.OnChange = nullptr;
    for (int y = 0; y < grey.Height(); ++y)
      for (int x = 0; x < grey.Width(); ++x) {
        const uint8_t a = AlphaOf(grey.Pixel(x, y));
        grey.SetPixel(x, y, MakeColor32(a, a, a));
      }
    picture.StretchDrawTo(grey, R, whole);
    TipIntensityToAlpha(canvas, grey);
  } else if (form == TMergeForm::mTool) {
    const int direction = picture.ShadowDirection, offset = picture.ShadowOffset;
    picture.ShadowDirection = canvas.ShadowDirection;
    picture.ShadowOffset = canvas.ShadowOffset;
    picture.StretchDrawTo(canvas, R, whole);
    picture.ShadowDirection = direction;
    picture.ShadowOffset = offset;
  } else {
    const int direction = picture.ShadowDirection;
    picture.ShadowDirection = 0;
    picture.StretchDrawTo(canvas, R, whole);
    picture.ShadowDirection = direction;
  }
  for (const auto& [at, placed] : onClear) canvas.SetPixel(at.X, at.Y, placed);
  // Below 32 bits no blend makes an inverting pixel: a flattened picture's go in as they are.
  if (form == TMergeForm::mFlatten && !s.ChannelTabs) KeepInvertingPixels(picture, canvas, R, A);
  canvas.NotifyChange();
}

namespace {
// A picture lifted from the image (it keeps the selection's shape) holds the image's own
// pixels, and goes back as Extract/Place puts it: its alpha 1 marks pixels that invert the
// screen, and on a 32-bit image its pixels keep the alpha the pre-pass gives them. A text or a
// rendering merged the same way is blended as before (alpha 1 there is a faint edge).
void MergeFloatPicture(TBitmapLayer& layer, TBitmap32& canvas, const TMergeSettings& s, TMergeForm form) {
  const TRect R = TruncatedLocation(layer);
  const bool lifted = layer.SelectionKind != 0;
  const bool prePass = s.ChannelTabs && (form != TMergeForm::mTool || !s.AlphaTab);
  // The pre-pass changes the picture's clear pixels, so their alpha is read beforehand.
  TBitmap32 before;
  if (lifted && prePass) before.Assign(*layer.Bitmap);
  MergeLayerPicture(*layer.Bitmap, canvas, R, s, form);
  if (lifted && prePass)
    KeepPlacedAlpha(before, canvas, R, std::clamp(s.Intensity, 0, 255), false);
  else if (lifted && !s.ChannelTabs)
    KeepInvertingPixels(*layer.Bitmap, canvas, R, s.Intensity);
}
}  // namespace

bool CommitFloatLayer(TToolView& view, TToolState& state, Document& doc, const TMergeSettings& s) {
  TBitmapLayer* layer = state.FloatLayer;
  if (!layer) return false;
  // The layer goes whatever the merge does, so a failed draw cannot commit it twice.
  struct Free {
    TToolView& view;
    TToolState& state;
    ~Free() { FreeFloatLayer(view, state); }
  } free{view, state};
  MergeFloatPicture(*layer, doc.Canvas, s, TMergeForm::mTool);
  doc.StoreCurrentImage();
  doc.PushUndo();
  doc.Modified = true;
  return true;
}

bool FlattenPending(TToolView& view, TToolState& state, Document& doc, const TMergeSettings& s, bool textToolDown) {
  state.Typing = false;
  state.TypedText.clear();
  bool changed = false;
  if (state.FloatLayer && !textToolDown) {
    TBitmapLayer* layer = state.FloatLayer;
    struct Free {
      TToolView& view;
      TToolState& state;
      ~Free() { FreeFloatLayer(view, state); }
    } free{view, state};
    MergeFloatPicture(*layer, doc.Canvas, s, TMergeForm::mFlatten);
    doc.StoreCurrentImage();
    doc.PushUndo();
    doc.Modified = true;
    changed = true;
  }
  if (CommitKeptCurve(view, state, doc)) changed = true;
  return changed;
}

bool EndPendingWork(TToolView& view, TToolState& state, Document& doc, const TMergeSettings& s, int tool, bool autoCut,
                    bool inFocusSync) {
  if (tool == PointerTool) {
    // Pressing the pointer never merges; Auto Cut lifts a selection (not a kept curve) at once.
    TRubberbandLayer* band = view.Band();
    if (!state.FloatLayer && autoCut && band && band->Kind != bkCurve) SelectionCommands().ExtractPlace();
    return false;
  }
  if (!state.Typing) state.TypedText.clear();
  bool changed = false;
  if (state.FloatLayer && !inFocusSync) changed = CommitFloatLayer(view, state, doc, s);
  // While a window's activation syncs the tool box, the floating layer stays as it is.
  if (FlattenPending(view, state, doc, s, tool == TextTool || inFocusSync)) changed = true;
  return changed;
}

bool SelectAreaByFilling(TToolView& view, TToolState& state, Document& doc, const ToolBoxState& tools, int x, int y) {
  TBitmap32& canvas = doc.Canvas;
  if (x < 0 || y < 0 || x >= canvas.Width() || y >= canvas.Height()) return false;
  TBitmap picture;
  canvas.AssignTo(picture);
  picture.SetPixelFormat(pf24bit);
  TBitmap32 grey;
  TFloodFillSettings settings;
  settings.FillBounds = {32000, 32000, 0, 0};
  settings.PaperColor = Color32ToWinColor(tools.PaperColor);
  settings.PrimaryColor = state.PrimaryColor;
  settings.SecondaryColor = state.SecondaryColor;
  const TColor seed = Color32ToWinColor(picture.PixelColor(x, y));
  const double tolerance = tools.ColorSimilarity / 100.0, weight = (255 - tools.Intensity) / 255.0;
  FloodFill(grey, picture, x, y, Color32ToWinColor(state.DrawColor), seed, tolerance, fmMask, 0.1, weight, "",
            settings);
  const TFillBounds b = settings.FillBounds;
  if (state.FloatLayer || b.Right <= b.Left || b.Bottom <= b.Top) return false;
  const int w = b.Right - b.Left, h = b.Bottom - b.Top;
  TBitmapLayer& layer =
      NewFloatLayer(view, state, {float(b.Left), float(b.Top), float(b.Right), float(b.Bottom)}, w, h);
  TBitmap32& out = *layer.Bitmap;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int cx = b.Left + i, cy = b.Top + j;
      const int a = Intensity(picture.PixelColor(cx, cy));
      out.SetPixel(i, j, (canvas.Pixel(cx, cy) & 0x00FFFFFFu) | (TColor32(a) << 24));
    }
  return true;
}
