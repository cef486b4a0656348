// The software renderer's polygon shapes: the 3D Object tool's variants 0 to 3 through
// Render3DShape, with the main window's renderer as the program makes it, and the layer
// committed into the image.

#include <sstream>
#include <string>
#include <vector>

#include "editor/tools/object3d_shapes.h"
#include "paint/bitmap_layer.h"
#include "paint/soft3d_layer.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

const std::vector<std::string> kModes = {"wireframe", "solid", "solid-shade", "solid-texture", "shaded-texture"};

// x,y,z reals within +-limit.
TGMPPoint Triple(const StepArgs& a, const std::string& key, double limit) {
  std::stringstream in(a.Text(key));
  std::string part;
  double v[3];
  for (double& d : v) {
    if (!std::getline(in, part, ',')) a.Bad(key);
    char* end = nullptr;
    d = std::strtod(part.c_str(), &end);
    if (part.empty() || *end != '\0' || !(std::abs(d) <= limit)) a.Bad(key);
  }
  if (std::getline(in, part, ',')) a.Bad(key);
  return {float(v[0]), float(v[1]), float(v[2])};
}

void Render3D(Sheet& s, const StepArgs& a) {
  T3DShapeRequest request;
  request.Variant = a.Int("variant", 0, 3);
  request.Band = Box(s, a);
  if (!a.Text("mode").empty()) request.Mode = TRenderMode(a.Choice("mode", kModes));
  s.state.PrimaryColor = a.Color("color");
  s.state.SecondaryColor = a.Color("color2");
  s.doc.Canvas.Hollow = a.Flag("hollow");
  const double strength = a.Real("strength", -1e6, 1e6);
  const bool lit = !a.Text("light").empty(), turned = !a.Text("rotate").empty();
  const TGMPPoint light = lit ? Triple(a, "light", 1e6) : TGMPPoint{},
                  turn = turned ? Triple(a, "rotate", 1e3) : TGMPPoint{};

  TGMP renderer;
  SetUpMainRenderer(renderer);
  // The main window's BeforeFlip: the picture goes into the document's 3D layer.
  renderer.BeforeFlip = [&s](TCanvas& back) {
    if (TBitmapLayer* layer = Find3DLayer(s.view.ObjectLayers())) TakeRenderedPicture(back, *layer->Bitmap);
  };
  renderer.LightStrength = float(strength);
  if (lit) renderer.SetLightDirection(light, {0, 0, 0});
  if (!a.Text("texture").empty()) {
    renderer.LoadTexture(TexturePicture(ReadPicture(a.Text("texture"))));
    request.Textured = true;
  }
  TBitmapLayer& layer = Render3DShape(s.doc, s.state, s.view, renderer, request);
  // The rotation buttons: one turn about each axis given, each drawn as they draw it.
  const float angles[3] = {turn.x, turn.y, turn.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (angles[axis] == 0) continue;
    renderer.Clear();
    renderer.RotateObject(*layer.Object3D.Object, axis == 0, axis == 1, axis == 2, angles[axis]);
    renderer.RenderObject(*layer.Object3D.Object);
    renderer.Flip();
  }
  // The floating layer merged into the image at its place.
  const TFloatRect at = layer.Location();
  layer.Bitmap->SetDrawMode(dmBlend);
  layer.Bitmap->SetMasterAlpha(uint32_t(layer.Intensity));
  layer.Bitmap->DrawToAt(s.doc.Canvas, int(std::lround(at.Left)), int(std::lround(at.Top)));
  s.view.ObjectLayers().Delete(&layer);
  Commit(s);
}

const OpFamily kOps({{"3d-render",
                      {{"variant", "0"},
                       {"x1", "0"},
                       {"y1", "0"},
                       {"x2", "right"},
                       {"y2", "bottom"},
                       {"color", "#000000"},
                       {"color2", "#ffffff"},
                       {"mode", ""},
                       {"hollow", "0"},
                       {"light", ""},
                       {"strength", "0.01"},
                       {"rotate", ""},
                       {"texture", ""}},
                      Render3D}});

}  // namespace
