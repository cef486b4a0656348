// One frame of a picture transition, as the transition control composes it: the image is what
// the control showed last, the new picture (a file, or a plain colour) sits at its top-left on
// a frame of the image's size, and the result is the control's screen bitmap (opaque).

#include <algorithm>

#include "paint/transition_frames.h"
#include "platform/random.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

TBitmap32 Opaque(const TBitmap32& b) {
  TBitmap32 out(b.Width(), b.Height());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.SetPixel(x, y, b.Pixel(x, y) | 0xFF000000u);
  return out;
}

void Transition(Sheet& s, const StepArgs& a) {
  const int style = a.Int("style", 0, kTransitionStyleMax);
  const int progress = a.Int("progress", 0, 100);
  const int step = a.Int("step", 1, 100);
  const TBitmap32 old = Opaque(s.doc.Canvas);
  TBitmap32 picture(old.Width(), old.Height());
  picture.Clear(a.Color("color") | 0xFF000000u);
  if (!a.Text("picture").empty()) {
    const TBitmap32 file = ReadPicture(a.Text("picture"));
    for (int y = 0; y < std::min(file.Height(), picture.Height()); ++y)
      for (int x = 0; x < std::min(file.Width(), picture.Width()); ++x)
        picture.SetPixel(x, y, file.Pixel(x, y) | 0xFF000000u);
  }
  // The control's own generator takes one draw of the program's, seeded by the step.
  ProgramRandom().SetSeed(static_cast<uint32_t>(a.Int("seed", 0, 0x7FFFFFFF)));
  RandomGenerator random(static_cast<uint32_t>(ProgramRandom().Next(0x7FFFFFFF)));
  TBitmap32 screen(old.Width(), old.Height());
  TTransitionFrame f;
  f.Snapshot = &old;
  f.Picture = &picture;
  f.Screen = &screen;
  f.Progress = progress;
  f.Style = style;
  f.Step = step;
  f.Random = &random;
  RenderFrame(f);
  s.doc.Canvas.Assign(screen);
  Commit(s);
}

const OpFamily kTransitionOps(
    {{"transition",
      {{"style", "51"}, {"progress", "50"}, {"picture", ""}, {"color", "#FFFFFF"}, {"step", "4"}, {"seed", "1"}},
      Transition}});

}  // namespace
