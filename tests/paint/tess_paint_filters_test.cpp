// Drives every image filter of tess-paint and compares its picture with the same filter run
// here on the same start image.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/color_separation.h"
#include "platform/binary_file.h"
#include "platform/imageio/image_codecs.h"
#include "platform/random.h"
#include "tests/support/test_support.h"

namespace {

// Exit status and the first line of the error output of one tess-paint run.
std::pair<int, std::string> RunTool(const TempDir& dir, const std::vector<std::string>& args) {
  // Each argument is wrapped in single quotes, because the steps contain ';', '#' and spaces,
  // which the shell would otherwise treat as separators or the start of a comment. An argument
  // must therefore not contain a single quote itself.
  std::string cmd = PatienceTimeout() + "'" + std::string(TESS_PAINT) + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  // The redirection truncates err.txt, so the text read afterwards belongs to this run alone.
  cmd += " 2>'" + dir.File("err.txt") + "'";
  const int status = std::system(cmd.c_str());
  std::ifstream err(dir.File("err.txt"));
  std::stringstream text;
  text << err.rdbuf();
  // The whole error text is returned, not only its first line; the test of bad values relies on
  // that when it counts newlines. A command that did not exit normally gives -1, which matches
  // neither the 0 nor the 1 the tests expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// Decodes the first frame of a PNG and copies it pixel by pixel into the bitmap type the filters
// work on. The start image and the results both come through here, so the two sides of a
// comparison are loaded the same way.
TBitmap32 ReadBack(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  // at(0) throws when the file holds no frame, so the test fails instead of reading past the end
  // of the list.
  const ImageFrame f = ReadPng(bytes.data(), bytes.size()).frames.at(0);
  TBitmap32 b(f.width, f.height);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) b.SetPixel(x, y, f.At(x, y));
  return b;
}

// An orange shape with softened edges gives the filters contrast and in-between colours to work
// on; on a flat picture many of them would have nothing to change.
const char* kStart = "polygon points=3,2;15,4;12,14;2,11 color=#ff8020 antialias=1";

// filter repeats in this process what step asks of the tool. On entry c and src are separate
// copies of the start image: the result is left in c, and src is the unchanged source for filters
// that read one bitmap while writing another. Filters that work in place ignore src.
struct Case {
  std::string step;
  std::function<void(TBitmap32& c, TBitmap32& src)> filter;
};

TEST(TessPaintFilters, EveryFilterDrawsWhatItsRoutineDraws) {
  TempDir dir;
  const std::string start = dir.File("start.png");
  ASSERT_EQ(RunTool(dir, {"new:18x16:#2050a0c0", start, kStart}).first, 0);
  // The kernel is 5 x 5, stored row by row, with index 12 in the centre and the eight -1 entries
  // around it. Its weights add up to 16 - 8 = 8, the divisor used below, so evenly coloured areas
  // keep their brightness. sharpenText must list the same 25 numbers in the same order.
  ConvolutionKernel sharpen{};
  for (int i : {6, 7, 8, 11, 13, 16, 17, 18}) sharpen[size_t(i)] = -1;
  sharpen[12] = 16;
  const std::string sharpenText = "0,0,0,0,0,0,-1,-1,-1,0,0,-1,16,-1,0,0,-1,-1,-1,0,0,0,0,0,0";
  // A step that leaves out keys also checks the tool's defaults against the values written out in
  // its lambda: plain brightness has to mean 10 on all three channels, and motion of kind 1
  // without an angle has to mean 45.
  const std::vector<Case> cases = {
      {"filter name=brightness amount=-40 channel=1",
       [](auto& c, auto& s) { c.AdjustBrightness(s, -40, false, true, false); }},
      {"filter name=brightness", [](auto& c, auto& s) { c.AdjustBrightness(s, 10, true, true, true); }},
      {"filter name=hue-saturation hue=90 saturation=20 lightness=-10 channel=2",
       [](auto& c, auto& s) { c.AdjustHueSaturation(s, 90, 20, -10, 2); }},
      {"filter name=gamma red=10 green=20 blue=30 contrast=-50 brightness=5",
       [](auto& c, auto& s) { c.GammaCorrect(s, 10, 20, 30, -50, 5); }},
      {"filter name=posterize amount=192", [](auto& c, auto&) { c.Posterize(192); }},
      {"filter name=solarize amount=100", [](auto& c, auto&) { c.Solarize(100); }},
      {"filter name=add-noise amount=60 seed=42",
       [](auto& c, auto&) {
         // The tool draws its random numbers in another process, so the generator here gets the
         // same seed right before the filter. The result matches only if both sides then draw in
         // the same order. The 60 in the step is 0x3C, given once for each colour channel.
         ProgramRandom().SetSeed(42);
         c.AddNoise(0x3C3C3C, false);
       }},
      {"filter name=add-noise amount=60 gray-only=1 seed=42",
       [](auto& c, auto&) {
         // Seeded again, because the generator is shared by the whole program and the case before
         // has already moved it on.
         ProgramRandom().SetSeed(42);
         c.AddNoise(0x3C3C3C, true);
       }},
      {"filter name=tint color=#40c080", [](auto& c, auto&) { c.Tint(0xFF40C080u); }},
      {"filter name=convolve kernel=" + sharpenText + " divisor=8",
       [sharpen](auto& c, auto& s) { c.Convolve(s, sharpen, 8, 0); }},
      {"filter name=blur passes=2 region=3 inset=3", [](auto& c, auto& s) { c.Blur(s, 2, 3, 3); }},
      {"filter name=oil-paint radius=2", [](auto& c, auto& s) { c.OilPaint(s, 2); }},
      {"filter name=melt passes=3 seed=7",
       [](auto& c, auto& s) {
         ProgramRandom().SetSeed(7);
         c.Melt(s, 3);
       }},
      {"filter name=motion amount=3 angle=200 kind=0",
       [](auto& c, auto& s) {
         // MotionBlur takes a third bitmap besides source and target; it gets its own copy, so
         // that src and c are not used for two roles.
         TBitmap32 w(s);
         c.MotionBlur(s, w, 3, 200, 0);
       }},
      {"filter name=motion amount=2 kind=1",
       [](auto& c, auto& s) {
         TBitmap32 w(s);
         c.MotionBlur(s, w, 2, 45, 1);
       }},
      {"filter name=motion amount=2 angle=30 kind=2",
       [](auto& c, auto& s) {
         TBitmap32 w(s);
         c.MotionBlur(s, w, 2, 30, 2);
       }},
      {"filter name=rotate angle=90", [](auto& c, auto& s) { c.RotateInto(s, c, 90); }},
      {"filter name=emboss-gray", [](auto& c, auto& s) { c.EmbossGray(s, false); }},
      {"filter name=emboss-gray copy-only=1", [](auto& c, auto& s) { c.EmbossGray(s, true); }},
      {"filter name=separate kind=24 in-color=1",
       [](auto& c, auto&) {
         // The separation takes a TBitmap, so the picture is converted first and the result is
         // assigned back over c, where the comparison looks for it.
         TBitmap p;
         p.Assign(c);
         c.Assign(*MakeColorSeparation(24, true, false, p));
       }},
      {"filter name=separate kind=11 negative=1",
       [](auto& c, auto&) {
         TBitmap p;
         p.Assign(c);
         c.Assign(*MakeColorSeparation(11, false, true, p));
       }},
  };
  // Read back from the file that the tool also gets as input, so both sides start from the same
  // stored pixels.
  const TBitmap32 before = ReadBack(start);
  for (const Case& c : cases) {
    const std::string out = dir.File("out.png");
    const auto [code, err] = RunTool(dir, {start, out, c.step});
    // Every case writes to the same out.png. Stopping at a failed run keeps a picture left by the
    // case before from being compared as if it were this one's.
    ASSERT_EQ(code, 0) << c.step << ": " << err;
    // Fresh copies for each case, so a filter that writes to either bitmap cannot affect the next
    // one.
    TBitmap32 want(before), src(before);
    c.filter(want, src);
    const TBitmap32 got = ReadBack(out);
    ASSERT_EQ(got.Width(), want.Width()) << c.step;
    // Differing pixels are counted and reported as one number per step, instead of one failure
    // message per pixel. The match has to be exact, alpha included.
    int differ = 0;
    for (int y = 0; y < got.Height(); ++y)
      for (int x = 0; x < got.Width(); ++x) differ += got.Pixel(x, y) != want.Pixel(x, y);
    EXPECT_EQ(differ, 0) << c.step;
    // Without this a case would also pass if the tool and the local filter both did nothing.
    EXPECT_FALSE(got.EqualsBitmap(&before)) << c.step << " changed nothing";
  }
}

TEST(TessPaintFilters, SeededRunsRepeatAndBadValuesFailWithOneLine) {
  TempDir dir;
  // Melt walks a noisy picture: on flat colour every walk looks the same.
  const std::string noisy = "filter name=add-noise amount=120 seed=1";
  // Paints the same noisy picture each time, the noise having its own fixed seed, and then applies
  // the step under test. Any difference between two results therefore comes from that last step.
  auto picture = [&](const std::string& step, const std::string& name) {
    const std::string out = dir.File(name);
    EXPECT_EQ(RunTool(dir, {"new:20x20:#808080", out, kStart, noisy, step}).first, 0) << step;
    return ReadBack(out);
  };
  for (const std::string step : {"filter name=add-noise amount=90", "filter name=melt passes=2"}) {
    // a and b share a seed and must be equal; c uses another one. Each goes to a file of its own
    // name.
    const TBitmap32 a = picture(step + " seed=5", "a.png"), b = picture(step + " seed=5", "b.png"),
                    c = picture(step + " seed=6", "c.png");
    EXPECT_TRUE(a.EqualsBitmap(&b)) << step;
    // Melt's random steps only decide how often a column is visited again, and a second
    // visit in the same pass writes the same pixels: its result does not depend on the seed.
    if (step.find("melt") == std::string::npos) {
      EXPECT_FALSE(a.EqualsBitmap(&c)) << step;
    }
  }
  // Apart from unknown names and malformed text, most rows lie just outside a range, often with
  // both ends tried, as with blur passes 0 and 11.
  for (const char* bad : {"filter name=sharpen",
                          "filter name=blur passes=0",
                          "filter name=blur passes=11",
                          "filter name=blur region=5",
                          "filter name=blur inset=0",
                          "filter name=oil-paint radius=11",
                          "filter name=melt passes=41",
                          "filter name=motion amount=1",
                          "filter name=motion kind=3",
                          "filter name=motion angle=361",
                          "filter name=rotate angle=x",
                          "filter name=separate kind=8",
                          "filter name=separate kind=26",
                          "filter name=separate kind=0",
                          "filter name=convolve kernel=1,2,3",
                          "filter name=convolve divisor=1.5",
                          "filter name=brightness amount=256",
                          "filter name=hue-saturation hue=181",
                          "filter name=gamma red=-1",
                          "filter name=posterize amount=256",
                          "filter name=solarize amount=0",
                          "filter name=add-noise amount=-1",
                          "filter name=tint color=red",
                          "filter name=blur colour=1",
                          "filter name=brightness channel=3"}) {
    const auto [code, err] = RunTool(dir, {"new:8x8", dir.File("x.png"), bad});
    // The code has to be exactly 1, so a run that was killed, reported as -1, does not count as a
    // proper refusal.
    EXPECT_EQ(code, 1) << bad;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << bad << ": " << err;
  }
}

}  // namespace
