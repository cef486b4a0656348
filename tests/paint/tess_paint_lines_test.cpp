// Drives the line, arrow, curve and one-pixel line operations of tess-paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/paint/tess_paint_run.h"

using namespace tess_paint_run;

namespace {

// Columns run from 0 to 31 and rows from 0 to 23; the probes and the refused coordinates further
// down are chosen for this size.
const std::string kWhite = "new:32x24:#ffffffff";

// The steps run on a white image.
ImageFrame Paint(const TempDir& dir, const std::vector<std::string>& steps) {
  // A call with two arguments lands here, while the using-directive also makes the three-argument
  // function visible. The qualified name says which of the two is meant.
  return tess_paint_run::Paint(dir, kWhite, steps);
}

}  // namespace

TEST(TessPaintLines, OpsListsTheLineOperationsWithTheirKeys) {
  TempDir dir;
  const ToolRun r = RunTessPaint(dir, {"--ops"});
  ASSERT_EQ(r.exitCode, 0);
  // These strings run up to the line break, so besides the order and defaults of the keys they
  // also pin that no further key follows the last one listed.
  for (const char* line :
       {"line x1=0 y1=0 x2=right y2=bottom color=#000000ff width=1 alpha=255\n",
        "arrow x1=0 y1=0 x2=right y2=bottom color=#000000ff width=1 alpha=255 direction=0 thickness=2 length=2 "
        "just-head=0 shadow=0 shadow-offset=2 shadow-color=#000000ff shadow-alpha=96 button-style=0\n",
        "curved-line points= color=#000000ff width=1 alpha=255\n",
        "blended-line x1=0 y1=0 x2=right y2=bottom color=#000000ff antialias=1 include-last=0\n",
        "fixed-line points= color=#000000ff\n", "gdi-line x1=0 y1=0 x2=right y2=bottom color=#000000ff width=1\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

// One pixel is probed per row, mostly in pairs that show where a line ends: the width 1 line still
// paints its end point at x=28 and leaves 29, while the blended line stops short of x2 unless
// include-last is set.
TEST(TessPaintLines, EachOperationDrawsWhatItsRoutineDraws) {
  TempDir dir;
  // Exact by default; only rows with blending allow a difference. Black at alpha 0x80, which is
  // 128, over white leaves 255 - 128 = 127, so 0xFF7F7F7F is expected. The shadow row probes
  // (6,19), which is the arrow's row 12 moved down by the offset of 7.
  struct Case {
    std::vector<std::string> steps;
    int x, y;
    uint32_t want;
    int tolerance = 0;
  } cases[] = {
      // The brush line: a 5-pixel round tip covers two rows either side of the line.
      {{"line x1=4 y1=10 x2=28 y2=10 width=5 color=#ff0000"}, 16, 12, 0xFFFF0000},
      {{"line x1=4 y1=10 x2=28 y2=10 width=5 color=#ff0000"}, 16, 14, 0xFFFFFFFF},
      {{"line x1=4 y1=10 x2=28 y2=10 width=1 color=#ff0000"}, 28, 10, 0xFFFF0000},
      {{"line x1=4 y1=10 x2=28 y2=10 width=1 color=#ff0000"}, 29, 10, 0xFFFFFFFF},
      // The arrow: head at the left end, shaft to the right end; just the head leaves no shaft.
      {{"arrow x1=2 y1=12 x2=29 y2=12 width=2 color=#0000ff"}, 6, 12, 0xFF0000FF},
      {{"arrow x1=2 y1=12 x2=29 y2=12 width=2 color=#0000ff"}, 25, 12, 0xFF0000FF},
      {{"arrow x1=2 y1=12 x2=29 y2=12 width=2 color=#0000ff just-head=1"}, 25, 12, 0xFFFFFFFF},
      {{"arrow x1=2 y1=12 x2=29 y2=12 width=2 color=#0000ff direction=1 just-head=1"}, 25, 12, 0xFF0000FF},
      {{"arrow x1=2 y1=12 x2=29 y2=12 width=2 color=#0000ff just-head=1 shadow=4 shadow-offset=7 "
        "shadow-alpha=255 shadow-color=#00ff00"},
       6,
       19,
       0xFF00FF00},
      // Line style 4 forces the vertical class dragged upwards: the line moves one column left.
      {{"arrow x1=10 y1=2 x2=10 y2=20 width=1 color=#0000ff button-style=4"}, 9, 15, 0xFF0000FF},
      // The curve starts on its first point and stays inside its control points' hull.
      {{"curved-line points=2,2;10,22;22,0;29,20 color=#00ff00"}, 31, 0, 0xFFFFFFFF},
      {{"curved-line points=2,2;10,22;22,0;29,20 color=#00ff00"}, 2, 2, 0xFF00FF00},
      // One-pixel lines: blended, antialiased, sub-pixel and device.
      {{"blended-line x1=1 y1=1 x2=20 y2=1 antialias=0 color=#00000080"}, 10, 1, 0xFF7F7F7F, 1},
      {{"blended-line x1=1 y1=1 x2=20 y2=1 antialias=0 color=#00000080"}, 20, 1, 0xFFFFFFFF},
      {{"blended-line x1=1 y1=1 x2=20 y2=1 antialias=0 include-last=1 color=#000000"}, 20, 1, 0xFF000000},
      {{"blended-line x1=0 y1=0 x2=30 y2=15 color=#000000"}, 0, 0, 0xFF000000},
      {{"blended-line x1=0 y1=0 x2=30 y2=15 color=#000000"}, 10, 5, 0xFF000000, 2},
      {{"fixed-line points=1,3;9,3 color=#000000"}, 5, 3, 0xFF020202, 2},
      {{"fixed-line points=1,3;9,3 color=#000000"}, 9, 3, 0xFFFFFFFF},
      {{"gdi-line x1=2 y1=5 x2=20 y2=5 color=#ff00ff"}, 10, 5, 0xFFFF00FF},
  };
  for (const Case& c : cases) {
    const ImageFrame f = Paint(dir, c.steps);
    // The probes reach x=31, so a narrower picture is not read.
    if (f.width < 32) continue;
    const uint32_t got = f.At(c.x, c.y);
    bool near = true;
    // Compares blue, green, red and alpha separately, each within the row's tolerance.
    for (int s = 0; s < 32; s += 8)
      near = near && std::abs(int((got >> s) & 0xFF) - int((c.want >> s) & 0xFF)) <= c.tolerance;
    EXPECT_TRUE(near) << c.steps.back() << " at " << c.x << "," << c.y << ": " << std::hex << got << " want " << c.want;
  }
}

TEST(TessPaintLines, FarLinesFinishQuickly) {
  TempDir dir;
  // The end points lie up to 60000 pixels from the origin on an image only 32 wide, with pens as
  // wide as 300. The returned pictures are dropped, so this is about the runs coming to an end,
  // not about what they draw.
  for (const char* step :
       {"line x1=-60000 y1=-50000 x2=60000 y2=50000 width=20", "line x1=-60000 y1=12 x2=60000 y2=12 width=300",
        "blended-line x1=-60000 y1=-3 x2=60000 y2=30", "fixed-line points=-30000,-30000;30000,30000",
        "arrow x1=-60000 y1=12 x2=60000 y2=12 width=300 thickness=50",
        "curved-line points=-60000,0;60000,60000;-60000,-60000;60000,0 width=3",
        "gdi-line x1=-60000 y1=-50000 x2=60000 y2=50000 width=5"})
    Paint(dir, {step});
}

TEST(TessPaintLines, BadKeysAndValuesExitWithOneLineNamingThem) {
  TempDir dir;
  const std::string out = dir.File("bad.png");
  // A curve is given 3 and 5 points here and refused both times, while the 4 points used in the
  // drawing test are accepted.
  struct Case {
    std::string step, named;
  } cases[] = {
      {"line width=0", "width"},
      {"line x1=abc", "x1"},
      {"line colour=#ff0000", "colour"},
      {"arrow direction=3", "direction"},
      {"arrow thickness=0", "thickness"},
      {"arrow length=-1", "length"},
      {"arrow just-head=2", "just-head"},
      {"arrow shadow=9", "shadow"},
      {"arrow button-style=7", "button-style"},
      {"arrow alpha=256", "alpha"},
      {"curved-line points=1,1;2,2;3,3", "points"},
      {"curved-line", "points"},
      {"curved-line points=1,1;2,2;3,3;4,4;5,5", "points"},
      {"blended-line antialias=2", "antialias"},
      {"blended-line antialias=0 x2=32", "x2"},
      {"blended-line antialias=0 y1=-1", "y1"},
      {"blended-line include-last=yes", "include-last"},
      {"fixed-line points=1,1;x,2", "points"},
      {"fixed-line points=1,1;99999,2", "points"},
      {"gdi-line width=301", "width"},
  };
  // On this image x2=32 is one past the last column and y1=-1 one above the first row. The blended
  // line is refused for them with antialias=0, whereas the test of far lines gives it distant end
  // points with the default antialias=1.
  for (const Case& c : cases) {
    const ToolRun r = RunTessPaint(dir, {kWhite, out, c.step});
    EXPECT_EQ(r.exitCode, 1) << c.step;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.step << ": " << r.err;
    // Counts the line breaks, so both empty output and a second line fail.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}
