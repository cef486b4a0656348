// The Scissor, pointer, Text and 3D Object tools run through their own tool classes as the
// canvas runs them. What they leave floats over the image (a selection band, a lifted area, a
// typed text, a rendering) until a tool change: the start of such a step, a "tool-change"
// step, and the end of the run commit it as choosing another tool does.

#include <map>
#include <string>
#include <vector>

#include "editor/tools/floating_layer.h"
#include "editor/tools/object3d_creator.h"
#include "editor/tools/text_tool.h"
#include "effects/object3d_form.h"
#include "paint/freetype_text.h"
#include "tests/tools/tess_paint_ops.h"

namespace tess_paint {
namespace {

const bool kTextLayer = (InstallFreeTypeText(), true);

const std::vector<std::string> kScissors = {"select-rectangle", "select-circle", "select-region", "select-by-filling"};

void Scissor(Sheet& s, const StepArgs& a) {
  EndPendingWorkOf(s, SelectorTool);
  Tools().HomePosition = a.Flag("home");
  Tools().ColorSimilarity = a.Int("tolerance", 0, 100);
  RunTool(s, a, SelectorTool, "scissor-tool", kScissors);
}

void Selector(Sheet& s, const StepArgs& a) {
  EndPendingWorkOf(s, PointerTool);
  RunTool(s, a, PointerTool, "selector-tool", {});
}

// The keys typed after the release: "\n" is Enter, "\b" Backspace, "\e" Escape.
void TypeKeys(Sheet& s, const std::string& raw) {
  for (size_t i = 0; i < raw.size(); ++i) {
    int code = uint8_t(raw[i]);
    std::string text(1, raw[i]);
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const char c = raw[++i];
      code = c == 'n' ? 13 : c == 'b' ? 8 : c == 'e' ? 27 : uint8_t(c);
      text = c == 'n' ? "\r" : c == 'b' || c == 'e' ? "" : std::string(1, c);
    }
    TypeTextKey(s.state, s.doc.Canvas, Tools(), code, text);
  }
}

void Text(Sheet& s, const StepArgs& a) {
  EndPendingWorkOf(s, TextTool);
  ToolBoxState& t = Tools();
  t.TextFont.Name = a.Text("font");
  t.TextFont.Size = a.Int("size", 1, 400);
  t.TextFont.Style = a.FontStyle("style");
  t.Hollow = a.Flag("hollow");
  t.TextIntensity = a.Int("text-intensity", 0, 255);
  RunTool(s, a, TextTool, "text-tool", {});
  TypeKeys(s, a.Text("text"));
}

// The scene dialog without a screen: its first scene rendered as OK renders it, or two
// pictures standing for OK's passes (the mask and the lit picture, at the image's size).
class TScriptedScene : public T3dObjectCreator {
 public:
  bool Passes = false;
  TBitmap32 Mask, Colour;
  bool CreateObject(const TBitmap32& canvas, TColor32 drawColor, TBitmap32& picture) override {
    picture = Passes ? ComposeSceneLayer(Colour, Mask) : RenderFirstScene(canvas, drawColor, false);
    return true;
  }
};

void Object3d(Sheet& s, const StepArgs& a) {
  TScriptedScene scene;
  const std::string maskFile = a.Text("mask"), pictureFile = a.Text("picture");
  if (maskFile.empty() != pictureFile.empty()) throw Exception("3d-object-tool: a mask and a picture go together");
  if (!maskFile.empty()) {
    scene.Passes = true;
    scene.Mask = ReadPicture(maskFile);
    scene.Colour = ReadPicture(pictureFile);
    const TBitmap32& c = s.doc.Canvas;
    for (const TBitmap32* p : {&scene.Mask, &scene.Colour})
      if (p->Width() != c.Width() || p->Height() != c.Height())
        throw Exception("3d-object-tool: the mask and the picture have the image's size");
  }
  SetObject3dCreator(&scene);
  struct Uninstall {
    ~Uninstall() { SetObject3dCreator(nullptr); }
  } uninstall;
  EndPendingWorkOf(s, rect3dtool);
  // The tool box's only 3D Object item has the Tag 5, the scene dialog's.
  std::map<std::string, std::string> values;
  for (const KeyDef& k : ToolKeys({{"mask", ""}, {"picture", ""}})) values[k.name] = a.Text(k.name);
  if (values["variant"].empty()) values["variant"] = "objects";
  RunTool(s, StepArgs("3d-object-tool", values), rect3dtool, "3d-object-tool", {"-", "-", "-", "-", "-", "objects"});
}

void ToolChange(Sheet& s, const StepArgs& a) {
  static const std::vector<std::string> names = {"pointer", "brush", "text", "scissor"};
  static const int tools[] = {PointerTool, DrawingTool, TextTool, SelectorTool};
  EndPendingWorkOf(s, tools[a.Choice("tool", names)]);
}

const OpFamily kOps({
    {"scissor-tool", ToolKeys({{"home", "0"}, {"tolerance", "0"}}), Scissor},
    {"selector-tool", ToolKeys({}), Selector},
    {"text-tool",
     ToolKeys({{"text", ""},
               {"font", "DejaVu Sans"},
               {"size", "12"},
               {"style", ""},
               {"hollow", "0"},
               {"text-intensity", "255"}}),
     Text},
    {"3d-object-tool", ToolKeys({{"mask", ""}, {"picture", ""}}), Object3d},
    {"tool-change", {{"tool", "brush"}}, ToolChange},
});

}  // namespace
}  // namespace tess_paint
