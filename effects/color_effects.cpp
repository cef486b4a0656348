// The pages of the Color submenu: brightness, contrast, hue, colour count, gamma, grey,
// posterize, threshold, halftone, line engrave, tint, equalize, spotlight and colour correction.

#include <algorithm>

#include "common/app_palette.h"
#include "effects/effect_pages.h"
#include "paint/effect_routines.h"

namespace {

using namespace effect_pages;

// The step reads the source r.S and writes the bitmap that OnTarget passes in, so the same lambda
// serves as Preview and Apply.
Effect Brightness() {
  Effect e;
  e.name = "Brightness";
  e.number = 0;
  e.helpTopic = 152;
  e.menu = EffectMenu::Color;
  e.parameters = {Bar("brightbar", "", -255, 255, 10),
                  Choice("radiogroup5", "",
                         {"Brighten/Darken All color channels", "Brighten/Darken only Red color channel",
                          "Brighten/Darken only Green color channel", "Brighten/Darken only Blue color channel"},
                         0)};
  auto step = [](EffectRun& r, TBitmap32& t) {
    const int ch = r.Int("radiogroup5");
    // Choice 0 switches all three channel flags on; choice 2 gives false, true, false and changes
    // green only. The order of the choices above is therefore fixed.
    r.engine->AdjustBrightness(t, *r.S, r.Int("brightbar"), ch == 0 || ch == 1, ch == 0 || ch == 2, ch == 0 || ch == 3);
  };
  e.Preview = e.Apply = OnTarget(step);
  return e;
}

Effect AutoContrast() {
  Effect e;
  e.name = "Auto Contrast";
  e.number = 1;
  e.helpTopic = 158;
  e.menu = EffectMenu::Color;
  // The amount 10 is written here and again in Apply; the two must stay equal for the preview to
  // show what Apply does.
  e.Preview = [](EffectRun& r) { PackPreview(r, [&](TBitmap32& b) { r.engine->AutoContrast(b, 10); }); };
  // Works on the current image itself, so repeated Applies build on each other.
  e.Apply = [](EffectRun& r) {
    r.engine->AutoContrast(*r.current, 10);
    CopyAs24(*r.current, *r.current);
  };
  return e;
}

// Two routines stand behind one page. "All Color Channels", item 3, runs HueSaturationLightness in
// place on a bitmap, while items 0 to 2 run AdjustHueSaturation from r.S into a separate target,
// with the item number as the channel.
Effect HueAndSaturation() {
  Effect e;
  e.name = "Hue and Saturation";
  e.number = 2;
  e.helpTopic = 3168;
  e.menu = EffectMenu::Color;
  e.parameters = {Choice("combobox1", "", {"Red", "Green", "Blue", "All Color Channels"}, 3),
                  Bar("huebar", "Hue:", -180, 180, 0), Bar("satbar", "Saturation:", -100, 100, 0),
                  Bar("hbrightbar", "Brightness:", -100, 100, 0)};
  e.Preview = [](EffectRun& r) {
    if (r.Int("combobox1") == 3) {
      PackPreview(r, [&](TBitmap32& b) {
        r.engine->HueSaturationLightness(b, r.Int("huebar"), r.Int("satbar"), r.Int("hbrightbar"));
      });
    } else {
      // The result goes straight into the preview bitmap r.P, with no PackPreview around it.
      r.engine->AdjustHueSaturation(*r.P, *r.S, r.Int("huebar"), r.Int("satbar"), r.Int("hbrightbar"),
                                    r.Int("combobox1"));
    }
  };
  e.Apply = [](EffectRun& r) {
    if (r.Int("combobox1") == 3) {
      // On the current image itself, which the working copy then follows.
      r.engine->HueSaturationLightness(*r.current, r.Int("huebar"), r.Int("satbar"), r.Int("hbrightbar"));
      CopyAs24(*r.current, *r.current);
      r.C->Assign(*r.current);
    } else {
      // Here the result is made in the working copy first and CurrentFromC follows, the reverse of
      // the branch above, where the current image is changed first and r.C is assigned from it.
      r.engine->AdjustHueSaturation(*r.C, *r.S, r.Int("huebar"), r.Int("satbar"), r.Int("hbrightbar"),
                                    r.Int("combobox1"));
      CurrentFromC(r);
    }
  };
  return e;
}

Effect ReduceColors() {
  Effect e;
  e.name = "Reduce Colors";
  e.number = 3;
  e.helpTopic = 156;
  e.menu = EffectMenu::Color;
  // No Preview is set for this effect, so the bar's value is used only when Apply runs.
  e.parameters = {Bar("colorsbar", "Number of colors:", 2, 256, 16, "colorsedit", false)};
  e.Apply = [](EffectRun& r) { PackApply(r, [&](TBitmap32& b) { r.engine->ReduceColors(b, r.Int("colorsbar")); }); };
  return e;
}

Effect GammaCorrection() {
  Effect e;
  e.name = "Gamma Correction";
  e.number = 4;
  e.helpTopic = 3165;
  e.menu = EffectMenu::Color;
  e.parameters = {
      Bar("gammabrightbar", "Brightness:", -255, 255, 0, "edit6"), Bar("gammacbar", "Contrast:", -255, 255, 0, "edit7"),
      Bar("gammaredbar", "Gamma Red:", 0, 255, 0, "edit8"), Bar("gammagreenbar", "Gamma Green:", 0, 255, 0, "edit9"),
      Bar("gammabluebar", "Gamma Blue:", 0, 255, 0, "edit10")};
  // GammaCorrect takes red, green, blue, contrast and then brightness, whereas the page lists
  // brightness and contrast first. All five are plain integers, so a swapped pair would compile
  // without a word.
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    r.engine->GammaCorrect(t, *r.S, r.Int("gammaredbar"), r.Int("gammagreenbar"), r.Int("gammabluebar"),
                           r.Int("gammacbar"), r.Int("gammabrightbar"));
  });
  return e;
}

