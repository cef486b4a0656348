// The animation frame effects, run on every frame of a multi-frame IN as the document window's
// effects button runs them with the dialog's fields given as keys; OUT is the animation.
// "Wipe" records the frames of the on-screen transition control and is not offered here.

#include <string>

#include "editor/frame_effects.h"
#include "paint/freetype_text.h"
#include "platform/random.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

// Fills a settings record from the step's keys and runs the chosen effect over a range of frames
// in the document. The comma expression installs the FreeType text support while the program's
// statics are being set up, before a step can run, and FrameEffect mentions the constant so that
// it counts as used. FrameEffect seeds the random generator, stores the canvas into the document,
// runs the effect and loads a frame back. That order matters, since the effect is given the
// document and not the canvas.
const bool kTextLayer = (InstallFreeTypeText(), true);

// "Scroll Text" is "scroll-text": lower case, blanks as '-'.
std::string OpName(std::string name) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold for bytes above 127.
  for (char& c : name) c = c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Each setting is read whichever effect is named, so every key must be within its range even when
// the chosen effect has no use for it: a ripple-amplitude of 0 is out of range for a blur step
// too.
void FrameEffect(Sheet& s, const StepArgs& a) {
  (void)kTextLayer;
  std::vector<std::string> names;
  for (const std::string& n : FrameEffectNames())
    if (n != "Wipe") names.push_back(OpName(n));
  const int effect = a.Choice("name", names);
  TFrameEffectsSettings f;
  f.Effect = FrameEffectNames()[size_t(effect)];
  const int count = s.doc.ImageCount();
  // Frames are numbered from 1 in the keys, while CurrentIndex counts from 0. With neither key
  // given the range is the current frame alone: at index 2 of 5 frames, From and To are both 3.
  f.From = IntOr(a, "from", s.doc.CurrentIndex() + 1, 1, count);
  f.To = IntOr(a, "to", f.From, 1, count);
  f.Generate = a.Int("generate", 1, 9999);
  f.ExistingOnly = a.Flag("existing");
  f.Brightness = a.Int("brightness", -255, 255);
  // The channel runs from 0 to 3 here, unlike the -1 to 2 of the "filter" step, so values cannot
  // be carried over from one step to the other.
  f.BrightnessChannel = a.Int("channel", 0, 3);
  f.FilterLine = a.Text("filter");
  f.FrameRangeAction = a.Int("range-action", 0, 4);
  f.FrameRangeDelay = a.Int("range-delay", 1, 500);
  f.MergeFile = a.Text("merge-file");
  f.MergeDirection = a.Int("merge-direction", 0, 4);
  f.MotionKind = a.Int("motion-kind", 0, 2);
  f.MotionAngle = a.Int("motion-angle", 0, 360);
  f.MotionAmount = a.Int("motion-amount", 2, 50);
  f.PixelizeShape = a.Int("pixelize-shape", 0, 2);
  f.RippleAmplitude = a.Int("ripple-amplitude", 1, 100);
  f.RippleWaveLength = a.Int("ripple-wavelength", 1, 200);
  f.RipplePhase = a.Int("ripple-phase", 0, 360);
  f.RippleReflect = a.Flag("ripple-reflect");
  f.RotateMode = a.Int("rotate-mode", 0, 2);
  f.RotateDegrees = a.Int("rotate-degrees", 1, 360);
  f.ScrollText = a.Text("text");
  f.ScrollFont.Name = a.Text("font");
  f.ScrollFont.Size = a.Int("size", 1, 500);
  f.ScrollTextColor = a.Color("text-color");
  f.ScrollBackColor = a.Color("back-color");
  f.ScrollTransparent = a.Flag("transparent");
  f.ScrollDirection = a.Int("scroll-direction", 0, 3);
  f.ScrollStart = a.Int("start", -65535, 65535);
  f.Glare = a.Flag("glare");
  f.LightColor = a.Color("light-color");
  // The light's centre falls back to the middle of the canvas, 160 for a width of 320. It may lie
  // outside the image, as the limits do not depend on its size.
  f.LightX = IntOr(a, "light-x", s.doc.Canvas.Width() / 2, -65535, 65535);
  f.LightY = IntOr(a, "light-y", s.doc.Canvas.Height() / 2, -65535, 65535);
  f.LightWidth = a.Int("light-width", 0, 65535);
  f.LightHeight = a.Int("light-height", 0, 65535);
  f.SprayAmount = a.Int("spray", 2, 100);
  f.TextureFile = a.Text("texture");
  f.TintColor = a.Color("tint");
  f.WaveDirection = a.Int("wave-direction", 0, 2);
  f.WaveLength = a.Int("wave-length", 2, 100);
  f.WaveAmplitude = a.Int("wave-amplitude", 2, 100);
  f.WhirlStrength = a.Int("whirl-strength", 1, 30);
  f.WhirlCounterClockwise = a.Flag("whirl-ccw");
  f.WhirlX = IntOr(a, "whirl-x", s.doc.Canvas.Width() / 2, -65535, 65535);
  f.WhirlY = IntOr(a, "whirl-y", s.doc.Canvas.Height() / 2, -65535, 65535);
  // Seeded just before the run, so whatever draws from this generator during the effect starts
  // from the same state for the same seed and does not depend on earlier steps. The upper limit is
  // the largest value a 32-bit int can hold.
  ProgramRandom().SetSeed(static_cast<uint32_t>(a.Int("seed", 0, 0x7FFFFFFF)));
  TFrameEffectEnvironment env;
  env.PaperColor = a.Color("paper");
  // The effect gets its pictures through this callback, which reads them with the same ReadPicture
  // as the other steps. An empty picture is reported as false.
  env.LoadPicture = [](const std::string& file, TBitmap32& into) {
    into = ReadPicture(file);
    return !into.Empty();
  };
  // Earlier steps may have changed only the canvas; storing it first lets the effect work on those
  // pixels instead of an older copy of the frame.
  s.doc.StoreCurrentImage();
  RunFrameEffect(s.doc, f, env);
  // The number of frames may differ after the run, so the index is held to the last one: index 5
  // with 3 frames left loads index 2.
  s.doc.LoadImageIntoCanvas(std::min(s.doc.CurrentIndex(), s.doc.ImageCount() - 1));
  // The undo steps are dropped once the frames have been processed, and this step ends without the
  // Commit that single-image steps use.
  s.doc.ClearUndo();
}

