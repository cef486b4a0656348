// The shadow and background dialogs as steps: "shadow" builds the shadow as the dialog does
// with its controls as keys (the view unzoomed, the shadow placed by offset and direction) and
// composes the image as the Shadow command does; "background image=FILE" takes the file as
// Import does and composes it behind the image on the rectangle x1 y1 x2 y2 (image pixels,
// the whole image when left empty).

#include <string>

#include "commands/decoration_commands.h"
#include "effects/background_form.h"
#include "effects/shadow_form.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

bool Is32Bit(const Sheet& s) { return s.doc.DepthIndex == 4; }

void Shadow(Sheet& s, const StepArgs& a) {
  TBitmap32& canvas = s.doc.Canvas;
  const int w = canvas.Width(), h = canvas.Height();
  ShadowShape shape;
  shape.color = a.Color("color");
  shape.fuzziness = a.Int("gaugebar2", 0, 32);
  shape.brightness = a.Int("gaugebar3", 0, 255);
  shape.useGradient = a.Int("combobox2", 0, 1) == 1;
  shape.gradientStyle = 14 + IntOr(a, "gradient", 0, 0, 26);
  const TPoint d = ShadowDirectionOffset(a.Int("combobox1", 0, 8), a.Int("gaugebar1", 1, 30));
  ShadowAnswer answer;
  const float left = float(-(w / 2) + d.X), top = float(-(h / 2) + d.Y);
  answer.shadow = {BuildShadowPicture(canvas, shape), {left, top, left + 2 * w, top + 2 * h}, 1};
  answer.icon = {canvas, {0, 0, float(w), float(h)}, 1};
  answer.iconIntensity = std::max(1, a.Int("gaugebar4", 0, 255));  // the layer's least intensity
  answer.color = shape.color;
  ComposeShadow(canvas, answer, Is32Bit(s), Tools().PaperColor);
  Commit(s);
}

void Background(Sheet& s, const StepArgs& a) {
  TBitmap32& canvas = s.doc.Canvas;
  const int w = canvas.Width(), h = canvas.Height();
  BackgroundAnswer answer;
  const int x1 = IntOr(a, "x1", 0, -65535, 65535), y1 = IntOr(a, "y1", 0, -65535, 65535);
  const int x2 = IntOr(a, "x2", w, -65535, 65535), y2 = IntOr(a, "y2", h, -65535, 65535);
  answer.background = {
      ImportedBackground(ReadPicture(a.Text("image"))), {float(x1), float(y1), float(x2), float(y2)}, 1};
  answer.icon = {canvas, {0, 0, float(w), float(h)}, 1};
  answer.iconIntensity = std::max(1, a.Int("gaugebar4", 0, 255));
  ComposeBackground(canvas, answer, Tools().PaperColor);
  Commit(s);
}

const OpFamily kOps({
    {"shadow",
     {{"gaugebar1", "2"},
      {"combobox1", "0"},
      {"gaugebar2", "2"},
      {"gaugebar3", "10"},
      {"gaugebar4", "255"},
      {"combobox2", "0"},
      {"gradient", ""},
      {"color", "#000000"}},
     Shadow},
    {"background", {{"image", ""}, {"gaugebar4", "255"}, {"x1", ""}, {"y1", ""}, {"x2", ""}, {"y2", ""}}, Background},
});

}  // namespace