Effect ConvertToGrays() {
  Effect e;
  e.name = "Convert to Grays";
  e.number = 6;
  e.helpTopic = 3166;
  e.menu = EffectMenu::Color;
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) { r.engine->ColorToGray(t, *r.S); });
  return e;
}

Effect Posterize() {
  Effect e;
  e.name = "Posterize";
  e.number = 7;
  e.helpTopic = 3179;
  e.menu = EffectMenu::Color;
  e.parameters = {Bar("posterizebar", "", 0, 255, 205, "", false)};
  // Posterize is given no source: it changes what the target already holds, unlike ConvertToGrays,
  // which reads r.S.
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) { r.engine->Posterize(t, r.Int("posterizebar")); });
  return e;
}

Effect Threshold() {
  Effect e;
  e.name = "Threshold";
  e.number = 8;
  e.helpTopic = 3185;
  e.menu = EffectMenu::Color;
  // The name is the key by which both lambdas below read the value, so its spelling has to stay
  // the same in all three places.
  e.parameters = {Bar("threshholdbar", "", 0, 255, 120)};
  e.Preview = [](EffectRun& r) {
    PackPreview(r, [&](TBitmap32& b) { r.engine->Threshold(b, r.Int("threshholdbar")); });
  };
  e.Apply = [](EffectRun& r) { PackApply(r, [&](TBitmap32& b) { r.engine->Threshold(b, r.Int("threshholdbar")); }); };
  return e;
}

Effect Halftone() {
  Effect e;
  e.name = "Halftone";
  e.number = 9;
  e.helpTopic = 3167;
  e.menu = EffectMenu::Color;
  e.Preview = [](EffectRun& r) { PackPreview(r, [&](TBitmap32& b) { r.engine->Halftone(b); }); };
  e.Apply = [](EffectRun& r) { PackApply(r, [&](TBitmap32& b) { r.engine->Halftone(b); }); };
  return e;
}

