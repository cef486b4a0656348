// The tool box's fill, colour extractor, magnifier and clip-art tools run through their own tool
// classes as the canvas runs them. The fill panel's settings, the canvas's pattern and gradient
// switches and the clip-art stamp's settings come from the step's keys; a colour or paper
// colour picked, the alpha a fill painted with and the clip-art list carry on to later steps.
// The run has no main timer: with a flow rate above 0 a drag stamps only where the press (or a
// continuous flow) does.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/clipart_file.h"
#include "tests/tools/tess_paint_ops.h"

namespace tess_paint {
namespace {

const std::vector<std::string> kFillVariants = {"flood-fill", "fill-to-border", "replace-color"};
const std::vector<std::string> kNeedleVariants = {"color-extractor", "trans-color-extractor", "set-cursor-hot-spot"};
const std::vector<std::string> kFillStyles = {"rgb", "hue", "saturation", "image", "darken", "lighten"};

// The clip-art images of the run, as the main window keeps them between strokes.
TClipartList& ClipartImages() {
  static TClipartList list;
  return list;
}

void FillTool(Sheet& s, const StepArgs& a) {
  ToolBoxState& tools = Tools();
  tools.ColorSimilarity = a.Int("tolerance", 0, 100);
  tools.FillStyle = a.Choice("fill-style", kFillStyles);
  tools.FillImage = a.Text("fill-image");
  tools.Hollow = a.Flag("hollow");
  TBitmap32& canvas = s.doc.Canvas;
  // The "On" boxes of the brush style palette: a pattern picture or a gradient style.
  canvas.TextureFill = !a.Text("texture").empty();
  canvas.TextureFile = a.Text("texture");
  if (canvas.TextureFill) ReadPicture(canvas.TextureFile);  // a clear error for a bad file
  canvas.GradientStyle = a.Int("gradient", 0, 40);
  canvas.GradientAngle = a.Int("angle", 0, 359);
  canvas.GradientFill = canvas.GradientStyle > 0;
  try {
    RunTool(s, a, filltool, "fill-tool", kFillVariants);
  } catch (...) {
    canvas.TextureFill = canvas.GradientFill = false;
    throw;
  }
  canvas.TextureFill = canvas.GradientFill = false;
}

void ColorExtracterTool(Sheet& s, const StepArgs& a) {
  RunTool(s, a, NeedleTool, "color-extracter-tool", kNeedleVariants);
}

void MagnifyTool(Sheet& s, const StepArgs& a) { RunTool(s, a, ::MagnifyTool, "magnify-tool", {}); }

void ClipartLibraryTool(Sheet& s, const StepArgs& a) {
  ToolBoxState& tools = Tools();
  TClipartList& list = ClipartImages();
  if (!a.Text("stamp").empty()) {
    // A new list: its first picture is the one the preview shows and the press stamps.
    list.clear();
    std::stringstream files(a.Text("stamp"));
    std::string file;
    while (std::getline(files, file, ';'))
      if (!file.empty()) list.push_back(TClipartItem{LoadClipartFile(file), int32_t(list.size())});
    if (list.empty()) a.Bad("stamp");
    tools.StampImageIndex = 0;
    s.view.StampPicture() = list.front().Bitmap;
  }
  if (list.empty()) throw Exception("clipart-library-tool needs stamp=FILE;FILE...");
  tools.ClipartList = &list;
  tools.StampFlowRate = a.Int("flow", 0, 40);
  tools.StampContinuousFlow = a.Flag("continuous");
  tools.StampWhileIdle = a.Flag("idle");
  tools.StampSelectMode = a.Flag("order") ? 1 : 0;
  tools.StampReplaceRightColor = a.Flag("replace-right");
  RunTool(s, a, StampTool, "clipart-library-tool", {});
}

const OpFamily kOps({
    {"fill-tool",
     ToolKeys({{"tolerance", "0"},
               {"fill-style", "rgb"},
               {"fill-image", ""},
               {"texture", ""},
               {"gradient", "0"},
               {"angle", "0"},
               {"hollow", "0"}}),
     FillTool},
    {"color-extracter-tool", ToolKeys({}), ColorExtracterTool},
    {"magnify-tool", ToolKeys({}), MagnifyTool},
    {"clipart-library-tool",
     ToolKeys(
         {{"stamp", ""}, {"flow", "1"}, {"continuous", "0"}, {"idle", "0"}, {"order", "0"}, {"replace-right", "0"}}),
     ClipartLibraryTool},
});

}  // namespace
}  // namespace tess_paint