// An empty default for from, to and the light and whirl centres means the value is worked out from
// the document; for filter, merge-file and texture it is simply an empty text.
const OpFamily kFrameEffectOps({{"frame-effect",
                                 {{"name", "blur"},
                                  {"from", ""},
                                  {"to", ""},
                                  {"generate", "1"},
                                  {"existing", "0"},
                                  {"brightness", "10"},
                                  {"channel", "0"},
                                  {"filter", ""},
                                  {"range-action", "1"},
                                  {"range-delay", "10"},
                                  {"merge-file", ""},
                                  {"merge-direction", "1"},
                                  {"motion-kind", "1"},
                                  {"motion-angle", "45"},
                                  {"motion-amount", "2"},
                                  {"pixelize-shape", "0"},
                                  {"ripple-amplitude", "6"},
                                  {"ripple-wavelength", "6"},
                                  {"ripple-phase", "2"},
                                  {"ripple-reflect", "0"},
                                  {"rotate-mode", "0"},
                                  {"rotate-degrees", "45"},
                                  {"text", "Place Your Text Here"},
                                  {"font", "Arial"},
                                  {"size", "8"},
                                  {"text-color", "#FFFFFF"},
                                  {"back-color", "#000000"},
                                  {"transparent", "0"},
                                  {"scroll-direction", "0"},
                                  {"start", "0"},
                                  {"glare", "0"},
                                  {"light-color", "#C0C0C0"},
                                  {"light-x", ""},
                                  {"light-y", ""},
                                  {"light-width", "10"},
                                  {"light-height", "10"},
                                  {"spray", "6"},
                                  {"texture", ""},
                                  {"tint", "#C0C0C0"},
                                  {"wave-direction", "0"},
                                  {"wave-length", "6"},
                                  {"wave-amplitude", "6"},
                                  {"whirl-strength", "10"},
                                  {"whirl-ccw", "0"},
                                  {"whirl-x", ""},
                                  {"whirl-y", ""},
                                  {"paper", "#C0C0C0"},
                                  {"seed", "1"}},
                                 FrameEffect}});

}  // namespace