// White lines across the picture (a pen line leaves out its end point, so the last column
// keeps its pixel), then the threshold at the detail level.
void Engrave(EffectRun& r, TBitmap32& b) {
  // A positive density spaces the lines out: 1 whitens rows 0, 2, 4 and 3 whitens rows 0, 4, 8.
  // Zero or less packs them: -d + 2 white rows, then one row left as it was. So 0 whitens rows 0,
  // 1, 3, 4, 6, 7 and -2 whitens rows 0 to 3 and leaves row 4.
  const int d = r.Int("linesizebar");
  for (int y = 0, i = 0; y < b.Height();) {
    TColor32* row = b.ScanLine(y);
    // The max keeps the end of the range from falling before its start when the bitmap has no
    // width.
    std::fill(row, row + std::max(b.Width() - 1, 0), 0xFFFFFFFFu);
    if (d > 0) {
      y += d + 1;
    } else if (i < -d + 1) {
      y += 1;
      i += 1;
    } else {
      // This step passes over the one row that keeps its picture, and i starts again for the next
      // group.
      y += 2;
      i = 0;
    }
  }
  r.engine->Threshold(b, r.Int("engravebar"));
}

Effect LineEngrave() {
  Effect e;
  e.name = "Line Engrave";
  e.number = 10;
  e.helpTopic = 3162;
  e.menu = EffectMenu::Color;
  // Density runs from 12 white rows for each one kept, at -10, to one white row in 11, at 10.
  e.parameters = {Bar("engravebar", "Detail:", 0, 255, 120), Bar("linesizebar", "Density:", -10, 10, 1)};
  e.Preview = [](EffectRun& r) { PackPreview(r, [&](TBitmap32& b) { Engrave(r, b); }); };
  e.Apply = [](EffectRun& r) { PackApply(r, [&](TBitmap32& b) { Engrave(r, b); }); };
  return e;
}

Effect Equalize() {
  Effect e;
  e.name = "Equalize";
  e.number = 5;
  e.helpTopic = 3221;
  e.menu = EffectMenu::Color;
  // The channel only chooses which histogram the page shows.
  e.parameters = {Choice("radiogroup7", "", {"Red", "Green", "Blue", "Gray"}, 3, false)};
  e.Apply = [](EffectRun& r) { PackApply(r, [&](TBitmap32& b) { r.engine->Equalize(b); }); };
  return e;
}

void SpotlightStep(EffectRun& r, TBitmap32& t) {
  const int x = r.ScaledX("spinedit37"), y = r.ScaledY("spinedit38");
  const int w = r.ScaledX("spinedit35");
  // The height goes through as given: the page scales only the middle point and the width.
  const int h = r.Int("spinedit36");
  const TColor32 color = r.Color("mfshape6-color");
  // Glare uses the width alone; the height matters only to the diffuse light.
  if (r.Flag("radiobutton6")) {
    r.engine->DrawGlare(t, *r.S, color, x, y, w, 64, 32);
  } else {
    // A preview with no width or height left leaves the target as it came. Apply has no such exit
    // and passes the values on.
    if (r.preview && (w <= 0 || h <= 0)) return;
    // The lit rectangle takes its size from the bitmap of the run at hand, r.R for a preview and
    // r.undo for Apply, to match the coordinates scaled above.
    const TBitmap32& area = r.preview ? *r.R : *r.undo;
    r.engine->ApplyLighting(t, *r.S, x, y, w, h, 0, {0, 0, area.Width(), area.Height()}, color, true);
  }
}

Effect Spotlight() {
  Effect e;
  e.name = "SpotLight";
  e.page = "Spotlight";
  e.number = 40;
  e.helpTopic = 3227;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Color;
  // Swatch supplies the first parameters, and the loop appends the rest. SpotlightStep reads the
  // colour under the swatch's name with "-color" added.
  e.parameters = Swatch("mfshape6", kSilver);
  // The scaled kinds here have to agree with SpotlightStep, which reads width and middle through
  // ScaledX and ScaledY but the height through Int. Of the two exclusive buttons only radiobutton6
  // is read; Diffuse is simply its absence.
  for (P p : {Spot("spinedit35", "Width:", 1, 10000, 32, P::kScaledX), Bar("spinedit36", "Height:", 1, 10000, 32),
              Spot("spinedit37", "Middle X:", -65535, 65535, 0, P::kScaledX),
              Spot("spinedit38", "Middle Y:", -65535, 65535, 0, P::kScaledY),
              Exclusive("radiobutton5", "Diffuse", "light", true), Exclusive("radiobutton6", "Glare", "light", false)})
    e.parameters.push_back(p);
  e.Preview = e.Apply = OnTarget(SpotlightStep);
  return e;
}

