// The pages of the Outline submenu: blur, sharpen, contour, bump, fuzz edge, curl edges, edge
// detection, acid wash and photo enhancement.

#include <algorithm>
#include <cmath>

#include "effects/effect_pages.h"
#include "platform/numeric.h"

namespace {

using namespace effect_pages;

// Blur keeps separate Preview and Apply lambdas instead of one OnTarget function because their
// sources are treated differently: the preview blurs a local copy of R into P, while Apply blurs S
// into C and then calls CurrentFromC.
Effect Blur() {
  Effect e;
  e.name = "Blur";
  e.number = 11;
  e.helpTopic = 151;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Outline;
  e.parameters = {
      Bar("blurbar", "", 1, 10, 1, "", false),
      Choice("combobox9", "Bevel Style:",
             {"None", "Inside Rectangle", "Outside Rectangle", "Inside Ellipse", "Outside Ellipse"}, 0, false),
      Bar("gaugebar3", "Bevel Offset:", 1, 100, 1, "", false)};
  e.Preview = [](EffectRun& r) {
    // The blur writes every pass back into its source: the preview source must not change.
    TBitmap32 source(*r.R);
    r.engine->Blur(*r.P, source, r.Int("blurbar"), r.Int("combobox9"), r.Int("gaugebar3"));
  };
  e.Apply = [](EffectRun& r) {
    r.engine->Blur(*r.C, *r.S, r.Int("blurbar"), r.Int("combobox9"), r.Int("gaugebar3"));
    CurrentFromC(r);
  };
  return e;
}

Effect Sharpen() {
  Effect e;
  e.name = "Sharpen";
  e.number = 12;
  e.helpTopic = 3182;
  e.menu = EffectMenu::Outline;
  e.parameters = {Bar("sharpenbar", "", 0, 100, 0)};  // hidden on the page: the bias
  // OnTarget turns one lambda into both Preview and Apply. The lambda writes only to the target t
  // it is handed and reads S, so a change here alters the preview and the final result together.
  e.Preview = e.Apply =
      OnTarget([](EffectRun& r, TBitmap32& t) { r.engine->Convolve(t, *r.S, kSharpenKernel, 8, r.Int("sharpenbar")); });
  return e;
}

Effect Contour() {
  Effect e;
  e.name = "Contour";
  e.number = 31;
  e.helpTopic = 157;
  e.menu = EffectMenu::Outline;
  e.parameters = {Choice("radiogroup4", "BackGround Color", {"Black", "White"}, 0),
                  Bar("trackbar10", "Contour Amount:", 0, 300, 0), Bar("trackbar11", "Density:", 1, 20, 1)};
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // The background choice only sets the sign of the bias. An amount of 120 is passed as -120 for
    // Black and as 120 for White; at the default of 0 the two choices give the same result.
    const int amount = r.Int("trackbar10");
    r.engine->Convolve(t, *r.S, kContourKernel, r.Int("trackbar11"), r.Int("radiogroup4") == 1 ? amount : -amount);
  });
  return e;
}

Effect Bump() {
  Effect e;
  e.name = "Bump";
  e.number = 29;
  e.helpTopic = 153;
  e.menu = EffectMenu::Outline;
  e.parameters = {Exclusive("radiobutton1", "Use bump filter", "bump", true),
                  Exclusive("radiobutton2", "Use light source", "bump", false)};
  // Swatch yields several parameters under one id prefix, so they are appended in a loop. The
  // loops keep the list order: radio buttons, colours, then the sizes and intensity.
  for (P p : Swatch("mfshape5", kSilver)) e.parameters.push_back(p);
  for (P p : {Spot("spinedit1", "Width:", 1, 10000, 100, P::kScaledX),
              Spot("spinedit2", "Height:", 1, 10000, 100, P::kScaledY),
              Spot("spinedit29", "Middle X:", -65535, 65535, 0, P::kScaledX),
              Spot("spinedit30", "Middle Y:", -65535, 65535, 0, P::kScaledY),
              Bar("trackbar15", "Color Intensity:", 1, 100, 1)})
    e.parameters.push_back(p);
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // Only radiobutton2 is read; the two buttons exclude each other, so its being off means the
    // bump filter. The bare return below makes this lambda's return type void, so returning the
    // Convolve call compiles only while Convolve is void as well.
    if (!r.Flag("radiobutton2")) return r.engine->Convolve(t, *r.S, kBumpKernel, 1, 0);
    const int w = r.ScaledX("spinedit1"), h = r.ScaledY("spinedit2");
    // In the preview, a size that scales to zero or less ends the run before any lighting, and t
    // keeps what it held.
    if (r.preview && (w <= 0 || h <= 0)) return;
    const TBitmap32& area = r.preview ? *r.R : *r.S;
    // The area is given by its first and last pixel, hence the minus one: a 200 by 100 picture
    // gives {0, 0, 199, 99}. In the preview those bounds come from R although the pixels are read
    // from S.
    r.engine->ApplyLighting(t, *r.S, r.ScaledX("spinedit29"), r.ScaledY("spinedit30"), w, h, r.Int("trackbar15"),
                            {0, 0, area.Width() - 1, area.Height() - 1}, r.Color("mfshape5-color"), false);
  });
  return e;
}

