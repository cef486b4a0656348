// The tool box's Rectangle, Circle and Line tools run through their own tool classes as the
// canvas runs them: the keys set the tool box's shape options and the canvas's fill, shadow
// and arrow fields as the option panels do, then one stroke drags the band out. A curve kept
// for editing is drawn when the next tool step starts or the run ends, as a tool change does.

#include <string>
#include <vector>

#include "editor/tools/band_tool.h"
#include "tests/tools/tess_paint_ops.h"

namespace tess_paint {
namespace {

const std::vector<std::string> kRectangles = {"rectangle",       "rounded-rectangle", "3d-shapes",
                                              "fuzzy-rectangle", "border-rectangle",  "gradient-rectangle"};
const std::vector<std::string> kCircles = {"circle", "multi-sided-polygon", "star", "fuzzy-circle", "border-polygon"};
const std::vector<std::string> kLines = {"line", "arrow", "-", "curved-line", "gradient-line"};
const std::vector<std::string> kFades = {"single", "double", "reverse-single", "reverse-double"};

std::vector<KeyDef> ShapeToolKeys() {
  return ToolKeys({{"sides", "10"},
                   {"radius", "50"},
                   {"corner-radius", "50"},
                   {"shade", "80"},
                   {"polycount", "6"},
                   {"style", "0"},
                   {"fade", "single"},
                   {"hollow", "0"},
                   {"home", "0"},
                   {"tolerance", "0"},
                   {"shadow", "0"},
                   {"shadow-offset", "2"},
                   {"shadow-color", "#000000ff"},
                   {"shadow-alpha", "96"},
                   {"just-head", "0"},
                   {"direction", "3"},
                   {"thickness", "2"},
                   {"length", "2"},
                   {"texture", ""},
                   {"gradient", "0"},
                   {"angle", "0"}});
}

void RunShapeTool(Sheet& s, const StepArgs& a, int tool, const char* name, const std::vector<std::string>& variants) {
  // Choosing a tool draws a curve left for editing by an earlier step.
  CommitKeptCurve(s.view, s.state, s.doc);
  ToolBoxState& t = Tools();
  t.Sides = a.Int("sides", 3, 50);
  t.RadiusPercent = a.Int("radius", 1, 100);
  t.RoundRect = a.Int("corner-radius", 0, 1000);
  t.ShadeValue = a.Int("shade", -255, 255);
  t.PolyCount = a.Int("polycount", 3, 1000);
  t.Style3D = a.Int("style", 0, 28);
  t.FadeStyle = a.Choice("fade", kFades);
  t.Hollow = a.Flag("hollow");
  t.HomePosition = a.Flag("home");
  t.ColorSimilarity = a.Int("tolerance", 0, 100);
  t.JustArrowhead = a.Flag("just-head");
  t.ArrowDirection = a.Int("direction", 0, 3);
  TBitmap32& c = s.doc.Canvas;
  ShapeSettings(c, a);
  // The style fill of the gradient outlines reads the canvas's own gradient; the fill picture
  // is the tool's to make when it first needs one.
  c.GradientStyle = a.Int("gradient", 0, 40);
  c.GradientAngle = a.Int("angle", 0, 359);
  if (c.Texture && c.Texture->Empty()) c.Texture.reset();
  c.SetArrowThickness(float(a.Real("thickness", 0.1, 50)));
  c.SetArrowLength(float(a.Real("length", 0.1, 50)));
  RunTool(s, a, tool, name, variants);
}

void RectangleTool(Sheet& s, const StepArgs& a) { RunShapeTool(s, a, ::RectangleTool, "rectangle-tool", kRectangles); }
void CircleTool(Sheet& s, const StepArgs& a) { RunShapeTool(s, a, ::CircleTool, "circle-tool", kCircles); }
void LineTool(Sheet& s, const StepArgs& a) { RunShapeTool(s, a, ::LineTool, "line-tool", kLines); }

const OpFamily kOps({
    {"rectangle-tool", ShapeToolKeys(), RectangleTool},
    {"circle-tool", ShapeToolKeys(), CircleTool},
    {"line-tool", ShapeToolKeys(), LineTool},
});

}  // namespace
}  // namespace tess_paint
