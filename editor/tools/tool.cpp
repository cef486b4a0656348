/*
 * Works out a stroke's alpha and lets ordinary colour brushes paint on the alpha channel. For
 * alpha editing the canvas is turned into grey, the step paints on it, and the grey is read back
 * as alpha beside the saved colours.
 */
#include "editor/tools/tool.h"

#include <QtCore/qnamespace.h>

#include <vector>

#include "paint/brush_tips.h"

int TToolContext::StrokeAlpha() const {
  // Transparent wins over inverted when both are set for a button.
  if (State.PressButton == Qt::LeftButton) {
    if (Tools.LeftTransparent) return 0;
    if (Tools.LeftInverted) return 1;
  } else if (State.PressButton == Qt::RightButton) {
    if (Tools.RightTransparent) return 0;
    if (Tools.RightInverted) return 1;
  }
  return Tools.Intensity;
}

namespace {

// The alpha of every pixel as an opaque grey.
TBitmap32 AlphaAsGrey(const TBitmap32& canvas) {
  TBitmap32 grey(canvas);
  grey.OnChange = nullptr;
  TColor32* p = grey.Bits();
  for (int64_t i = 0, n = int64_t(grey.Width()) * grey.Height(); i < n; ++i) {
    const uint8_t a = AlphaOf(p[i]);
    p[i] = MakeColor32(a, a, a);
  }
  return grey;
}

}  // namespace

TBitmap32 AlphaPictureOf(const TBitmap32& canvas) { return AlphaAsGrey(canvas); }

void TToolContext::PaintStepWithSource(const std::function<void()>& step) {
  if (!Event.AlphaEditing) {
    step();
    return;
  }
  TBitmap32& source = State.Source();
  TBitmap32 colours = std::move(source);
  // Taken before PaintStep greys the canvas: those greys are opaque, so their alpha would read as
  // 255 everywhere.
  source = AlphaAsGrey(Doc.Canvas);
  try {
    PaintStep(step);
  } catch (...) {
    source = std::move(colours);
    throw;
  }
  source = std::move(colours);
}

void TToolContext::PaintStep(const std::function<void()>& step) {
  if (!Event.AlphaEditing) {
    step();
    return;
  }
  TBitmap32& canvas = Doc.Canvas;
  const int64_t n = int64_t(canvas.Width()) * canvas.Height();
  std::vector<TColor32> colours(canvas.Bits(), canvas.Bits() + n);
  TColor32* p = canvas.Bits();
  for (int64_t i = 0; i < n; ++i) {
    uint8_t a = AlphaOf(p[i]);
    p[i] = MakeColor32(a, a, a);
  }
  // The step must not resize the canvas, as p and n are used again after it. Alpha 64 shows as
  // 0xFF404040; painted to grey 0x80, it comes back as alpha 128.
  step();
  for (int64_t i = 0; i < n; ++i) p[i] = (colours[i] & 0x00FFFFFFu) | (TColor32(TipIntensity(p[i])) << 24);
  canvas.NotifyChange();
}