Effect FuzzEdge() {
  Effect e;
  e.name = "Fuzz Edge";
  e.number = 13;
  e.helpTopic = 3163;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Outline;
  e.parameters = {Bar("fuzzbar", "", 2, 100, 20, "fuzzedit"),
                  Choice("radiogroup3", "", {"Rectangle", "Ellipse", "3D Button"}, 0),
                  Choice("combobox6", "", {"Single", "Double", "Reverse Single", "Reverse Double"}, 0)};
  for (P p : Swatch("mfshape2", kSilver)) e.parameters.push_back(p);
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // None of the drawing calls below takes the fuzz width as an argument, so it must be set on
    // the bitmap before them.
    t.Setlinewidth(r.Int("fuzzbar"));
    const TColor32 color = r.Color("mfshape2-color"), color2 = r.Color("mfshape2-color2");
    switch (r.Int("radiogroup3")) {
      case 0:
        r.engine->FuzzyRectangle(t, color, color2, r.Int("combobox6"));
        break;
      case 1:
        // The ellipse and the button take color2 first, the reverse of the rectangle. Keep the
        // order per call when editing; the button also ignores the combobox6 style.
        r.engine->FuzzyEllipse(t, color2, color, r.Int("combobox6"));
        break;
      default:
        r.engine->Button3D(t, color2, color);
        break;
    }
  });
  return e;
}

Effect CurlEdges() {
  Effect e;
  e.name = "Curl Edge";
  e.page = "Curl Edges";
  e.number = 14;
  e.helpTopic = 159;
  e.clearsTransparency = true;
  e.menu = EffectMenu::Outline;
  e.parameters = {Choice("combobox4", "", {"Curl Left ", "Curl Right ", "Curl Top ", "Curl Bottom "}, 0),
                  Spot("curlbar", "Curl Size:", 6, 250, 100, P::kScaledX),
                  Bar("gaugebar6", "Transparancy:", 0, 255, 255), Check("checkbox13", "Keep Image", false),
                  Check("checkbox14", "Shade", true)};
  for (P p : Swatch("mfshape4", 0xFF000000u)) e.parameters.push_back(p);
  e.Preview = e.Apply = OnTarget([](EffectRun& r, TBitmap32& t) {
    // The curl size is scaled by the horizontal factor for all four sides, Curl Top and Curl
    // Bottom included.
    r.engine->CurlEdges(t, *r.S, r.Int("combobox4"), r.ScaledX("curlbar"), r.Int("gaugebar6"),
                        r.Color("mfshape4-color"), r.Flag("checkbox13"), r.Flag("checkbox14"));
  });
  return e;
}

Effect DetectEdges() {
  Effect e;
  e.name = "Detect Edges";
  e.number = 17;
  e.helpTopic = 3161;
  e.menu = EffectMenu::Outline;
  e.Preview = [](EffectRun& r) {
    TBitmap32 source;
    CopyAs24(source, *r.R);
    r.engine->DetectEdges(source, *r.P);
  };
  e.Apply = [](EffectRun& r) {
    TBitmap32 source;
    CopyAs24(source, *r.C);
    // DetectEdges takes its source first and its target second, unlike Blur and Convolve. C is
    // both input and output here, so the input is copied to a local bitmap first.
    r.engine->DetectEdges(source, *r.C);
    CurrentFromC(r);
  };
  return e;
}

// The frequencies of a band around the middle of the frequency image go to zero; what comes
// back keeps the picture's fine detail and loses its broad tones.
void Wash(EffectRun& r, const TBitmap32& source, TBitmap32& into) {
  // An empty source leaves the target untouched. The test must stay ahead of the divisions below,
  // where a width or height of zero would be a divisor.
  if (source.Empty()) return;
  TBitmap32 b;
  CopyAs24(b, source);
  FrequencyImage f(b);
  const int n = f.Size();
  const int sx = r.preview ? n / 40 : n / std::min(b.Width(), 40);
  const int sy = r.preview ? n / 40 : n / std::min(b.Height(), 40);
  const int w = r.Int("trackbar12"), h = r.Int("trackbar13");
  // Higher settings shrink the zeroed rectangle and so keep more frequencies. With n at 512 and a
  // picture at least 40 pixels wide, sx is 12: a Width of 10 clears from 120 to 392, a Width of 20
  // only from 240 to 272.
  f.ZeroRect(sx * w, sy * h, n - sx * w, n - sy * h);
  f.ToPicture(b);
  CopyAs24(into, b);
}

