// The dab engine driven directly: "dab mode=N points=..." lays one dab of the mode at the first
// point and stroke lines of dabs through the rest, with the tip the document window makes for
// the width and a copy of the image taken at the start as the Source.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "paint/brush_dabs.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

// The modes of the dab engine's table.
bool KnownMode(int mode) {
  static const int kModes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12,  13, 16,
                               17, 18, 19, 20, 21, 25, 26, 27, 28, 40, 80, 100, 220};
  return std::find(std::begin(kModes), std::end(kModes), mode) != std::end(kModes);
}

void Dab(Sheet& s, const StepArgs& a) {
  const int mode = a.Int("mode", 0, 255);
  if (!KnownMode(mode)) a.Bad("mode");
  const Points points = a.PointList("points");
  TBitmap32& canvas = s.doc.Canvas;
  ToolBoxState& tools = Tools();
  tools.LineWidth = a.Int("width", 1, 300);
  const TColor32 color = a.Color("color");
  s.state.PrimaryColor = color;
  s.state.MakeDefaultBrush(tools);
  TDrawContext& ctx = s.state.Context();
  ctx.Mode = mode;
  ctx.Alpha = a.Int("alpha", 0, 255);
  s.state.CopyCanvasToSource();
  canvas.RandomRotate = a.Flag("random-rotate");
  canvas.Setlinewidth(tools.LineWidth);

  // The clip-art stamp: the picture given, handed out when the stamp mode asks for one.
  std::unique_ptr<TDrawContext> stamp;
  if (!a.Text("stamp").empty()) {
    stamp = TDrawContext::Create();
    *stamp->Stamp = ReadPicture(a.Text("stamp"));
    stamp->Alpha = ctx.Alpha;
  }
  canvas.StampContext = nullptr;
  canvas.OnStampEvent = [&stamp](TBitmap32&, TDrawContext*& c) { c = stamp.get(); };

  TDabRect clone;
  if (!a.Text("clone").empty()) {
    const auto [cx, cy] = a.PointList("clone").front();
    const int w = s.state.Dab().Width(), h = s.state.Dab().Height();
    clone = {cx, cy, cx + w, cy + h};
  }
  // The alpha eraser works on a destination: the image itself.
  TBitmap32* dst = mode == bmAlphaErase ? &canvas : nullptr;
  TBrushEngine engine(canvas);
  try {
    engine.ApplyBrushDab(dst, points[0].first, points[0].second, clone, color);
    for (size_t i = 1; i < points.size(); ++i)
      engine.BrushStrokeLine(dst, points[i - 1].first, points[i - 1].second, points[i].first, points[i].second, clone,
                             color);
  } catch (...) {
    canvas.OnStampEvent = nullptr;
    canvas.StampContext = nullptr;
    throw;
  }
  canvas.OnStampEvent = nullptr;
  canvas.StampContext = nullptr;
  Commit(s);
}

const OpFamily kOps({{"dab",
                      {{"mode", "0"},
                       {"points", ""},
                       {"width", "10"},
                       {"color", "#000000ff"},
                       {"alpha", "255"},
                       {"clone", ""},
                       {"stamp", ""},
                       {"random-rotate", "0"},
                       {"seed", "1"}},
                      Dab}});

}  // namespace
