// The transition step of tess-paint composes the same frame as the transition control.

#include <gtest/gtest.h>

#include "paint/transition_frames.h"
#include "platform/random.h"
#include "tests/paint/tess_paint_run.h"

using namespace tess_paint_run;

namespace {

// Builds the expected picture by calling RenderFrame directly, with the random numbers set up from
// the seed. The frame holds pointers to the bitmaps and the generator, so these must live until
// RenderFrame returns.
TBitmap32 Frame(const TBitmap32& old, TBitmap32& picture, int style, int p, int step, uint32_t seed) {
  ProgramRandom().SetSeed(seed);
  // The generator's seed is the first number drawn after seeding the program's shared one.
  // Reseeding on each call keeps a case independent of those before it; another draw in between
  // would change the jitter.
  RandomGenerator random(static_cast<uint32_t>(ProgramRandom().Next(0x7FFFFFFF)));
  TBitmap32 screen(old.Width(), old.Height());
  TTransitionFrame f;
  f.Snapshot = &old, f.Picture = &picture, f.Screen = &screen, f.Progress = p, f.Style = style, f.Step = step;
  f.Random = &random;
  RenderFrame(f);
  return screen;
}

// Row by row like the ImageFrame overload, so that vectors from either kind of picture can be
// compared.
std::vector<uint32_t> PixelsOf(const TBitmap32& b) {
  std::vector<uint32_t> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
  return out;
}

}  // namespace

TEST(TessPaintTransition, ComposesTheControlsFrame) {
  TempDir dir;
  // The new picture: a red-to-blue gradient made by the tool itself, smaller than the image.
  const std::string pictureFile = dir.File("pic.png");
  ASSERT_EQ(
      RunTessPaint(dir, {"new:30x12:#ff0000ff", pictureFile, "rect x1=10 y1=2 x2=25 y2=9 color=#0000ff"}).exitCode, 0);
  const ImageFrame picFrame = ReadPngFile(pictureFile);

  TBitmap32 old(40, 20);
  // The same colour as the #203040ff canvas given to the tool, here with alpha first.
  old.Clear(0xFF203040);
  TBitmap32 plain(40, 20);
  plain.Clear(0xFFFFFFFF);
  TBitmap32 fromFile = plain;
  // The 30 x 12 picture sits at the top left of the 40 x 20 bitmap; columns from 30 and rows from
  // 12 stay white. The OR makes the copied pixels opaque.
  for (int y = 0; y < picFrame.height; ++y)
    for (int x = 0; x < picFrame.width; ++x) fromFile.SetPixel(x, y, picFrame.At(x, y) | 0xFF000000u);

  // Where a step string leaves out step or seed, the 4 and 1 here must equal the tool's defaults.
  const struct {
    std::string step;
    int style, p, stepSize;
    uint32_t seed;
    bool file;
  } cases[] = {
      {"transition style=60 progress=33", 60, 33, 4, 1, false},
      {"transition style=65 progress=40 seed=9", 65, 40, 4, 9, false},  // jitter from the seed
      {"transition style=127 progress=50 step=10", 127, 50, 10, 1, false},
      {"transition style=14 progress=50", 14, 50, 4, 1, true},
      {"transition style=118 progress=25", 118, 25, 4, 1, true},
      {"transition style=121 progress=70", 121, 70, 4, 1, true},
  };
  for (const auto& c : cases) {
    std::string step = c.step;
    if (c.file) step += " picture=" + pictureFile;
    const ImageFrame got = Paint(dir, "new:40x20:#203040ff", {step});
    TBitmap32& picture = c.file ? fromFile : plain;
    const TBitmap32 expected = Frame(old, picture, c.style, c.p, c.stepSize, c.seed);
    std::vector<uint32_t> gotPixels;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x) gotPixels.push_back(got.At(x, y));
    // A failed run is caught here too: its one pixel cannot equal the 800 expected.
    EXPECT_EQ(gotPixels, PixelsOf(expected)) << c.step;
  }
  // Bad values are errors naming the key.
  for (const std::string& bad :
       std::vector<std::string>{"transition style=141", "transition progress=101", "transition step=0",
                                "transition picture=" + dir.File("missing.png")}) {
    const ToolRun r = RunTessPaint(dir, {"new:8x8", dir.File("x.png"), bad});
    EXPECT_EQ(r.exitCode, 1) << bad;
    EXPECT_FALSE(r.err.empty()) << bad;
  }
}
