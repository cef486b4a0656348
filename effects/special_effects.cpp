// The pages of the Special submenu: noise, motion, oil paint, whirlpool, ripple, pinch, melt,
// solarize and watermark.

#include <cctype>
#include <filesystem>

#include "effects/effect_pages.h"
#include "platform/messages.h"

namespace {

using namespace effect_pages;

Effect AddNoise() {
  Effect e;
  e.name = "Add Noise";
  e.number = 19;
  e.helpTopic = 3174;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Bar("nredbar", "Red:", 0, 255, 30, "nrededit"), Bar("ngreenbar", "Green:", 0, 255, 30, "ngreenedit"),
                  Bar("nbluebar", "Blue:", 0, 255, 30, "nblueedit"), Check("checkbox11", "Maximum Effect", false),
                  Check("checkbox12", "Apply Effect using only Gray values", false)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // The tick overrides the three bars: TColor32(-1) has all bits set, which is 255 in every
    // channel. Otherwise the bars give the colour and alpha is fixed at 255.
    const TColor32 amount = r.Flag("checkbox11") ? TColor32(-1)
                                                 : MakeColor32(uint8_t(r.Int("nredbar")), uint8_t(r.Int("ngreenbar")),
                                                               uint8_t(r.Int("nbluebar")), 255);
    r.engine->AddNoise(t, amount, r.Flag("checkbox12"));
  });
  return e;
}

Effect Motion() {
  Effect e;
  e.name = "Motion";
  e.number = 20;
  e.helpTopic = 3173;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Exclusive("zoom", "Zoom (shrinks image)", "motion", true),
                  Exclusive("radial", "Radial (rotates image around center)", "motion", false),
                  Exclusive("linear", "Linear (moves image along a straight path)", "motion", false),
                  Bar("motionbar", "Amount:", 2, 50, 2, "motionedit"),
                  Bar("anglebar", "Angle:", 0, 360, 45, "angleedit")};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // The exclusive flags become one mode number: linear 0, zoom 1, radial 2. Zoom is the
    // fallback, so the mode is 1 also when no flag is set.
    const int mode = r.Flag("radial") ? 2 : r.Flag("linear") ? 0 : 1;
    TBitmap32 source(r.preview ? *r.R : *r.C);  // the blur changes its source
    r.engine->MotionBlur(t, source, *r.S, r.Int("motionbar"), r.Int("anglebar"), mode);
  });
  return e;
}

Effect OilPaint() {
  Effect e;
  e.name = "Oil Paint";
  e.number = 21;
  e.helpTopic = 3175;
  e.menu = EffectMenu::Special;
  e.parameters = {Bar("oilbar", "", 1, 10, 1)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) { r.engine->OilPaint(t, *r.S, r.Int("oilbar")); });
  return e;
}

Effect Whirlpool() {
  Effect e;
  e.name = "Whirlpool";
  e.number = 25;
  e.helpTopic = 3189;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Bar("whirlpoolbar", "", 1, 30, 10),
                  Choice("radiogroup6", "Spiral Direction", {"Clockwise", "Counter Clockwise"}, 0),
                  Spot("spinedit40", "Center X:", -65535, 65535, 0, P::kScaledX),
                  Spot("spinedit41", "Center Y:", -65535, 65535, 0, P::kScaledY)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // The engine gets the index of the choice, 0 for "Clockwise" and 1 for "Counter Clockwise", so
    // the order of the captions matters.
    r.engine->Whirlpool(t, *r.S, r.Int("whirlpoolbar"), r.Int("radiogroup6"), r.ScaledX("spinedit40"),
                        r.ScaledY("spinedit41"));
  });
  return e;
}

Effect Ripple() {
  Effect e;
  e.name = "Ripple";
  e.number = 26;
  e.helpTopic = 3181;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Bar("ampbar", "Amplitude:", 1, 100, 6), Bar("wavelenbar", "Wave Length:", 1, 200, 6),
                  Bar("phasebar", "Wave Phases:", 0, 360, 2), Check("checkbox2", "Reflect", false)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    r.engine->Ripple(t, *r.S, r.Int("ampbar"), r.Int("wavelenbar"), r.Int("phasebar"), r.Flag("checkbox2"));
  });
  return e;
}

Effect Pinch() {
  Effect e;
  e.name = "Pinch";
  e.number = 27;
  e.helpTopic = 3177;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Bar("pinchbar", "Pinch Degree:", -100, 100, 20), Bar("radiusbar", "Pinch Size:", 1, 100, 20),
                  Bar("twistbar", "Twist Degree:", -360, 360, 0),
                  Spot("spinedit42", "Center X:", -65535, 65535, 0, P::kScaledX),
                  Spot("spinedit43", "Center Y:", -65535, 65535, 0, P::kScaledY)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // The bars hold whole percents and the engine gets fractions: -100..100 becomes -1.0..1.0, and
    // the default 20 becomes 0.2. Dividing by 100 instead of 100.0 would turn 20 into 0. The two
    // centre coordinates are not neighbours here: X comes second after S, Y comes last.
    r.engine->Pinch(t, *r.S, r.ScaledX("spinedit42"), r.Int("twistbar"), r.Int("pinchbar") / 100.0,
                    r.Int("radiusbar") / 100.0, r.ScaledY("spinedit43"));
  });
  return e;
}

