/*
 * Lays clip-art pictures along a stroke and picks the picture for each dab. The press starts the
 * host's timer and lays the first dab; moves and the timer's repeats go through the same brush
 * engine calls. StampEvent works one picture ahead: it stamps what the preview shows, then loads
 * the preview with the picture for the next dab.
 */
#include "editor/tools/stamp_tool.h"

#include <exception>

#include "paint/brush_dabs.h"
#include "platform/random.h"

void TStampTool::MouseDown(TToolContext& ctx) {
  const ToolBoxState& tools = ctx.Tools;
  const int x = ctx.Event.X, y = ctx.Event.Y;
  ctx.Doc.Modified = true;
  ctx.State.Context().Mode = bmStamp;
  ctx.View.StampStroke(true);
  ctx.Host.SetStampTimer(StampInterval(tools.StampFlowRate), tools.StampWhileIdle || tools.StampFlowRate > 0);
  ctx.Host.SetStampPoint(x, y);
  ctx.View.ViewChanged();
  TBrushEngine engine = ctx.Engine();
  TDabRect marker;
  engine.ApplyBrushDab(nullptr, x, y, marker, ctx.State.PrimaryColor);
}

void TStampTool::MouseMove(TToolContext& ctx) {
  const ToolBoxState& tools = ctx.Tools;
  const TToolState& s = ctx.State;
  const int x = ctx.Event.X, y = ctx.Event.Y;
  ctx.Host.SetStampPoint(x, y);
  TBrushEngine engine = ctx.Engine();
  TDabRect none{0, 0, 0, 0};
  // BandEndX/Y still hold the previous point here, because the stroke driver updates them after
  // the tool's move. The line therefore joins the last point to this one.
  if (tools.StampContinuousFlow) {
    engine.BrushStrokeLine(nullptr, s.BandEndX, s.BandEndY, x, y, none, s.PrimaryColor);
  } else if (tools.StampFlowRate == 0 || ctx.Host.TakeStampRequest()) {
    engine.ApplyBrushDab(nullptr, x, y, none, s.PrimaryColor);
  }
}

void TStampTool::MouseUp(TToolContext& ctx) { ctx.View.StampStroke(false); }

void PlaceStampAgain(TToolContext& ctx, int x, int y) {
  TBrushEngine engine = ctx.Engine();
  TDabRect none{0, 0, 0, 0};
  engine.ApplyBrushDab(nullptr, x, y, none, ctx.State.PrimaryColor);
}

TDrawContext* StampEvent(TToolState& state, TToolView& view, EditorHost& host) {
  const ToolBoxState& tools = host.Tools();
  const TClipartList* list = tools.ClipartList;
  if (!list || list->empty()) return nullptr;
  try {
    const int count = int(list->size());
    // In order, the index wraps: with 3 pictures, 2 is followed by 0, and an index left over from
    // a longer list also restarts at 0.
    const int index = tools.StampSelectMode == 1 ? (tools.StampImageIndex + 1 >= count ? 0 : tools.StampImageIndex + 1)
                                                 : int(ProgramRandom().Next(count));
    TDrawContext& ctx = state.Context();
    TBitmap32& picture = view.StampPicture();
    TBitmap32& work = *ctx.Stamp;
    const int scale = state.StampDoubleSize ? 2 : 1;
    work.SetSize(picture.Width() * scale, picture.Height() * scale);
    work.Clear(tools.PaperColor & 0x00FFFFFFu);
    // A 40 by 30 picture at double size sits at (20, 15) in an 80 by 60 bitmap; at single size
    // both offsets are 0.
    const int left = (work.Width() - picture.Width()) / 2, top = (work.Height() - picture.Height()) / 2;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) work.SetPixel(left + x, top + y, picture.Pixel(x, y));
    // The old preview has to be in the work bitmap before this line overwrites it.
    picture = (*list)[size_t(index)].Bitmap;
    picture.OnChange = nullptr;
    host.SetStampImageIndex(index);
    view.ViewChanged();
    ctx.Alpha = tools.Intensity;
    if (tools.StampReplaceRightColor) {
      // Only fully opaque pixels of exactly the secondary colour match, so the alpha 0 surround
      // keeps its colour. The new preview is not recoloured.
      const TColor32 from = state.SecondaryColor | 0xFF000000u, to = state.PrimaryColor | 0xFF000000u;
      TColor32* p = work.Bits();
      for (int64_t i = 0, n = int64_t(work.Width()) * work.Height(); i < n; ++i)
        if (p[i] == from) p[i] = to;
    }
    return &ctx;
  } catch (const std::exception&) {
    return nullptr;
  }
}
