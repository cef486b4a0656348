// The tool box's retouch, effects brush, distort and clone tools run through their own tool
// classes as the canvas runs them, and Edit > Undo and Redo. Every tool step sets the tool box
// from its keys, prepares the tool as choosing it in the tool box does, and runs one stroke:
// the press at the first point, moves through the rest, the release at the last.

#include <QtCore/qnamespace.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/tools/clone_tool.h"
#include "editor/tools/tool_table.h"
#include "tests/tools/tess_paint_ops.h"

namespace tess_paint {

std::vector<KeyDef> ToolKeys(std::vector<KeyDef> own) {
  std::vector<KeyDef> keys = {
      {"points", ""},      {"button", "left"},   {"shift", "0"},          {"ctrl", "0"},        {"alt", "0"},
      {"variant", ""},     {"color", ""},        {"color2", ""},          {"width", "1"},       {"intensity", "255"},
      {"softness", "255"}, {"fade-amount", "0"}, {"transparent", "none"}, {"inverted", "none"}, {"paper", ""},
      {"alpha-tab", "0"},  {"seed", "1"}};
  keys.insert(keys.end(), own.begin(), own.end());
  return keys;
}

namespace {

// Menu captions in lower case by Tag ("-" where no item has that Tag).
const std::vector<std::string> kRetouch = {"splatter", "scatter", "smudge", "sharpen", "darken", "lighten"};
const std::vector<std::string> kEffects = {"ripple", "add-noise", "oil", "gray", "tint", "-", "emboss"};
const std::vector<std::string> kDistort = {"putty", "fisheye", "-", "swirl", "-", "bulge", "deform"};

const std::vector<std::string> kSides = {"none", "left", "right"};

static int VariantOf(const StepArgs& a, const std::vector<std::string>& names) {
  if (names.empty()) return 0;
  if (a.Text("variant").empty()) return 0;
  const int v = a.Choice("variant", names);
  if (names[size_t(v)] == "-") a.Bad("variant");
  return v;
}

}  // namespace

void RunTool(Sheet& s, const StepArgs& a, int tool, const char* name, const std::vector<std::string>& variants) {
  ToolBoxState& tools = Tools();
  tools.Tool = tool;
  tools.Variant = VariantOf(a, variants);
  tools.LineWidth = a.Int("width", 0, 300);
  tools.Intensity = a.Int("intensity", 0, 255);
  tools.BrushEdge = a.Int("softness", 0, 255);
  tools.Fade = a.Int("fade-amount", 0, 100);
  // A paper colour picked by an earlier step holds unless the step names one.
  if (!a.Text("paper").empty()) tools.PaperColor = a.Color("paper");
  const int transparent = a.Choice("transparent", kSides), inverted = a.Choice("inverted", kSides);
  tools.LeftTransparent = transparent == 1;
  tools.RightTransparent = transparent == 2;
  tools.LeftInverted = inverted == 1;
  tools.RightInverted = inverted == 2;
  if (!a.Text("color").empty()) s.state.PrimaryColor = a.Color("color");
  if (!a.Text("color2").empty()) s.state.SecondaryColor = a.Color("color2");
  if (tool == EffectTool) tools.RippleSize = a.Int("ripple-size", 5, 600);
  if (tool == CloneTool) {
    tools.FixedPoint = a.Flag("fixed-point");
    tools.UpdateAfterEveryOperation = a.Flag("update");
  } else {
    tools.UpdateAfterEveryOperation = false;
  }
  const Points points = a.PointList("points");
  const int button = std::vector<int>{Qt::LeftButton, Qt::RightButton,
                                      Qt::MiddleButton}[size_t(a.Choice("button", {"left", "right", "middle"}))];
  int shift = 0;
  if (a.Flag("shift")) shift |= Qt::ShiftModifier;
  if (a.Flag("ctrl")) shift |= Qt::ControlModifier;
  if (a.Flag("alt")) shift |= Qt::AltModifier;
  const bool alphaTab = a.Flag("alpha-tab");

  // What choosing the tool in the tool box does to the document.
  if (tool != CloneTool) DropCloneSource(s.state, s.doc.Canvas, Host());
  s.state.MakeDefaultBrush(tools);
  s.state.FollowToolBox(tools);
  // The colour bar gives a transparent button the alpha 0 and an inverted one 1.
  const bool right = button == Qt::RightButton;
  if (right ? tools.RightTransparent : tools.LeftTransparent)
    s.state.Context().Alpha = 0;
  else if (right ? tools.RightInverted : tools.LeftInverted)
    s.state.Context().Alpha = 1;
  if (TTool* run = ToolFor(tool, tools.Variant)) run->TakeOver(s.state);

  TToolEvent e;
  e.Button = button;
  e.Shift = shift;
  e.AlphaEditing = e.AlphaTabShown = alphaTab;
  e.X = points.front().first;
  e.Y = points.front().second;
  if (s.strokes.Press(e) == TStrokeDriver::TPress::NotAvailable)
    throw Exception(std::string("the ") + name + " cannot draw on the canvas");
  TToolEvent move = e;
  move.Button = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    s.strokes.MirrorFromCenter();
    move.X = points[i].first;
    move.Y = points[i].second;
    s.strokes.Move(move);
  }
  e.X = points.back().first;
  e.Y = points.back().second;
  const bool snapshot = s.strokes.Release(e);
  s.state.FollowToolBox(tools);
  if (snapshot) s.strokes.CommitStroke();
}

namespace {

void Retouch(Sheet& s, const StepArgs& a) { RunTool(s, a, SpecialTool, "retouch-tool", kRetouch); }
void EffectsBrush(Sheet& s, const StepArgs& a) { RunTool(s, a, EffectTool, "effects-brush-tool", kEffects); }
void Distort(Sheet& s, const StepArgs& a) { RunTool(s, a, puttytool, "distort-tool", kDistort); }
void Clone(Sheet& s, const StepArgs& a) { RunTool(s, a, CloneTool, "clone-tool", {}); }

void UndoStep(Sheet& s, const StepArgs&) {
  if (!s.doc.CanUndo()) throw Exception("nothing to undo");
  s.doc.UndoStep();
}

void RedoStep(Sheet& s, const StepArgs&) {
  if (!s.doc.CanRedo()) throw Exception("nothing to redo");
  s.doc.RedoStep();
}

const OpFamily kOps({
    {"retouch-tool", ToolKeys({}), Retouch},
    {"effects-brush-tool", ToolKeys({{"ripple-size", "100"}}), EffectsBrush},
    {"distort-tool", ToolKeys({}), Distort},
    {"clone-tool", ToolKeys({{"fixed-point", "1"}, {"update", "0"}}), Clone},
    {"undo", {}, UndoStep},
    {"redo", {}, RedoStep},
});

}  // namespace
}  // namespace tess_paint