Effect AcidWash() {
  Effect e;
  e.name = "Acid Wash";
  e.number = 22;
  e.helpTopic = 3220;
  e.menu = EffectMenu::Outline;
  e.parameters = {Bar("trackbar12", "Width:", 1, 20, 10), Bar("trackbar13", "Height:", 1, 20, 10)};
  e.Preview = [](EffectRun& r) { Wash(r, *r.R, *r.P); };
  // The result goes into the current image only; the working copy keeps its picture.
  e.Apply = [](EffectRun& r) { Wash(r, *r.C, *r.current); };
  return e;
}

struct Tone {
  int red, green, blue, contrast, brightness;
};

// Works in stages: optional sharpening into C, a style step on the current image for styles 2 to
// 4, a tone step into C, then a half-strength blend of the pre-tone copy over C, which becomes the
// current image.
void EnhancePhotoApply(EffectRun& r) {
  const int style = r.Int("combobox11");
  if (r.Flag("checkbox5")) r.engine->Convolve(*r.C, *r.S, kPhotoSharpenKernel, 4, 0);
  CurrentFromC(r);
  if (style == 2) {
    r.engine->Equalize(*r.current);
    CopyAs24(*r.current, *r.current);
  } else if (style == 3 || style == 4) {
    const int by = style == 3 ? 10 : 20;
    r.engine->HueSaturationLightness(*r.current, by, by, by);
    CopyAs24(*r.current, *r.current);
    r.C->Assign(*r.current);
  }
  // The copy is taken from the current image, not C, because equalizing changes only the current
  // image. For styles other than 5 the tone step reads S, so sharpening, equalizing and saturation
  // reach the result only through this copy.
  TBitmap32 x(*r.current);
  // The tone step reads the scratch copy taken when Apply began.
  static const Tone kTones[10] = {{0, 0, 0, -150, -60}, {0, 0, 0, 50, -50}, {0, 0, 0, -50, -60}, {0, 0, 0, -50, -60},
                                  {0, 0, 0, -50, -60},  {0, 0, 0, 0, 0},    {0, 20, 20, 0, 0},   {0, 0, 20, 0, 0},
                                  {20, 20, 0, 0, 0},    {20, 0, 20, 0, 0}};
  if (style == 5) {
    // Add Illumination lifts every channel by c x (255 - c) / 255.
    for (int y = 0; y < r.C->Height(); ++y)
      for (int xx = 0; xx < r.C->Width(); ++xx) {
        const TColor32 c = r.C->Pixel(xx, y);
        // A channel of 100 gains about 61 and becomes 161, while 0 and 255 stay put. The blend
        // below then halves the gain, to roughly 130.
        auto lift = [](int v) { return uint8_t(std::clamp<int64_t>(Round(v / 255.0 * (255 - v) + v), 0, 255)); };
        r.C->SetPixel(xx, y, MakeColor32(lift(RedOf(c)), lift(GreenOf(c)), lift(BlueOf(c)), 255));
      }
  } else {
    // The style number is the row index. Row 5 is not read, since style 5 takes the branch above,
    // but it keeps rows 6 to 9 aligned with their styles.
    const Tone& t = kTones[style];
    r.engine->GammaCorrect(*r.C, *r.S, t.red, t.green, t.blue, t.contrast, t.brightness);
  }
  // An even mix of the toned picture and the picture before the tone step.
  x.SetDrawMode(dmBlend);
  x.SetMasterAlpha(128);
  x.DrawToAt(*r.C, 0, 0);
  CurrentFromC(r);
}

Effect EnhancePhoto() {
  Effect e;
  e.name = "Enhance Photo";
  e.number = 44;
  e.helpTopic = 3230;
  e.menu = EffectMenu::Outline;
  // The position of each entry is the style number tested in EnhancePhotoApply and used to index
  // kTones, so reordering or inserting entries means changing both.
  e.parameters = {Choice("combobox11", "Enhancement Style:",
                         {"Enhance by Contrast", "Enhance by More Contrast", "Enhance by Equalizing",
                          "Enhance by Color Saturation", "Enhance by More Color Saturation", "Add Illumination",
                          "Remove Red Tint", "Remove Yellow Tint", "Remove Blue Tint", "Remove Green Tint"},
                         0, false),
                  Check("checkbox5", "Sharpen Photo", false, false)};
  // Whatever the style, the preview shows the plain sharpen filter.
  e.Preview = [](EffectRun& r) { r.engine->Convolve(*r.P, *r.S, kSharpenKernel, 8, 0); };
  e.Apply = EnhancePhotoApply;
  return e;
}

}  // namespace

void RegisterOutlineEffects(EffectRegistry& registry) {
  // Registration follows the order of this list, and a new page takes effect only once its
  // function is added here. Each entry must be a function without parameters that returns an
  // Effect.
  for (Effect (*make)() : {Blur, Sharpen, Contour, Bump, FuzzEdge, CurlEdges, DetectEdges, AcidWash, EnhancePhoto})
    registry.Register(make());
}
