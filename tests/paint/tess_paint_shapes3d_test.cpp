// Drives the fuzzy shapes and the 3D shapes operations of tess-paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/paint/tess_paint_run.h"

using namespace tess_paint_run;

namespace {

// The sample points below lie inside these 32 x 24 pixels. The width 32 also tells a real result
// from the 1 x 1 frame that Paint returns when a run fails.
const std::string kWhite = "new:32x24:#ffffffff";

}  // namespace

TEST(TessPaintShapes3D, OpsListsTheOperationsWithTheirKeys) {
  TempDir dir;
  const ToolRun r = RunTessPaint(dir, {"--ops"});
  ASSERT_EQ(r.exitCode, 0);
  // The keys shared by the three operations, in listing order. Each expected line is this run
  // between the operation's name and its own keys, so a changed default or a key added in the
  // middle fails all three.
  const std::string shape =
      "x1=0 y1=0 x2=right y2=bottom width=1 alpha=255 color=#ffffffff color2=#000000ff hollow=0 texture= gradient=0 "
      "angle=0 shadow=0 shadow-offset=2 shadow-color=#000000ff shadow-alpha=96";
  // The closing newline in the search text pins the end of the line: a further key after the last
  // one breaks the match.
  for (const std::string& line :
       {"fuzzy-rectangle " + shape + " fade=single\n", "fuzzy-circle " + shape + " fade=single white-ground=0\n",
        "3d-shapes " + shape +
            " style=0 shade=80 sides=6 light-angle=90 corner-radius=50 radius=50 "
            "clear-face=0 gradient-shade=0\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

TEST(TessPaintShapes3D, EachOperationDrawsWhatItsRoutineDraws) {
  TempDir dir;
  // One step run on a fresh white canvas and one pixel read back from it. Pixels are 0xAARRGGBB,
  // while the colours in the steps are written #rrggbb or #rrggbbaa.
  struct Case {
    std::string step;
    int x, y;
    // Worked values: black at alpha 85 over white leaves 255 - 85 = 170, or 0xAA, found on the
    // third ring (y=4) for the single fade and on the outer ring (y=2) for the reversed one. A
    // lightened edge adds shade to the channels: 0x80 + 80 = 0xD0, 0x80 + 16 = 0x90, and 0x204060
    // with the default 80 gives 0x7090B0.
    uint32_t want;
  } cases[] = {
      // Fuzzy rectangle, band 3 of black over white: ring alphas 255, 170, 85 (single).
      {"fuzzy-rectangle x1=2 y1=2 x2=22 y2=20 color2=#000000 hollow=1", 12, 2, 0xFF000000},
      {"fuzzy-rectangle x1=2 y1=2 x2=22 y2=20 color2=#000000 hollow=1", 12, 4, 0xFFAAAAAA},
      {"fuzzy-rectangle x1=2 y1=2 x2=22 y2=20 color2=#000000 hollow=1 fade=reverse-single", 12, 2, 0xFFAAAAAA},
      {"fuzzy-rectangle x1=2 y1=2 x2=22 y2=20 color=#ff0000 color2=#000000", 12, 11, 0xFFFF0000},
      // Fuzzy circle: a single fade is opaque at the rim, clear at the centre; white ground
      // covers the corners with the band colour.
      {"fuzzy-circle x1=0 y1=0 x2=22 y2=22 color=#ff0000 color2=#0000ff", 11, 11, 0xFFFF0000},
      {"fuzzy-circle x1=0 y1=0 x2=22 y2=22 color=#ff0000 color2=#0000ff", 0, 0, 0xFFFFFFFF},
      {"fuzzy-circle x1=0 y1=0 x2=22 y2=22 color2=#0000ff white-ground=1 hollow=1", 0, 0, 0xFF0000FF},
      {"fuzzy-circle x1=0 y1=0 x2=22 y2=22 color2=#0000ff fade=reverse-single hollow=1", 11, 11, 0xFF0000FF},
      // 3D button style 0: face in color, outer ring in the face lightened (top) and color2.
      {"3d-shapes style=0 x1=2 y1=2 x2=29 y2=21 color=#808080 color2=#000000", 15, 12, 0xFF808080},
      {"3d-shapes style=0 x1=2 y1=2 x2=29 y2=21 color=#808080 color2=#000000", 15, 2, 0xFFD0D0D0},
      {"3d-shapes style=0 x1=2 y1=2 x2=29 y2=21 color=#808080 color2=#000000", 29, 12, 0xFF000000},
      {"3d-shapes style=0 x1=2 y1=2 x2=29 y2=21 color=#808080 color2=#000000 shade=16", 15, 2, 0xFF909090},
      // Bevel styles: 9 is plain rectangle, 10 single bevel (light top), 17 plain ellipse.
      {"3d-shapes style=9 x1=2 y1=2 x2=29 y2=21 width=2 color=#ffffff color2=#204060", 15, 3, 0xFF204060},
      {"3d-shapes style=10 x1=2 y1=2 x2=29 y2=21 width=2 color=#ffffff color2=#204060", 15, 3, 0xFF7090B0},
      {"3d-shapes style=17 x1=2 y1=2 x2=29 y2=21 color2=#204060", 15, 12, 0xFF204060},
      {"3d-shapes style=17 x1=2 y1=2 x2=29 y2=21 color2=#204060", 2, 2, 0xFFFFFFFF},
      {"3d-shapes style=9 x1=2 y1=2 x2=29 y2=21 width=2 clear-face=1", 15, 12, 0xFFFFFFFF},
      {"3d-shapes style=9 x1=2 y1=2 x2=29 y2=21 width=2 color=#ff0000", 15, 12, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    const ImageFrame f = Paint(dir, kWhite, {c.step});
    // Paint has already reported the failed run; its 1 x 1 frame has no pixel at the sample point,
    // so reading it would go out of bounds.
    if (f.width < 32) continue;
    EXPECT_EQ(f.At(c.x, c.y), c.want) << c.step << " at " << c.x << "," << c.y << ": " << std::hex << f.At(c.x, c.y);
  }
}

// A smoke test: 29 styles and 8 fuzzy steps go through a single tess-paint call, piling up on one
// picture, and no pixel is compared. On failure Paint's message names just the last step, so look
// to the tool's stderr for the one that broke.
TEST(TessPaintShapes3D, EveryStyleAndFadeRuns) {
  TempDir dir;
  std::vector<std::string> steps;
  // 28 is the last style; the bad-value test below expects 29 to be refused, so the two must move
  // together.
  for (int style = 0; style <= 28; ++style)
    steps.push_back("3d-shapes x1=1 y1=1 x2=30 y2=22 width=3 sides=5 gradient=3 style=" + std::to_string(style));
  for (const char* fade : {"single", "double", "reverse-single", "reverse-double"}) {
    steps.push_back(std::string("fuzzy-rectangle width=4 alpha=150 fade=") + fade);
    steps.push_back(std::string("fuzzy-circle width=4 alpha=150 gradient=2 fade=") + fade);
  }
  const ImageFrame f = Paint(dir, kWhite, steps);
  // Holds if the whole chain ran, since a failed run gives a frame of width 1.
  EXPECT_EQ(f.width, 32);
}

TEST(TessPaintShapes3D, BadKeysAndValuesExitWithOneLineNamingThem) {
  TempDir dir;
  const std::string out = dir.File("bad.png");
  struct Case {
    std::string step, named;
  } cases[] = {
      {"fuzzy-rectangle fade=triple", "fade"},
      {"fuzzy-circle white-ground=2", "white-ground"},
      {"3d-shapes style=29", "style"},
      {"3d-shapes sides=2", "sides"},
      {"3d-shapes radius=0", "radius"},
      {"3d-shapes clear-face=x", "clear-face"},
      {"3d-shapes gradient-shade=-1", "gradient-shade"},
      {"3d-shapes light-angle=360", "light-angle"},
  };
  for (const Case& c : cases) {
    const ToolRun r = RunTessPaint(dir, {kWhite, out, c.step});
    EXPECT_EQ(r.exitCode, 1) << c.step;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.step << ": " << r.err;
    // A single newline means a single line of error: a usage text or a second message after the
    // first would fail here.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}
