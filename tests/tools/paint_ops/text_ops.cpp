// Text: the text tool's renderings (styled block, circle text, word-wrapped mask) through the
// FreeType text layer, drawn on a picture of their own and blended onto the image as the text
// tool's floating text is.

#include <string>

#include "paint/bitmap32.h"
#include "paint/freetype_text.h"
#include "paint/styled_text.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

// The tool draws with the desktop's fonts from the start.
const bool kTextLayer = (InstallFreeTypeText(), true);

// "\n" in a step is a carriage return, the text tool's line break.
std::string StepText(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

void Text(Sheet& s, const StepArgs& a) {
  TBitmap32& canvas = s.doc.Canvas;
  TBitmap32 picture(1, 1);
  picture.Font.Name = a.Text("font");
  picture.Font.Size = a.Int("size", 1, 400);
  picture.Font.Style = a.FontStyle("style");
  picture.TextEdge = a.Int("edge", 0, 4);
  picture.Settextdir(static_cast<TTextDir>(a.Choice("align", {"left", "center", "right"})));
  picture.Hollow = a.Flag("hollow");
  const std::string text = StepText(a.Text("text"));
  const TColor32 color = a.Color("color"), color2 = a.Color("color2");
  int x = a.Int("x", -65535, 65535), y = a.Int("y", -65535, 65535);
  switch (a.Int("variant", 0, 3)) {
    case 0:
      picture.DrawStyledText(0, 0, text, color, color2, picture.Hollow);
      break;
    case 1: {
      picture.SetSize(canvas.Width(), canvas.Height());
      TRect bounds;
      picture.DrawCircleText(a.Int("radius", 1, 65535), a.Int("angle", -3600, 3600), text, a.Flag("centred"), color,
                             color2, false, bounds);
      x = y = 0;
      break;
    }
    case 3:
      picture.SetSize(canvas.Width(), canvas.Height());
      picture.RenderTextMask(text, picture.Hollow, color2, color);
      x = y = 0;
      break;
    default:
      a.Bad("variant");
  }
  picture.DrawMode = dmCustom;
  picture.OnPixelCombine = [](TColor32 f, TColor32& b, uint32_t m) { b = CompositeOver(f, b, m); };
  picture.DrawToAt(canvas, x, y);
  Commit(s);
}

const OpFamily kTextOps({
    {"text",
     {{"text", "Text"},
      {"x", "0"},
      {"y", "0"},
      {"font", "Arial"},
      {"size", "12"},
      {"style", ""},
      {"color", "#000000"},
      {"color2", "#ffffff"},
      {"hollow", "1"},
      {"edge", "0"},
      {"align", "left"},
      {"variant", "0"},
      {"radius", "40"},
      {"angle", "0"},
      {"centred", "1"}},
     Text},
});

}  // namespace