// The gradient tint: the picture in grey, each grey level replaced by its entry of a palette
// rebuilt from the tint colour, which stays the program's palette afterwards.
void GradientTint(EffectRun& r, TBitmap32& t) {
  // Grey comes first because the loop below uses the red byte alone as the grey level.
  r.engine->ColorToGray(t, *r.S);
  const std::array<TColor32, 256> ramp =
      BuildTintPalette(r.Color("mfshape1-color"), r.Flag("checkbox9"), r.Flag("checkbox10"));
  PaletteEntries entries{};
  for (size_t i = 0; i < 256; ++i) entries[i] = {RedOf(ramp[i]), GreenOf(ramp[i]), BlueOf(ramp[i]), 0};
  // Preview and Apply share this function, so merely previewing the gradient already replaces the
  // program's palette.
  SetAppPaletteEntries(entries, 256);
  for (int y = 0; y < t.Height(); ++y) {
    TColor32* row = t.ScanLine(y);
    // Grey level 200 becomes ramp[200]. A byte cannot exceed 255, so the index stays within the
    // 256 entries.
    for (int x = 0; x < t.Width(); ++x) row[x] = ramp[RedOf(row[x])];
  }
}

Effect Tint() {
  Effect e;
  e.name = "Tint";
  e.number = 39;
  e.helpTopic = 3186;
  e.menu = EffectMenu::Color;
  e.parameters = Swatch("mfshape1", kSilver);
  // The last two boxes take effect only with the first one ticked, as GradientTint alone reads
  // them. The plain tint works on the target directly and leaves the palette alone.
  for (P p : {Check("checkbox8", "Map to a 256 color gradient palette", false),
              Check("checkbox9", "Lighten the first 128 colors in the palette", false),
              Check("checkbox10", "Darken the last 128 colors in the palette", false)})
    e.parameters.push_back(p);
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    if (r.Flag("checkbox8"))
      GradientTint(r, t);
    else
      t.Tint(r.Color("mfshape1-color"));
  });
  return e;
}

Effect ColorCorrection() {
  Effect e;
  e.name = "Color Correction";
  e.number = 45;
  e.menu = EffectMenu::Color;
  e.parameters = {
      Choice("spskincombobox1", "Color Correction:",
             {"Balance", "Gamma", "Saturation", "Reduce Red from Green", "Reduce Blue from Green",
              "Reduce Green from Red", "Reduce Blue from Red", "Reduce Red from Blue", "Reduce Green from Blue"},
             0, false)};
  // No preview: the page shows the picture as it is.
  e.Apply = [](EffectRun& r) {
    const int item = r.Int("spskincombobox1");
    // The source is taken afresh from the current image, so each Apply builds on the one before.
    r.S->Assign(*r.current);
    // The first three items have fixed arguments. The six "Reduce" items pass their place in the
    // list instead: item 3 gives 1 and item 8 gives 6, so a new item cannot go between them
    // without changing this.
    if (item == 0)
      Couleurs(*r.S, 0, 0, 8, 0);
    else if (item == 1)
      Couleurs(*r.S, 18, 18, 1, 18);
    else if (item == 2)
      Couleurs(*r.S, 10, 10, 6, 10);
    else
      Couleurs(*r.S, item - 2, 0, 7, 0);
    // Couleurs has changed r.S in place; the working copy and the current image both take the
    // result from it.
    r.C->Assign(*r.S);
    CopyAs24(*r.current, *r.S);
  };
  return e;
}

}  // namespace

// The order of this list sets the menu, not the effects' numbers: Equalize is number 5 but is
// registered twelfth, after Tint with number 39.
void RegisterColorEffects(EffectRegistry& registry) {
  // The Color submenu's order.
  for (Effect (*make)() : {Brightness, AutoContrast, HueAndSaturation, ReduceColors, GammaCorrection, ConvertToGrays,
                           Posterize, Threshold, Halftone, LineEngrave, Tint, Equalize, Spotlight, ColorCorrection})
    registry.Register(make());
}
