// The pages of the Special submenu: wave, noise, motion, oil paint, whirlpool, ripple, pinch,
// lens, pixelize, spray, cloud, melt, solarize and watermark.

#include <cctype>
#include <filesystem>

#include "common/main_window_services.h"
#include "effects/effect_pages.h"
#include "paint/effect_routines.h"
#include "platform/messages.h"

namespace {

using namespace effect_pages;

// The three bars make one opaque colour that serves as the noise amount: the default 30 in each
// gives 0xFF1E1E1E. Maximum Effect ignores the bars and passes all bits set, the same value as
// three bars at 255.
Effect AddNoise() {
  Effect e;
  e.name = "Add Noise";
  e.number = 19;
  e.helpTopic = 3174;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  // The step finds each value by the name given here, so a name changed in this list must be
  // changed in the lambda too. The same holds for the other pages.
  e.parameters = {Bar("nredbar", "Red:", 0, 255, 30, "nrededit"), Bar("ngreenbar", "Green:", 0, 255, 30, "ngreenedit"),
                  Bar("nbluebar", "Blue:", 0, 255, 30, "nblueedit"), Check("checkbox11", "Maximum Effect", false),
                  Check("checkbox12", "Apply Effect using only Gray values", false)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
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
  // The three choices share the group name "motion", which makes them exclude each other; Zoom is
  // the preset one.
  e.parameters = {Exclusive("zoom", "Zoom (shrinks image)", "motion", true),
                  Exclusive("radial", "Radial (rotates image around center)", "motion", false),
                  Exclusive("linear", "Linear (moves image along a straight path)", "motion", false),
                  Bar("motionbar", "Amount:", 2, 50, 2, "motionedit"),
                  Bar("anglebar", "Angle:", 0, 360, 45, "angleedit")};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // Radial gives 2, Linear gives 0 and Zoom gives 1, also when no flag is set. The list order on
    // the page is therefore not the mode number.
    const int mode = r.Flag("radial") ? 2 : r.Flag("linear") ? 0 : 1;
    // The preview blurs a copy of R and Apply a copy of C, so both pictures stay whole for the
    // next run.
    TBitmap32 source(r.preview ? *r.R : *r.C);  // the blur changes its source
    r.engine->MotionBlur(t, source, *r.S, r.Int("motionbar"), r.Int("anglebar"), mode);
  });
  return e;
}

// Unlike most pages here, this one leaves clearsTransparency at its default, as Solarize does.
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
    // The radio index goes straight through as the direction, 0 for Clockwise and 1 for Counter
    // Clockwise, so the order of the two captions matters.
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
  // Amplitude and wave length start at 1, which keeps zero out of their range; the phase may be 0.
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
    // The percent bars become fractions: 20 gives 0.2, so pinch runs from -1.0 to 1.0 and size
    // from 0.01 to 1.0. Dividing by the integer 100 would turn 20 into 0. The centre's X and Y
    // stand at opposite ends of the argument list, with twist before pinch, and a mix-up would
    // still compile.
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
    // The callback stays empty in a preview, and also at Apply when the main window supplies none,
    // so Melt must be called with an empty function in both cases.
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
  // Solarize changes the target in place and takes nothing from S.
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) { r.engine->Solarize(t, r.Int("slider1")); });
  return e;
}

// Draws the chosen picture over the working copy at the given corner, blended at the
// intensity. Only a picture that is there and is a .BMP file is drawn; otherwise the step
// changes nothing, so the picture keeps its transparency as well.
void WaterMarkApply(EffectRun& r) {
  const std::string& file = r.Text("edit5");
  std::error_code ec;
  // The error_code overload makes a path that can't be queried count as no file instead of
  // throwing.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
    r.changed = false;
    return;
  }
  std::string ext = std::filesystem::path(file).extension().string();
  // Upper-casing lets ".bmp" and ".Bmp" pass the test below. The cast is needed because toupper is
  // undefined for negative char values.
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".BMP") {
    Messages().Alert("Error", "Sorry, only .BMP images may be used as Watermarks.");
    r.changed = false;
    return;
  }
  TBitmap32 m(*r.C);
  m.LoadPictureFile(file);
  m.SetDrawMode(dmBlend);
  // Percent becomes 0 to 255 with the multiplication first: 50 gives 12750 / 100 = 127, 1 gives 2
  // and 100 gives 255. Dividing first would give 0 for everything below 100.
  m.SetMasterAlpha(uint32_t(r.Int("spinedit46") * 255 / 100));
  // The top-left pixel is the key colour. The match covers all 32 bits, alpha included, so a pixel
  // of the same colour but another alpha stays. Matching pixels lose only their alpha and then add
  // nothing in the blend. The key is a copy because the loop changes the first pixel itself, and
  // the Empty test guards the read at 0, 0.
  if (r.Flag("checkbox4") && !m.Empty()) {
    const TColor32 key = m.Pixel(0, 0);
    TColor32* p = m.Bits();
    for (size_t i = 0, n = size_t(m.Width()) * m.Height(); i < n; ++i)
      if (p[i] == key) p[i] &= 0x00FFFFFFu;
  }
  const int x = r.Int("spinedit44"), y = r.Int("spinedit45");
  // The target rectangle has the picture's own size, so it is never stretched. The corner may be
  // negative, which places part of the picture outside the image.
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
  // Only Apply is set; this page has no preview step.
  e.Apply = WaterMarkApply;
  return e;
}

