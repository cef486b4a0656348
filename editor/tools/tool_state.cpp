#include "editor/tools/tool_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "paint/brush_tips.h"
#include "platform/numeric.h"

// The brush list's entries 6, 5 and 4. Each is drawn the first time it is asked for: drawing
// them took a good part of a short tess-paint run, which mostly needs none of them.
const TBitmap32* DrawnBrushTip(int variant) {
  auto drawn = [](void (*render)(TBitmap32&)) {
    TBitmap32 tip;
    render(tip);
    return tip;
  };
  switch (variant) {
    case bvChalk: {
      static const TBitmap32 chalk = drawn(RenderChalkTip);
      return &chalk;
    }
    case bvPencil: {
      static const TBitmap32 pencil = drawn(RenderPencilTip);
      return &pencil;
    }
    case bvCrayon: {
      static const TBitmap32 crayon = drawn(RenderCrayonTip);
      return &crayon;
    }
    default:
      return nullptr;
  }
}

TDrawContext& TToolState::Context() const {
  TBitmap32& canvas = *canvas_;
  if (!canvas.Context) canvas.Context = TDrawContext::Create();
  return *canvas.Context;
}

void TToolState::CopyCanvasToSource() {
  Source() = *canvas_;
  Source().OnChange = nullptr;
}

void TToolState::StartFromToolBox(const ToolBoxState& tools) {
  BrushShape = tools.PenStyle;
  Context().Alpha = tools.Intensity;
  MakeToolBrush(tools);
}

namespace {

// Side of the current brush; the line width scales it as a percentage, so a width of 10 gives a
// tip 10 pixels across.
constexpr int kBrushSide = 100;

const TBitmap32* DrawnTipOf(const ToolBoxState& tools) {
  return tools.Tool == DrawingTool ? DrawnBrushTip(tools.Variant) : nullptr;
}

int DrawnTipVariant(const ToolBoxState& tools) { return DrawnTipOf(tools) ? tools.Variant : -1; }

}  // namespace

void TToolState::MakeToolBrush(const ToolBoxState& tools) {
  const TBitmap32* tip = DrawnTipOf(tools);
  if (!tip) {
    MakeDefaultBrush(tools);
    return;
  }
  BrushShape = 7;
  MakeBrushTip(*tip, tools);
  TipVariant = tools.Variant;
}

bool TToolState::ToolBrushChanged(const ToolBoxState& tools) const { return DrawnTipVariant(tools) != TipVariant; }

void TToolState::MakeDefaultBrush(const ToolBoxState& tools) {
  TipVariant = -1;
  // Shape 7 names a drawn tip; the rendered brush goes back to the tool box's shape.
  if (BrushShape == 7) BrushShape = tools.PenStyle;
  TipEdge = tools.BrushEdge;
  const int kind = tools.PenStyle == 1 ? tkBox : tkRound;
  // Every document window starts its tools with the tool box's brush: the last one rendered is
  // kept, as it is usually asked for again.
  struct Rendered {
    int kind = -1, shape = -1, softness = -1;
    TBitmap32 brush;
  };
  thread_local Rendered last;
  const int softness = 257 - tools.BrushEdge;
  if (last.kind != kind || last.shape != BrushShape || last.softness != softness) {
    last = Rendered{kind, BrushShape, softness, TBitmap32()};
    RenderBrushTip(last.brush, 0xFFFFFFFF, 0xFF000000, kind, BrushShape, softness, kBrushSide, kBrushSide);
  }
  MakeBrushTip(last.brush, tools);
}

void TToolState::MakeBrushTip(const TBitmap32& brush, const ToolBoxState& tools) {
  const int lw = tools.LineWidth;
  const int w = brush.Width(), h = brush.Height();
  int tw = int(Trunc(w * double(lw) / 100)), th = int(Trunc(h * double(lw) / 100));
  if (tw < 1 || th < 1) tw = th = 1;
  TBitmap32 t(tw, th);
  // Scale about the centres: source pixel of each tip pixel, the paper colour outside.
  // A width of 0 is the smallest tip, as 1 is; it must not become a scale of zero.
  const double s = std::max(lw, 1) / 100.0;
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      double sx = (x - (tw - 1) / 2.0) / s + (w - 1) / 2.0, sy = (y - (th - 1) / 2.0) / s + (h - 1) / 2.0;
      int ix = int(std::floor(sx + 0.5)), iy = int(std::floor(sy + 0.5));
      t.SetPixel(x, y, (ix >= 0 && iy >= 0 && ix < w && iy < h) ? brush.Pixel(ix, iy) : tools.PaperColor);
    }
  if (lw <= 1) t.Clear(0xFFFFFFFF);
  if (lw == 3 && BrushShape == 0 && tw >= 3 && th >= 3)
    for (auto [cx, cy] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) t.SetPixel(cx, cy, 0xFF000000);
  Tip() = t;
  TipBeforeEmboss = TBitmap32();
  if (lw <= 1) t.Clear(PrimaryColor & 0x00FFFFFFu);
  CursorTip = t;
  Dab() = t;
  Work().SetSize(tw, th);
  canvas_->linewidth = uint16_t(lw);
  if (OnBrushChanged) OnBrushChanged();
}

void TToolState::FollowToolBox(const ToolBoxState& tools) {
  // A rendered default brush follows a new softness; a drawn or chosen brush is left alone.
  const bool softnessChanged = TipVariant < 0 && BrushShape != 7 && TipEdge >= 0 && TipEdge != tools.BrushEdge;
  if (tools.LineWidth != canvas_->linewidth || ToolBrushChanged(tools) || softnessChanged) MakeToolBrush(tools);
  Context().Alpha = tools.Intensity;
}
