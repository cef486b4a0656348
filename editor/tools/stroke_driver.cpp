/*
 * Turns pointer events into strokes by keeping the shared tool state up to date around each call
 * to the current tool. A press resets the band and the per-stroke canvas settings before the tool
 * runs. A move updates the band end after the tool has run, so the tool can still read the
 * previous point, while a release updates it before. The caller runs CommitStroke when Release
 * returns true.
 */
#include "editor/tools/stroke_driver.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

#include "editor/tools/stamp_tool.h"
#include "editor/tools/tool_table.h"

TToolContext TStrokeDriver::ContextOf(const TToolEvent& e) {
  return TToolContext{doc_, state_, Host(), Host().Tools(), e, view_};
}

TStrokeDriver::TPress TStrokeDriver::Press(const TToolEvent& e) {
  ToolBoxState& tools = Host().Tools();
  TToolState& s = state_;
  TBitmap32& canvas = doc_.Canvas;
  // The line width may have changed since the tip was made.
  if (tools.LineWidth != canvas.linewidth) s.MakeDefaultBrush(tools);
  canvas.EdgeColor = tools.PaperColor;
  tools.DrawFromCenter = (e.Shift & Qt::ShiftModifier) != 0;
  tools.DrawSquare = (e.Shift & Qt::ControlModifier) != 0;
  s.PressButton = e.Button;
  s.StrokeLaidNothing = false;
  if (e.Button == Qt::LeftButton) {
    s.DrawColor = s.PrimaryColor;
    canvas.PenColor = s.SecondaryColor;
  } else {
    s.DrawColor = s.SecondaryColor;
    canvas.PenColor = s.PrimaryColor;
  }
  canvas.RandomRotate = tools.RandomRotate;
  canvas.SampleSource = false;
  // Each press lets the clip-art stamp choose its picture anew.
  canvas.StampContext = nullptr;
  // The handler captures this driver and stays on the canvas after the press, so the driver has to
  // outlive its use.
  canvas.OnStampEvent = [this](TBitmap32&, TDrawContext*& context) { context = StampEvent(state_, view_, Host()); };
  s.MirrorCenterX = s.BandStartX = s.BandEndX = e.X;
  s.MirrorCenterY = s.BandStartY = s.BandEndY = e.Y;
  const int tool = tools.Tool, variant = tools.Variant;
  // The copy is made before the tool paints. The colour-to-colour eraser gets one whatever the
  // option says, and the channel eraser gets none even with the option on.
  if ((tools.UpdateAfterEveryOperation && !(tool == EraseTool && variant == evChannel)) ||
      (tool == EraseTool && variant == evColorToColor)) {
    s.CopyCanvasToSource();
  }
  TToolContext ctx = ContextOf(e);
  const bool alt = (e.Shift & Qt::AltModifier) != 0;
  TPress result = TPress::Painted;
  if (alt) {
    ColorPickTool().MouseDown(ctx);
    result = TPress::Picked;
  } else if (TTool* run = ToolFor(tool, variant)) {
    run->MouseDown(ctx);
  } else {
    Host().ToolNotAvailable(tool);
    result = TPress::NotAvailable;
  }
  // A colour pick with Alt leaves the flag alone, so the moves and the release after it do not
  // reach the chosen tool as a stroke.
  if (!alt) s.MouseIsDown = true;
  // Set after the tool's press, so the fade set here applies from the first move on. A Fade of 50
  // gives a step of 0.05.
  if (tools.Fade != 0) {
    canvas.Fade = true;
    canvas.FadePressure = tools.Intensity;
    canvas.FadeStep = tools.Fade / 1000.0;
  } else {
    canvas.Fade = false;
  }
  return result;
}

void TStrokeDriver::MirrorFromCenter() {
  // With the centre at 100 and the band end at 130, the start becomes 70.
  if (!Host().Tools().DrawFromCenter) return;
  state_.BandStartX = 2 * state_.MirrorCenterX - state_.BandEndX;
  state_.BandStartY = 2 * state_.MirrorCenterY - state_.BandEndY;
}

void TStrokeDriver::Move(const TToolEvent& e) {
  const ToolBoxState& tools = Host().Tools();
  // With several clip-art pictures every move may stamp another one.
  if (tools.ClipartList && tools.ClipartList->size() > 1) doc_.Canvas.StampContext = nullptr;
  if (state_.MouseIsDown) {
    if (TTool* run = ToolFor(tools.Tool, tools.Variant)) {
      TToolContext ctx = ContextOf(e);
      run->MouseMove(ctx);
    }
  }
  state_.BandEndX = e.X;
  state_.BandEndY = e.Y;
}

bool TStrokeDriver::Release(const TToolEvent& e) {
  ToolBoxState& tools = Host().Tools();
  TToolState& s = state_;
  TBitmap32& canvas = doc_.Canvas;
  if (canvas.Fade) {
    canvas.Fade = false;
    s.Context().Alpha = tools.Intensity;
  }
  s.BandEndX = e.X;
  s.BandEndY = e.Y;
  const bool wasDown = s.MouseIsDown;
  s.MouseIsDown = false;
  if ((e.Button == Qt::LeftButton && tools.LeftInverted) || (e.Button == Qt::RightButton && tools.RightInverted))
    s.InvertedDrawn = true;
  // The larger of the two distances becomes the side: from (10, 10) to (50, 30) the end moves to
  // (50, 50).
  if (tools.DrawSquare) {
    const int side = std::max(s.BandEndX - s.BandStartX, s.BandEndY - s.BandStartY);
    s.BandEndX = s.BandStartX + side;
    s.BandEndY = s.BandStartY + side;
  }
  TTool* run = wasDown ? ToolFor(tools.Tool, tools.Variant) : nullptr;
  if (!run) return false;
  TToolContext ctx = ContextOf(e);
  run->MouseUp(ctx);
  return run->SnapshotsStroke() && !s.StrokeLaidNothing;
}

bool TStrokeDriver::Key(int key) {
  const ToolBoxState& tools = Host().Tools();
  TTool* run = ToolFor(tools.Tool, tools.Variant);
  if (!run) return false;
  // The context keeps a reference to its event, so the event needs a name that lives as long as
  // the context.
  const TToolEvent none;
  TToolContext ctx = ContextOf(none);
  return run->KeyDown(ctx, key);
}

// The :: in the call below picks the stamp tool's free function; without it this method would call
// itself by name.
void TStrokeDriver::PlaceStampAgain(int x, int y) {
  if (!state_.MouseIsDown) return;
  TToolEvent e;
  e.X = x;
  e.Y = y;
  TToolContext ctx = ContextOf(e);
  ::PlaceStampAgain(ctx, x, y);
}

void TStrokeDriver::CommitStroke() {
  doc_.StoreCurrentImage();
  doc_.PushUndo();
}