// A step that runs a routine on the scratch copy S, then shows it (P = S) or keeps it as the
// working copy (C = S) and the current image.
template <typename F>
EffectStep OnScratch(F f) {
  // The routine is captured by value because the returned step outlives this call.
  return [f](EffectRun& r) {
    f(r, *r.S);
    // A preview writes P alone, leaving the working copy and the current image as they were.
    if (r.preview) {
      r.P->Assign(*r.S);
    } else {
      r.C->Assign(*r.S);
      CurrentFromC(r);
    }
  };
}

Effect Wave() {
  Effect e;
  e.name = "Wave";
  e.number = 16;
  e.helpTopic = 3188;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Choice("radiogroup1", "Wave direction",
                         {"Produce a wave from left to right", "Produce a wave from top to bottom",
                          "Produce a wave from left to right and top to bottom"},
                         0),
                  Bar("trackbar2", "Wave Length:", 2, 100, 6), Bar("trackbar3", "Amplitude:", 2, 100, 6)};
  // The waves work directly on the preview image or the working copy, unscaled.
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // The one-direction routines take amplitude first and the length as a float, while SineBoth
    // takes length first. The numbers convert silently, so a swapped pair would not be caught by
    // the compiler.
    const int length = r.Int("trackbar2"), amplitude = r.Int("trackbar3");
    switch (r.Int("radiogroup1")) {
      case 0:
        SineLr(amplitude, t, float(length));
        break;
      case 1:
        SineUD(amplitude, t, float(length));
        break;
      default:
        // The third choice has no bars of its own: the same length and amplitude are handed over
        // twice. Progress is reported at Apply only.
        SineBoth(length, amplitude, t, length, amplitude, r.preview ? EffectProgress{} : r.services->Progress);
        break;
    }
  });
  return e;
}

Effect LensPage() {
  Effect e;
  e.name = "Lens";
  e.number = 35;
  e.helpTopic = 3176;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Exclusive("radiobutton3", "Use fish-eye lens", "lens", true),
                  Exclusive("radiobutton4", "Use bubble lens", "lens", false),
                  Spot("spinedit31", "Width:", 0, 65535, 100, P::kScaledX),
                  Spot("spinedit32", "Height:", 0, 65535, 100, P::kScaledY),
                  Spot("spinedit33", "Middle X:", -65535, 65535, 0, P::kScaledX),
                  Spot("spinedit34", "Middle Y:", -65535, 65535, 0, P::kScaledY),
                  Bar("trackbar16", "Refraction:", 10, 200, 20)};
  auto step = [](EffectRun& r) {
    // Testing the bubble button makes fish-eye the fallback when neither flag is set.
    if (!r.Flag("radiobutton4")) {
      // Fish-eye works in place on S with a fixed 0.7 and reads none of the size, centre or
      // refraction settings. S is then copied to P or C.
      FishEye(*r.S, 0.7f, r.preview ? EffectProgress{} : r.services->Progress);
      (r.preview ? *r.P : *r.C).Assign(*r.S);
    } else {
      // The lens box is drawn back where it was taken from.
      TBitmap32& t = r.T();
      // The preview needs the box in its own scaled coordinates, while Apply uses the numbers as
      // entered.
      int x = r.preview ? r.ScaledX("spinedit33") : r.Int("spinedit33");
      int y = r.preview ? r.ScaledY("spinedit34") : r.Int("spinedit34");
      const int w = r.preview ? r.ScaledX("spinedit31") : r.Int("spinedit31");
      const int h = r.preview ? r.ScaledY("spinedit32") : r.Int("spinedit32");
      Lens(t, *r.S, x, y, w, h, r.Real("trackbar16"));
      // This must follow Lens, which leaves the box picture in S; drawing earlier would put the
      // untouched scratch copy on the target.
      t.DrawAt(x, y, r.S);
    }
    // One call serves both lenses, since each has its result in place by now; a preview must not
    // reach the current image.
    if (!r.preview) CurrentFromC(r);
  };
  e.Preview = e.Apply = step;
  return e;
}