Effect Melt() {
  Effect e;
  e.name = "Melt";
  e.number = 23;
  e.helpTopic = 3222;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Bar("gaugebar2", "", 1, 40, 15)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // The function stays empty in a preview, or when the services offer no Progress, so only a
    // final run reports how far it is.
    std::function<void(int, int)> progress;
    if (!r.preview && r.services->Progress) progress = r.services->Progress;
    r.engine->Melt(t, *r.S, r.Int("gaugebar2"), progress);
  });
  return e;
}

Effect Solarize() {
  Effect e;
  e.name = "Solarize";
  e.number = 28;
  e.helpTopic = 3225;
  e.menu = EffectMenu::Special;
  e.parameters = {Bar("slider1", "", 1, 255, 125)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) { r.engine->Solarize(t, r.Int("slider1")); });
  return e;
}

// Draws the chosen picture over the working copy at the given corner, blended at the
// intensity. Only a picture that is there and is a .BMP file is drawn; otherwise the step
// changes nothing, so the picture keeps its transparency as well.
void WaterMarkApply(EffectRun& r) {
  // A missing file is passed over silently, while an existing file of another type brings an
  // alert. The error_code form of is_regular_file answers false on a failed lookup instead of
  // throwing.
  const std::string& file = r.Text("edit5");
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
    r.changed = false;
    return;
  }
  std::string ext = std::filesystem::path(file).extension().string();
  // Upper case makes ".bmp" and ".Bmp" pass as well. The cast matters because toupper is undefined
  // for negative char values, which bytes above 127 can be.
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".BMP") {
    Messages().Alert("Error", "Sorry, only .BMP images may be used as Watermarks.");
    r.changed = false;
    return;
  }
  TBitmap32 m(*r.C);
  m.LoadPictureFile(file);
  m.SetDrawMode(dmBlend);
  // Percent to 0..255, multiplied before the integer division so that small values survive: 50
  // gives 12750 / 100 = 127, 1 gives 2 and 100 gives 255.
  m.SetMasterAlpha(uint32_t(r.Int("spinedit46") * 255 / 100));
  if (r.Flag("checkbox4") && !m.Empty()) {
    // The top left pixel chooses the transparent colour. Every pixel equal to it in all four
    // channels loses its alpha but keeps its colour, so 0xFFFFFFFF becomes 0x00FFFFFF while
    // 0xFFFFFFFE stays opaque. The key is a copy, since the loop clears pixel 0 itself first. An
    // empty picture has no such pixel, hence the check above.
    const TColor32 key = m.Pixel(0, 0);
    TColor32* p = m.Bits();
    for (size_t i = 0, n = size_t(m.Width()) * m.Height(); i < n; ++i)
      if (p[i] == key) p[i] &= 0x00FFFFFFu;
  }
  // The target rectangle has the watermark's own size, so the picture is not scaled. X and Y may
  // be negative, which starts it left of or above the canvas.
  const int x = r.Int("spinedit44"), y = r.Int("spinedit45");
  m.CopyRectTo(*r.C, {x, y, x + m.Width(), y + m.Height()}, true, m.BoundsRect());
  CurrentFromC(r);
}

Effect WaterMark() {
  Effect e;
  e.name = "WaterMark";
  e.number = 43;
  e.helpTopic = 3229;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {
      TextOf("edit5", "Image to use as WaterMark:", false), Bar("spinedit44", " X:", -65535, 65535, 0, "", false),
      Bar("spinedit45", "Y:", -65535, 65535, 0, "", false), Bar("spinedit46", "Intensity %", 1, 100, 50, "", false),
      Check("checkbox4", "Make Image transparent", false, false)};
  // Only Apply is assigned; the other pages here set Preview to the same routine.
  e.Apply = WaterMarkApply;
  return e;
}

}  // namespace

// Each maker runs once and its page is registered in list order, which is independent of the
// effect numbers: Pinch, 27, comes before Melt, 23. A new page needs its maker in this list.
void RegisterSpecialEffects(EffectRegistry& registry) {
  // The Special submenu's order; "Wave", "Lens", "Pixelize", "Spray" and "Cloud" come with the
  // effect routines.
  for (Effect (*make)() : {AddNoise, Motion, OilPaint, Whirlpool, Ripple, Pinch, Melt, Solarize, WaterMark})
    registry.Register(make());
}
