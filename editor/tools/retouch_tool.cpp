/*
 * Reworks the pixels under the brush with a dab mode chosen from variant and button. The press
 * stores mode and intensity in the shared context and lays the first dab; moves rely on those
 * values and draw on from the stored band end.
 */
#include "editor/tools/retouch_tool.h"

#include <QtCore/qnamespace.h>

int RetouchDabMode(int variant, int button) {
  const bool right = button == Qt::RightButton;
  switch (variant) {
    case rvSplatter:
      // Splatter and Scatter ignore the button; they have no opposite to swap with.
      return bmSplatter;
    case rvScatter:
      return bmScatter;
    case rvSmudge:
      return right ? bmSharpen : bmSmudge;
    case rvSharpen:
      return right ? bmSmudge : bmSharpen;
    case rvDarken:
      return right ? bmLighten : bmDarken;
    case rvLighten:
      return right ? bmDarken : bmLighten;
    default:
      return -1;
  }
}

void TRetouchTool::MouseDown(TToolContext& ctx) {
  ctx.Doc.Modified = true;
  const int mode = RetouchDabMode(ctx.Tools.Variant, ctx.Event.Button);
  // An unknown variant gives -1, which is no dab mode, so it paints plainly instead.
  ctx.State.Context().Mode = mode < 0 ? bmPlain : mode;
  // The colour bar's transparent or inverted button of the pressed side; a stroke's release
  // puts the intensity back, so each press takes it again.
  ctx.State.Context().Alpha = ctx.StrokeAlpha();
  ctx.View.ViewChanged();
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  ctx.PaintStepWithSource([&] { engine.ApplyBrushDab(nullptr, ctx.Event.X, ctx.Event.Y, none, ctx.DrawColor()); });
}

void TRetouchTool::MouseMove(TToolContext& ctx) {
  const TToolState& s = ctx.State;
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  ctx.PaintStepWithSource([&] {
    // Joins the last point to the new one, so a quick drag leaves no gaps between mouse events.
    engine.BrushStrokeLine(nullptr, s.BandEndX, s.BandEndY, ctx.Event.X, ctx.Event.Y, none, ctx.DrawColor());
  });
}
