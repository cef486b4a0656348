// The 3D scene dialog's rendering: one object of the scene, lit by the dialog's light, rendered
// off screen at the image's size as OK renders it, and its layer (the lit pass with the mask's
// intensity as alpha) put over the image, or either pass written as the picture.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/object3d_form.h"
#include "effects/scene3d_engine.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

const std::vector<std::string> kKinds = {"cube", "pyramid", "cone", "sphere", "text", "cylinder", "disk"};

// x,y,z reals within +-limit.
void Triple(const StepArgs& a, const std::string& key, double limit, float out[3]) {
  std::stringstream in(a.Text(key));
  std::string part;
  for (int i = 0; i < 3; ++i) {
    if (!std::getline(in, part, ',')) a.Bad(key);
    char* end = nullptr;
    const double d = std::strtod(part.c_str(), &end);
    if (part.empty() || *end != '\0' || !(std::abs(d) <= limit)) a.Bad(key);
    out[i] = float(d);
  }
  if (std::getline(in, part, ',')) a.Bad(key);
}

void Scene3d(Sheet& s, const StepArgs& a) {
  std::unique_ptr<Tentity> e = MakeEntity(T3DKind(a.Choice("kind", kKinds)), kOffscreenListBase);
  e->SetPosition(float(a.Real("x", -1000, 1000)), float(a.Real("y", -1000, 1000)), float(a.Real("z", -1000, 1000)));
  e->Rotation[0] = float(a.Real("rx", -36000, 36000));
  e->Rotation[1] = float(a.Real("ry", -36000, 36000));
  e->Rotation[2] = float(a.Real("rz", -36000, 36000));
  const char* scales[3] = {"sx", "sy", "sz"};
  for (int i = 0; i < 3; ++i)
    if (!a.Text(scales[i]).empty()) e->Scale[i] = float(a.Real(scales[i], -1000, 1000));
  e->Sides = a.Int("sides", 3, 100);
  const TColor32 c = a.Color("color");
  e->SetColor(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
  e->Mode = a.Flag("wireframe") ? 1 : 2;
  if (e->Kind() == k3dText) {
    auto& text = static_cast<T3Dtext&>(*e);
    e->Text = a.Text("text");
    text.SetText(e->Text);
    if (!a.Text("font").empty()) text.Font.FaceName = a.Text("font").substr(0, 31);
    // The depth edit's value, a fifth of it the extrusion, as "Preview text extrusion" sets it.
    if (!a.Text("depth").empty()) text.Extrusion = float(a.Int("depth", 0, 100)) / 5;
  }
  Tlight light(1);
  SetUpSceneLight(light);
  Triple(a, "light", 1e4, light.Point);
  light.Kind = a.Flag("ambient") ? 2 : 1;

  TBitmap32& canvas = s.doc.Canvas;
  TBitmap32 mask, colour;
  mask.Assign(canvas);
  colour.Assign(canvas);
  RenderSceneToBitmaps({e.get()}, {&light}, mask, colour);
  switch (a.Choice("pass", {"layer", "mask", "color"})) {
    case 0: {
      TBitmap32 layer = ComposeSceneLayer(colour, mask);
      layer.SetDrawMode(dmBlend);
      layer.DrawToAt(canvas, 0, 0);
      break;
    }
    case 1:
      canvas.Assign(mask);
      break;
    default:
      canvas.Assign(colour);
      break;
  }
  Commit(s);
}

const OpFamily kOps({{"3d-scene",
                      {{"kind", "sphere"},
                       {"x", "0"},
                       {"y", "0"},
                       {"z", "-5"},
                       {"rx", "0"},
                       {"ry", "0"},
                       {"rz", "0"},
                       {"sx", ""},
                       {"sy", ""},
                       {"sz", ""},
                       {"sides", "12"},
                       {"color", "#ff0000"},
                       {"wireframe", "0"},
                       {"light", "0,0,0"},
                       {"ambient", "0"},
                       {"text", "Marrowfine"},
                       {"font", ""},
                       {"depth", ""},
                       {"pass", "layer"}},
                      Scene3d}});

}  // namespace
