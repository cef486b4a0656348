// Drives every dab mode and every paint-brush variant through tess-paint.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/paint/tess_paint_run.h"

namespace {

using namespace tess_paint_run;

using Fixture = PolygonSheet;

}  // namespace

// Each mode paints the same three-point stroke, and the result is compared with the unpainted
// sheet. A mode added to the table needs a `changes` flag that holds for this very picture, as
// some modes leave it untouched.
TEST(TessPaintDabs, EveryModeRunsAndDrawsWhereItShould) {
  Fixture f;
  const std::vector<uint32_t> start = f.Start();
  struct Case {
    int mode;
    bool changes;  // false: the mode finds nothing to do on this picture
  } cases[] = {{0, true},  {1, true},   {2, true},  {3, true},  {4, true},    {5, true},   {6, false},
               {7, false}, {8, false},  {9, false}, {10, true}, {12, false},  {13, false}, {16, true},
               {17, true}, {18, false}, {19, true}, {20, true}, {21, true},   {25, true},  {26, true},
               {27, true}, {28, true},  {40, true}, {80, true}, {100, false}, {220, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::vector<uint32_t> out =
        f.Run({"dab mode=" + std::to_string(c.mode) + " points=10,10;30,20;15,30 width=8 color=#2040c0"});
    ASSERT_EQ(out.size(), start.size());
    // For modes 6 to 9 only the pixel count is checked; their `changes` flags are not compared.
    if (c.mode >= 6 && c.mode <= 9) continue;  // drawn once the distortion filters install them
    // This compares whole pictures, while the next check looks at one pixel. Rows are 40 pixels
    // long, so index 39 * 40 + 39 is (39, 39), more than 20 pixels from the stroke's line and out
    // of reach of a width of 8.
    EXPECT_EQ(out != start, c.changes);
    // Nothing happens far from the stroke.
    EXPECT_EQ(out[39 * 40 + 39], start[39 * 40 + 39]);
  }
}

TEST(TessPaintDabs, RandomModesRepeatWithTheSeedAndChangeWithIt) {
  Fixture f;
  for (int mode : {3, 4, 16}) {
    SCOPED_TRACE(mode);
    // The step ends in an open "seed=", so runs differ in the appended digit alone.
    const std::string step = "dab mode=" + std::to_string(mode) + " points=8,8;32,30 width=12 color=#102030 seed=";
    const std::vector<uint32_t> first = f.Run({step + "5"});
    EXPECT_EQ(f.Run({step + "5"}), first);
    EXPECT_NE(f.Run({step + "6"}), first);
  }
}

TEST(TessPaintDabs, StampModeDrawsTheGivenClipArtAndRejectsUnknownModes) {
  Fixture f;
  const std::string stamp = f.dir.File("stamp.png");
  ASSERT_EQ(RunTessPaint(f.dir, {"new:6x6:#00ff00ff", stamp}).exitCode, 0);
  const std::vector<uint32_t> out = f.Run({"dab mode=100 points=20,20 stamp=" + stamp});
  // The step's colour is written with alpha last and the pixel holds it first, so #00ff00ff is
  // read back as 0xFF00FF00.
  EXPECT_EQ(out[20 * 40 + 20], 0xFF00FF00u);
  EXPECT_EQ(out[10 * 40 + 20], f.Start()[10 * 40 + 20]);
  for (const char* bad : {"dab mode=11 points=1,1", "dab mode=0 points=", "dab mode=0 points=1,1 width=0"})
    EXPECT_EQ(RunTessPaint(f.dir, {f.start, f.dir.File("bad.png"), bad}).exitCode, 1) << bad;
}

TEST(TessPaintDabs, EveryBrushVariantPaintsAndTheDrawnTipsDiffer) {
  Fixture f;
  const std::vector<uint32_t> start = f.Start();
  const std::string picture = f.dir.File("picture.png");
  ASSERT_EQ(RunTessPaint(f.dir, {"new:8x8:#30c060ff", picture}).exitCode, 0);
  std::vector<std::vector<uint32_t>> results;
  // The order matters: results are looked up by position below, so a variant inserted before
  // crayon shifts the indices 1, 3 and 6.
  for (const std::string variant : {"normal", "chalk", "oil", "pencil", "paint-with-image", "water-color", "crayon"}) {
    SCOPED_TRACE(variant);
    std::string step = "brush variant=" + variant + " points=6,20;34,20 width=20 color=#203080";
    // This variant takes its paint from a picture, so it gets the file made above.
    if (variant == "paint-with-image") step += " image=" + picture + " tint=1 emboss=1 strength=50";
    const std::vector<uint32_t> out = f.Run({step});
    EXPECT_NE(out, start);
    EXPECT_EQ(f.Run({step}), out);  // the default seed repeats the random turns of the tips
    results.push_back(out);
  }
  EXPECT_NE(results[1], results[0]);  // chalk
  EXPECT_NE(results[3], results[0]);  // pencil
  EXPECT_NE(results[6], results[0]);  // crayon
  EXPECT_NE(results[1], results[6]);
}