// The clip art the mosaic stamps with: the files the "clipart" text lists (separated by ';'),
// else the main window's clip-art list.
std::vector<TBitmap32> ClipartOf(const EffectRun& r) {
  std::vector<TBitmap32> art;
  const std::string& files = r.Text("clipart");
  if (!files.empty()) {
    size_t start = 0;
    while (start <= files.size()) {
      // A missing ';' gives npos, which min turns into the text's end. For "a.bmp;;b.bmp" the ends
      // are 5, 6 and 12: the first and last load a file, the middle part is empty and skipped, and
      // start then becomes 13, past the size of 12, which ends the loop.
      const size_t end = std::min(files.find(';', start), files.size());
      if (end > start) {
        TBitmap32 b;
        b.LoadPictureFile(files.substr(start, end - start));
        art.push_back(std::move(b));
      }
      start = end + 1;
    }
  } else if (MainWindow() && MainWindow()->ClipartList()) {
    // The bitmaps are copied, so the mosaic works on its own set. With no text, and no window or
    // list, the result is empty.
    for (const TClipartItem& item : *MainWindow()->ClipartList()) art.push_back(item.Bitmap);
  }
  return art;
}

Effect PixelizePage() {
  Effect e;
  e.name = "Pixelize";
  e.number = 36;
  e.helpTopic = 3178;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Choice("radiogroup2", "Pixel representation",
                         {"Use squares to represent pixelization", "Use circles to represent pixelization",
                          "Use stars to represent pixelization", "Use Clipart to represent pixelization"},
                         0),
                  Bar("trackbar1", "", 2, 100, 2, "edit2"), Bar("gaugebar11", "Intensity:", 0, 255, 255),
                  TextOf("clipart", "Clipart")};
  auto run = [](EffectRun& r, TBitmap32& s) {
    // The size serves all four choices; the intensity bar is read for clip art only.
    const int n = r.Int("trackbar1");
    switch (r.Int("radiogroup2")) {
      case 0:
        Pixelize(n, s);
        break;
      case 1:
        CircMosaic(n, s, MosaicKind::Circles);
        break;
      case 2:
        CircMosaic(n, s, MosaicKind::Stars);
        break;
      default:
        // The clip-art stamps are placed at Apply only; the preview shows the picture as it is.
        if (!r.preview) CircMosaic(n, s, MosaicKind::Clipart, ClipartOf(r), r.Int("gaugebar11"), r.services->Progress);
        break;
    }
  };
  // For clip art the preview step still copies the unchanged S to P, so stamps from an earlier
  // choice don't stay on show.
  e.Preview = e.Apply = OnScratch(run);
  return e;
}

Effect SprayPage() {
  Effect e;
  e.name = "Spray";
  e.number = 38;
  e.helpTopic = 3184;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Bar("trackbar4", "", 2, 100, 6)};
  // Spray has a single bitmap argument and changes it in place, which is why it runs through
  // OnScratch.
  e.Preview = e.Apply = OnScratch([](EffectRun& r, TBitmap32& s) { Spray(r.Int("trackbar4"), s); });
  return e;
}

Effect Cloud() {
  Effect e;
  e.name = "Cloud";
  e.number = 30;
  e.helpTopic = 155;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Special;
  e.parameters = {Bar("trackbar8", "Intensity:", 1, 100, 50), Bar("trackbar14", "Cloudiness:", 1, 200, 64)};
  e.Preview = [](EffectRun& r) {
    // The plasma is made in S first and reaches P only as a finished picture.
    DoPlasma(*r.S, r.Int("trackbar8"), r.Int("trackbar14"));
    r.P->Assign(*r.S);
  };
  // The cloud goes to the current image only; the working copy keeps its picture.
  e.Apply = [](EffectRun& r) {
    DoPlasma(*r.S, r.Int("trackbar8"), r.Int("trackbar14"));
    // CurrentFromC has no place here: C still holds the picture without the cloud.
    CopyAs24(*r.current, *r.S);
  };
  return e;
}

}  // namespace

// Each factory is called once and its page handed to the registry. The list order is not the order
// of the effect numbers: Wave is 16 and comes first, and Cloud with 30 stands before Melt with 23.
// A new page needs a factory and an entry here.
void RegisterSpecialEffects(EffectRegistry& registry) {
  // The Special submenu's order.
  for (Effect (*make)() : {Wave, AddNoise, Motion, OilPaint, Whirlpool, Ripple, Pinch, LensPage, PixelizePage,
                           SprayPage, Cloud, Melt, Solarize, WaterMark})
    registry.Register(make());
}
