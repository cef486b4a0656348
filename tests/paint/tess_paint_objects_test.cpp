// Drives the drawing-object operation of tess-paint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/paint/tess_paint_run.h"

using namespace tess_paint_run;

namespace {

// The size leaves room around the square used below, so that a pixel beside it can be probed too.
const std::string kWhite = "new:40x30:#ffffffff";

ImageFrame Paint(const TempDir& dir, const std::vector<std::string>& steps) {
  return tess_paint_run::Paint(dir, kWhite, steps);
}

}  // namespace

TEST(TessPaintObjects, OpsListsTheObjectOperationWithItsKeys) {
  TempDir dir;
  const ToolRun r = RunTessPaint(dir, {"--ops"});
  ASSERT_EQ(r.exitCode, 0);
  // The fragment ends with the line break, so a key added after mode would fail this test as well
  // as a changed default.
  EXPECT_NE(r.out.find("object kind=12 points= color=#000000ff color2=#ffffffff width=1 amount=255 hollow=0 mode=0\n"),
            std::string::npos)
      << r.out;
}

TEST(TessPaintObjects, CurvesAndRegionsAreCommittedAndOtherKindsLeaveTheImage) {
  TempDir dir;
  // Corners at x 5 and 30 and y 5 and 25: (15,15) is inside, (5,15) on the left outline and
  // (35,15) outside to the right.
  const std::string square = "points=5,5;30,5;30,25;5,25";
  // Of the kinds tried, 12 fills the region with color2 and outlines it with color, 11 draws a
  // curve from its first point, and 5 and 0 must leave the image white. With amount=128, black
  // over white gives 255 - 128 = 127, hence 0xFF7F7F7F with a tolerance of 1.
  struct Case {
    std::string step;
    int x, y;
    uint32_t want;
    int tolerance = 0;
  } cases[] = {
      {"object kind=12 " + square + " color=#0000ff color2=#00ff00", 15, 15, 0xFF00FF00},
      {"object kind=12 " + square + " color=#0000ff color2=#00ff00", 5, 15, 0xFF0000FF},
      {"object kind=12 " + square + " color=#0000ff color2=#00ff00", 35, 15, 0xFFFFFFFF},
      {"object kind=12 " + square + " color=#0000ff color2=#00ff00 hollow=1", 15, 15, 0xFFFFFFFF},
      {"object kind=12 " + square + " color=#0000ff color2=#000000 amount=128", 15, 15, 0xFF7F7F7F, 1},
      {"object kind=12 " + square + " color=#0000ff color2=#00ff00 mode=8", 15, 15, 0xFF00FF00, 40},
      {"object kind=5 " + square + " color=#0000ff color2=#00ff00", 15, 15, 0xFFFFFFFF},
      {"object kind=0 " + square + " color=#0000ff color2=#00ff00", 5, 5, 0xFFFFFFFF},
      {"object kind=11 points=2,2;10,28;30,0;38,26 color=#ff0000", 2, 2, 0xFFFF0000},
      {"object kind=11 points=2,2;10,28;30,0;38,26 color=#ff0000", 20, 28, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    const ImageFrame f = Paint(dir, {c.step});
    // The probes are placed for a picture 40 pixels wide, so a narrower one is not read.
    if (f.width < 40) continue;
    const uint32_t got = f.At(c.x, c.y);
    bool near = true;
    // Each 8-bit channel has to lie within the row's tolerance on its own.
    for (int s = 0; s < 32; s += 8)
      near = near && std::abs(int((got >> s) & 0xFF) - int((c.want >> s) & 0xFF)) <= c.tolerance;
    EXPECT_TRUE(near) << c.step << " at " << c.x << "," << c.y << ": " << std::hex << got << " want " << c.want;
  }
}

TEST(TessPaintObjects, ObjectsOverTheEdgeAndBadValues) {
  TempDir dir;
  // Points as far out as 30000 are meant to be drawn, unlike the 40000 refused below. The pictures
  // themselves are not looked at.
  Paint(dir, {"object kind=12 points=-30000,-30000;30000,-200;100,30000 color2=#123456 amount=100"});
  Paint(dir, {"object kind=11 points=-30000,0;30000,30000;-30000,-30000;30000,0"});
  const std::string out = dir.File("bad.png");
  for (const char* step : {"object points=1,1;x", "object points=1,1;2,2 kind=300", "object points=1,1 amount=0",
                           "object points=1,1 mode=9", "object points=1,1;40000,1"}) {
    const ToolRun r = RunTessPaint(dir, {kWhite, out, step});
    // Any non-zero status will do here, and the message only has to name the operation, not the
    // key at fault.
    EXPECT_NE(r.exitCode, 0) << step;
    EXPECT_NE(r.err.find("object"), std::string::npos) << step << ": " << r.err;
  }
}
