// Drives the distortion and light filters of tess-paint and compares each picture with the
// same routine run here on the same start image; a seeded mosaic or glare repeats.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/random.h"
#include "tests/paint/tess_paint_run.h"

namespace {

using tess_paint_run::RunTessPaint;

// Reads a PNG into the bitmap type the filters work on, so the expected and the actual picture are
// compared in the same form.
TBitmap32 ReadBack(const std::string& path) {
  const ImageFrame f = tess_paint_run::ReadPngFile(path);
  TBitmap32 b(f.width, f.height);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) b.SetPixel(x, y, f.At(x, y));
  return b;
}

// Counts the pixels that differ. Pictures of unequal size give -1, which is not 0 and so counts as
// different in both kinds of check below.
int Differences(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

const char* kStart = "polygon points=3,2;25,4;22,20;2,17 color=#ff8020 antialias=1";

// Pairs a command-line step with the direct call that must give the same picture. `c` holds the
// start image and receives the result; `src` is a second copy for routines that read from a
// separate source. The two halves must be changed together.
struct Case {
  std::string step;
  std::function<void(TBitmap32& c, TBitmap32& src)> filter;
};

TEST(TessPaintDistort, EveryFilterDrawsWhatItsRoutineDraws) {
  TempDir dir;
  const std::string start = dir.File("start.png");
  // The noise is seeded and the start image is written just once, so the tool and the direct calls
  // begin from identical pixels.
  ASSERT_EQ(
      RunTessPaint(dir, {"new:28x24:#2050a0c0", start, kStart, "filter name=add-noise amount=80 seed=3"}).exitCode, 0);
  // Steps that leave options out pin the tool's defaults: a bare whirlpool must equal amount 10,
  // direction 0 and centre (14, 12), half of 28x24. Percentages become fractions in the call, as
  // with pinch, where degree=60 is passed as 0.6 and size=80 as 0.8.
  const std::vector<Case> cases = {
      {"filter name=whirlpool amount=12 direction=1 x=10 y=12",
       [](auto& c, auto& s) { c.Whirlpool(s, 12, 1, 10, 12); }},
      {"filter name=whirlpool", [](auto& c, auto& s) { c.Whirlpool(s, 10, 0, 14, 12); }},
      {"filter name=ripple amplitude=9 wave-length=4 phase=30 reflect=1",
       [](auto& c, auto& s) {
         // The rectangle names its last column and row, 27 and 23 for a 28x24 picture, not its
         // width and height.
         c.Ripple(s, 9, 4, 30, true, {0, 0, 27, 23});
       }},
      {"filter name=ripple",
       [](auto& c, auto& s) {
         // Default ripple: amplitude 6, wave length 6, phase 2, no reflection.
         c.Ripple(s, 6, 6, 2, false, {0, 0, 27, 23});
       }},
      {"filter name=pinch twist=45 degree=60 size=80 x=12 y=10",
       [](auto& c, auto& s) { c.Pinch(s, 12, 45, 0.6, 0.8, 10); }},
      {"filter name=fish-eye",
       [](auto& c, auto&) {
         TBitmap32 w;
         c.FishEyeLens(c, w, -100);
       }},
      {"filter name=mirror mode=6", [](auto& c, auto&) { c.MirrorImage(6); }},
      {"filter name=tile-maker amount=200 mode=2", [](auto& c, auto& s) { c.MakeTile(s, 200, 2); }},
      {"filter name=mosaic kind=3 size=6 color=#000000",
       [](auto& c, auto& s) { c.Mosaic(s, 3, 6, 255, false, false, 0xFF000000u); }},
      {"filter name=mosaic kind=1 size=5 amount=180 random=1 overlapping=1 seed=9",
       [](auto& c, auto& s) {
         // The generator is shared by the whole program, so it is seeded right before the call. A
         // draw in between would shift the sequence and the pictures would no longer match.
         ProgramRandom().SetSeed(9);
         c.Mosaic(s, 1, 5, 180, true, true, 0xFFFF0000u);
       }},
      {"filter name=curl-edges side=3 size=40 amount=128 color=#204060 keep-image=1",
       [](auto& c, auto& s) { c.CurlEdges(s, 3, 40, 128, 0xFF204060u, true, true); }},
      {"filter name=lighting x=8 y=6 width=20 height=12 color=#ffe0a0 flat=1",
       [](auto& c, auto&) {
         TBitmap32 h;
         c.ApplyLighting(h, 8, 6, 20, 12, 0, 0, 0, 27, 23, 0xFFFFE0A0u, true);
       }},
      {"filter name=lighting amount=30 color=#ffffff",
       [](auto& c, auto&) {
         // Without a position or size the light is centred at (14, 12) and spans the full 28x24.
         TBitmap32 h;
         c.ApplyLighting(h, 14, 12, 28, 24, 30, 0, 0, 27, 23, 0xFFFFFFFFu, false);
       }},
      {"filter name=glare color=#ffc040 x=12 y=9 size=10 rays=32 hue-spread=90 seed=4",
       [](auto& c, auto& s) {
         ProgramRandom().SetSeed(4);
         c.DrawGlare(s, 0xFFFFC040u, 12, 9, 10, 32, 90);
       }},
  };
  const TBitmap32 before = ReadBack(start);
  for (const Case& c : cases) {
    const std::string out = dir.File("out.png");
    const auto run = RunTessPaint(dir, {start, out, c.step});
    ASSERT_EQ(run.exitCode, 0) << c.step << ": " << run.err;
    // Fresh copies are made for each case because the filters change `c` in place.
    TBitmap32 want(before), src(before);
    c.filter(want, src);
    const TBitmap32 got = ReadBack(out);
    EXPECT_EQ(Differences(got, want), 0) << c.step;
    // Equality alone would also hold if neither side did anything, so the filter must alter the
    // start image too.
    EXPECT_NE(Differences(got, before), 0) << c.step << " changed nothing";
  }
}

TEST(TessPaintDistort, SeededRunsRepeatAndBadValuesFailWithOneLine) {
  TempDir dir;
  // Every picture starts from a new grey sheet with the polygon drawn on it, so two results can
  // differ only through the step. The checks inside use EXPECT because a fatal ASSERT cannot
  // return from a lambda that yields a value.
  auto picture = [&](const std::string& step, const std::string& name) {
    const std::string out = dir.File(name);
    EXPECT_EQ(RunTessPaint(dir, {"new:24x20:#808080", out, kStart, step}).exitCode, 0) << step;
    return ReadBack(out);
  };
  for (const std::string step : {"filter name=glare color=#40a0ff", "filter name=mosaic kind=1 random=1 size=4"}) {
    const TBitmap32 a = picture(step + " seed=5", "a.png"), b = picture(step + " seed=5", "b.png"),
                    c = picture(step + " seed=6", "c.png");
    EXPECT_EQ(Differences(a, b), 0) << step;
    // A different seed must show in the picture; otherwise a step that ignored its seed would pass
    // the check above.
    EXPECT_NE(Differences(a, c), 0) << step;
  }
  for (const char* bad :
       {"filter name=whirlpool amount=31", "filter name=whirlpool direction=2", "filter name=ripple wave-length=0",
        "filter name=ripple phase=x", "filter name=pinch degree=101", "filter name=pinch size=0",
        "filter name=mirror mode=8", "filter name=tile-maker mode=4", "filter name=mosaic kind=6",
        "filter name=mosaic size=1", "filter name=curl-edges side=4", "filter name=curl-edges size=5",
        "filter name=lighting amount=101", "filter name=glare rays=0", "filter name=glare hue-spread=361",
        "filter name=fish-eye amount=y"}) {
    const auto run = RunTessPaint(dir, {"new:8x8", dir.File("x.png"), bad});
    EXPECT_EQ(run.exitCode, 1) << bad;
    // Exactly one newline means the error is a single finished line, with no usage text or second
    // message after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << bad << ": " << run.err;
  }
}

}  // namespace
