// The effects of the effects dialog: "effect name=<page>" with the page's controls as keys.
// A step runs the session as the Effects menu does: the page opened on the canvas, the keys
// set on the shown page, Apply `applies` times, OK, and the result written back to the canvas
// (opaque, the old transparency back while the page kept it, the paper colour under alpha 0).
// preview=1 writes the 122 x 89 preview instead.

#include <deque>
#include <string>
#include <vector>

#include "commands/effect_command.h"
#include "effects/effect_registry.h"
#include "effects/effect_session.h"
#include "paint/picture_ops.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

std::string ColorText(TColor32 c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06x%02x", c & 0xFFFFFFu, c >> 24);
  return text;
}

// The key's text as a value of its parameter.
double ValueOf(const StepArgs& a, const EffectParameter& p) {
  switch (p.kind) {
    case EffectParameter::kColor:
      return a.Color(p.key);
    case EffectParameter::kNumber:
      return a.Real(p.key, p.least, p.most);
    default:
      return a.Int(p.key, int(std::max(p.least, -2147483647.0)), int(std::min(p.most, 2147483647.0)));
  }
}

void RunEffect(Sheet& s, const StepArgs& a) {
  const EffectRegistry& registry = EffectRegistry::Instance();
  const Effect* effect = registry.Find(a.Text("name"));
  if (!effect || effect->operation != a.Text("name")) throw Exception("unknown effect '" + a.Text("name") + "'");
  TBitmap32& canvas = s.doc.Canvas;
  const TBitmap32 before(canvas);

  EffectSession session(registry);
  session.Fill(canvas, effect->page);
  session.Show();
  // The swatch's two colours also answer to the shared colour keys.
  std::string swatch;
  for (const EffectParameter& p : effect->parameters)
    if (p.kind == EffectParameter::kColor && swatch.empty()) swatch = p.key.substr(0, p.key.rfind('-'));
  for (const EffectParameter& p : effect->parameters) {
    if (p.kind == EffectParameter::kText) {
      // Only texts given: a folder fills its list, which an empty list key must not undo.
      if (a.Text(p.key) != p.defaultText) session.SetText(p.key, a.Text(p.key));
      continue;
    }
    session.SetValue(p.key, ValueOf(a, p));
  }
  if (!swatch.empty()) {
    if (!a.Text("color").empty()) session.SetValue(swatch + "-color", a.Color("color"));
    if (!a.Text("color2").empty()) session.SetValue(swatch + "-color2", a.Color("color2"));
  } else if (!a.Text("color").empty() || !a.Text("color2").empty()) {
    throw Exception("effect '" + effect->operation + "' has no colour swatch");
  }

  if (a.Flag("preview")) {
    session.Preview();
    canvas.Assign(session.PreviewImage());
  } else {
    const int applies = a.Int("applies", 1, 100);
    for (int i = 0; i < applies; ++i) session.Apply();
    WriteEffectBack(EffectSource::Canvas, canvas, session.Current(), before, session.KeepTransparency(),
                    Tools().PaperColor);
  }
  Commit(s);
}

// One operation per effect; the keys' defaults are the page's own.
std::vector<OpDef> EffectOps() {
  static std::deque<std::string> texts;  // the keys' names and defaults live as long as the tool
  auto keep = [](std::string t) { return texts.emplace_back(std::move(t)).c_str(); };
  std::vector<OpDef> ops;
  for (const Effect& e : EffectRegistry::Instance().Effects()) {
    OpDef op{"effect", {{"name", keep(e.operation)}}, RunEffect};
    for (const EffectParameter& p : e.parameters) {
      std::string def;
      if (p.kind == EffectParameter::kText)
        def = p.defaultText;
      else if (p.kind == EffectParameter::kColor)
        def = ColorText(TColor32(p.defaultValue));
      else
        def = std::to_string(static_cast<long long>(p.defaultValue));
      op.keys.push_back({keep(p.key), keep(def)});
    }
    for (KeyDef k : {KeyDef{"color", ""}, KeyDef{"color2", ""}, KeyDef{"applies", "1"}, KeyDef{"preview", "0"},
                     KeyDef{"seed", "1"}})
      op.keys.push_back(k);
    ops.push_back(std::move(op));
  }
  return ops;
}

const OpFamily kOps(EffectOps());

}  // namespace
