// The Image menu's size commands with the canvas size dialog's answers as keys: a new canvas
// size with the picture unscaled, nearest-neighbour resizing, resampling with the icon's
// transparency rules and the magnification of an icon with grid lines.

#include <string>

#include "commands/canvas_size.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

// "current" keeps the side as it is.
int Side(const StepArgs& a, const std::string& key, int current) {
  return a.Text(key) == "current" ? current : a.Int(key, 1, kMaxImageSide);
}

void RunChange(Sheet& s, const StepArgs& a, CanvasSizeChange change) {
  CanvasSizeRequest r;
  r.Width = Side(a, "width", s.doc.Canvas.Width());
  r.Height = Side(a, "height", s.doc.Canvas.Height());
  r.Paper = Tools().PaperColor;
  if (change == CanvasSizeChange::Enlarge) r.Center = a.Flag("center");
  if (change == CanvasSizeChange::Resample)
    r.Method = a.Choice("kernel", {"spline", "hermite", "box", "triangle", "bell", "lanczos3", "mitchell"});
  ChangeCanvasSize(s.doc, change, r);
}

void Enlarge(Sheet& s, const StepArgs& a) { RunChange(s, a, CanvasSizeChange::Enlarge); }
void Resize(Sheet& s, const StepArgs& a) { RunChange(s, a, CanvasSizeChange::Resize); }
void Resample(Sheet& s, const StepArgs& a) { RunChange(s, a, CanvasSizeChange::Resample); }

void Magnify(Sheet& s, const StepArgs& a) {
  const MagnifyOutcome outcome =
      MagnifyDocument(s.doc, a.Int("factor", 2, 65530), a.Flag("grid"), a.Color("grid-color"), Tools().PaperColor);
  if (outcome == MagnifyOutcome::TooLarge) throw Exception(MagnifyTooLargeText());
  if (outcome == MagnifyOutcome::NotAnIcon) throw Exception("magnify-canvas works on a single icon only");
}

const OpFamily kOps({
    {"enlarge-canvas", {{"width", "current"}, {"height", "current"}, {"center", "0"}}, Enlarge},
    {"resize", {{"width", "current"}, {"height", "current"}}, Resize},
    {"resample-icon", {{"width", "current"}, {"height", "current"}, {"kernel", "spline"}}, Resample},
    {"magnify-canvas", {{"factor", "3"}, {"grid", "0"}, {"grid-color", "#000000"}}, Magnify},
});

}  // namespace
