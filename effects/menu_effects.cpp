// The two pages the Effects menu lists itself: the user's own 5 x 5 filter and the plug-ins.

#include "effects/effect_pages.h"

namespace {

using namespace effect_pages;

// The grid's spin edits, row by row from the top-left.
std::string GridKey(int i) { return "spinedit" + std::to_string(3 + i); }

Effect UserDefined() {
  Effect e;
  e.name = "User Defined";
  e.number = 24;
  e.helpTopic = 3187;
  e.menu = EffectMenu::Main;
  for (int i = 0; i < 25; ++i) e.parameters.push_back(Bar(GridKey(i), "", -200, 200, 0, "", false));
  e.parameters.push_back(Bar("spinedit28", "Bias factor to apply to filter", -255, 255, 0, "", false));
  e.parameters.push_back(Bar("spinedit39", "Divisor", -300, 300, 1, "", false));
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    ConvolutionKernel k{};
    for (int i = 0; i < 25; ++i) k[size_t(i)] = r.Int(GridKey(i));
    r.engine->Convolve(t, *r.S, k, r.Int("spinedit39"), r.Int("spinedit28"));
  });
  return e;
}

Effect Plugins() {
  Effect e;
  e.name = "Plugins";
  e.number = 32;
  e.helpTopic = 3224;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Main;
  e.parameters = {TextOf("edit3", "Plug-in folder"), TextOf("listbox3", "Plug-in")};
  // The plug-in host runs the chosen entry; without a host or an entry nothing changes.
  e.Apply = [](EffectRun& r) {
    if (!r.services->RunPlugin || r.Text("listbox3").empty() || !r.services->RunPlugin(*r.C, *r.texts)) {
      r.changed = false;
      return;
    }
    CurrentFromC(r);
  };
  return e;
}

}  // namespace

void RegisterMenuEffects(EffectRegistry& registry) {
  registry.Register(UserDefined());
  registry.Register(Plugins());
}
