// Fuzzy shapes, 3D buttons and bevelled shapes: the Fuzzy Circle, Fuzzy Rectangle and 3D
// Shapes tools. `color` is the fill or face colour, `color2` the band, button or shape colour.

#include <string>
#include <vector>

#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

const std::vector<std::string> kFades = {"single", "double", "reverse-single", "reverse-double"};

void FuzzyRectangle(Sheet& s, const StepArgs& a) {
  const int width = a.Int("width", 0, 300), fade = a.Choice("fade", kFades), alpha = a.Int("alpha", 0, 255);
  RunShape(s, a, [&](TBitmap32& c, const TRect& b) {
    c.linewidth = uint16_t(width);
    c.DrawFuzzyRectangle(b.Left, b.Top, b.Right, b.Bottom, a.Color("color2"), a.Color("color"), fade, alpha);
  });
}

void FuzzyCircle(Sheet& s, const StepArgs& a) {
  const int width = a.Int("width", 0, 300), fade = a.Choice("fade", kFades), alpha = a.Int("alpha", 0, 255);
  const bool whiteGround = a.Flag("white-ground");
  RunShape(s, a, [&](TBitmap32& c, const TRect& b) {
    c.linewidth = uint16_t(width);
    c.DrawFuzzyEllipse(b.Left, b.Top, b.Right, b.Bottom, a.Color("color"), a.Color("color2"), fade, whiteGround, alpha);
  });
}

// Styles 0 to 8 are the 3D buttons, 9 to 28 the bevelled shapes 1 to 20. Every key is checked
// before anything is drawn, whichever routine the style picks.
void Shapes3D(Sheet& s, const StepArgs& a) {
  const int style = a.Int("style", 0, 28), width = a.Int("width", 0, 300), alpha = a.Int("alpha", 0, 255);
  const int shade = a.Int("shade", -255, 255), sides = a.Int("sides", 3, 50);
  const int lightAngle = a.Int("light-angle", 0, 359), cornerRadius = a.Int("corner-radius", 0, 1000);
  const int radius = a.Int("radius", 1, 100), gradientShade = a.Int("gradient-shade", 0, 1000);
  const bool clearFace = a.Flag("clear-face");
  const TColor32 color = a.Color("color"), color2 = a.Color("color2");
  RunShape(s, a, [&](TBitmap32& c, const TRect& b) {
    c.linewidth = uint16_t(width);
    c.ShadeAmount = shade;
    c.PolygonSides = sides;
    c.LightAngle = lightAngle;
    c.CornerRadius = cornerRadius;
    if (style <= 8) {
      c.ButtonStyle = style;
      c.Draw3DButton(b.Left, b.Top, b.Right, b.Bottom, color, color2, alpha);
    } else {
      c.BevelStyle = uint8_t(style - 8);
      c.DrawBevelShape(b.Left, b.Top, b.Right, b.Bottom, color, color2, "", alpha, radius, clearFace, gradientShade);
    }
  });
}

const OpFamily kOps({
    {"fuzzy-rectangle", ShapeKeys({{"fade", "single"}}), FuzzyRectangle},
    {"fuzzy-circle", ShapeKeys({{"fade", "single"}, {"white-ground", "0"}}), FuzzyCircle},
    {"3d-shapes",
     ShapeKeys({{"style", "0"},
                {"shade", "80"},
                {"sides", "6"},
                {"light-angle", "90"},
                {"corner-radius", "50"},
                {"radius", "50"},
                {"clear-face", "0"},
                {"gradient-shade", "0"}}),
     Shapes3D},
});

}  // namespace
