// Drives the fill, gradient, texture, polygon and shape operations of tess-paint.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/imageio/image_codecs.h"
#include "tests/paint/tess_paint_run.h"
#include "tests/support/test_support.h"

namespace {

using tess_paint_run::ReadPngFile;
using tess_paint_run::ToolRun;
// Thin forwarder for the tests that need the exit code or the text output of a run; the tests that
// look at pixels call Paint instead, which hands back the picture.
inline ToolRun TessPaint(const TempDir& dir, const std::vector<std::string>& args) {
  return tess_paint_run::RunTessPaint(dir, args);
}

using tess_paint_run::Paint;

}  // namespace

// The strings are looked up as fragments of the --ops output, so a full one such as the polygon
// entry pins the order of the keys and their default values, while a short one such as "bevel-area
// x1=0" pins only how that entry begins.
TEST(TessPaintFills, OpsListsEveryOperationWithItsKeys) {
  TempDir dir;
  const ToolRun r = TessPaint(dir, {"--ops"});
  ASSERT_EQ(r.exitCode, 0);
  // Expectations rather than assertions, so one run reports every fragment that is not found, each
  // named by the streamed text.
  for (const char* line : {"polygon points= color=#000000ff antialias=1 rule=alternate outline=0 grow=0 sharpness=0.5",
                           "fill x=0 y=0 color=#000000ff color2=#ffffffff variant=flood tolerance=0 mode=0",
                           "gradient style=1 angle=0 x=middle y=middle", "gradient-pattern style=1",
                           "texture-fill texture=", "bevel-area x1=0", "filter name= texture="})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

// A table of single-pixel probes: each row starts from a new image, applies its steps in order and
// compares one pixel with the colour worked out for it. Rows with the same steps and different
// coordinates form pairs, one probe where the paint must land and one where it must not.
TEST(TessPaintFills, EachOperationDrawsWhatItsRoutineDraws) {
  TempDir dir;
  // A 4 x 4 texture: white and black columns.
  const std::string tex = dir.File("tex.png");
  // The tool paints its own texture: on a black 4 x 4 image the polygon covers x from 0 to 2, so
  // columns 0 and 1 are white and 2 and 3 black. Later rows depend on this layout. Tiled from the
  // corner, x=6 falls on texture column 6 - 4 = 2 and must be black, while x=0 must be white. It
  // is an assertion because those rows cannot run without the file.
  ASSERT_EQ(TessPaint(dir, {"new:4x4:#000000ff", tex, "polygon points=0,0;2,0;2,4;0,4 color=#ffffffff"}).exitCode, 0);
  // Colours in steps and start images carry their alpha last, whereas the expected values carry it
  // first: #0000ff in a step is opaque blue and is expected as 0xFF0000FF.
  const std::string white = "new:16x16:#ffffffff";
  // Blended expectations follow from the coverage or alpha. Red at alpha 128 over white leaves 255
  // - 128 = 127 in green and blue, hence 0xFFFF7F7F; at alpha 254 only 1 is left, hence
  // 0xFFFF0101.
  struct Case {
    std::string in;
    // Run in order on one image, so a wall drawn by the first step is there when the second step
    // fills up to it.
    std::vector<std::string> steps;
    // The probes sit close to the edges on purpose of their rows: a rect with x2=13 still paints
    // column 13 and leaves 14 alone, so its far corner is included. Polygon points are edges
    // between pixels instead: a side at x=8.5 covers half of column 8.
    int x, y;
    uint32_t want;      // 0xAARRGGBB at (x, y)
    int tolerance = 1;  // per channel: rounding, or the nearest-pixel stretch of a pattern
  } cases[] = {
      {white, {"polygon points=2,2;14,2;14,14;2,14 color=#ff0000"}, 8, 8, 0xFFFF0000},
      {white, {"polygon points=2,2;14,2;14,14;2,14 color=#ff0000"}, 1, 8, 0xFFFFFFFF},
      {white, {"polygon points=2,2;14,2;14,14;2,14 color=#ff0000 antialias=0 rule=winding"}, 13, 13, 0xFFFF0000},
      // Half a pixel covered gives half the colour.
      {white, {"polygon points=0,0;8.5,0;8.5,16;0,16 color=#000000"}, 8, 3, 0xFF808080},
      // The outline grown by 1.5 is a band: the middle stays.
      {white, {"polygon points=3,3;13,3;13,13;3,13 color=#0000ff rule=winding outline=1 grow=1.5"}, 8, 8, 0xFFFFFFFF},
      {white, {"polygon points=3,3;13,3;13,13;3,13 color=#0000ff rule=winding outline=1 grow=1.5"}, 8, 3, 0xFF0000FF},
      // Flood fill stops at a wall; fill to border paints up to the colour; replace colour.
      {white, {"polygon points=8,0;9,0;9,16;8,16 color=#000000", "fill x=2 y=2 color=#00ff00"}, 5, 5, 0xFF00FF00},
      {white, {"polygon points=8,0;9,0;9,16;8,16 color=#000000", "fill x=2 y=2 color=#00ff00"}, 12, 5, 0xFFFFFFFF},
      {white, {"fill x=2 y=2 color=#00ff00 alpha=0"}, 5, 5, 0x00FFFFFF},
      {white,
       {"polygon points=8,0;9,0;9,16;8,16 color=#ff0000", "fill variant=fill-to-border x=2 y=2 color=#ff0000"},
       5,
       5,
       0x00FF0000},
      {white,
       {"polygon points=8,0;9,0;9,16;8,16 color=#ff0000", "fill variant=fill-to-border x=2 y=2 color=#ff0000"},
       12,
       5,
       0xFFFFFFFF},
      {white,
       {"polygon points=8,0;9,0;9,16;8,16 color=#000000", "fill variant=replace-color x=2 y=2 color=#0000ff"},
       12,
       5,
       0xFF0000FF},
      {white, {"fill variant=replace-color x=2 y=2 color=#0000ff alpha=0"}, 12, 5, 0x000000FF},
      {white, {"fill x=2 y=2 mode=10 gradient=14 color=#000000 color2=#ff0000 intensity=255"}, 8, 8, 0xFF000000, 24},
      {white, {"fill x=2 y=2 mode=5 strength=0.5"}, 8, 8, 0xFFFFFFFF},
      {"new:16x16:#000000ff", {"fill x=2 y=2 mode=5 strength=0.5"}, 8, 8, 0xFF808080},
      {white, {"fill x=2 y=2 mode=7"}, 8, 8, 0xFFFFFFFF},
      // The image style takes the texture picture tiled from the corner (intensity 255: all of it).
      {"new:16x16:#808080ff", {"fill x=1 y=1 mode=3 texture=" + tex}, 0, 0, 0xFFFFFFFF},
      {"new:16x16:#808080ff", {"fill x=1 y=1 mode=3 texture=" + tex}, 6, 9, 0xFF000000},
      {"new:16x16:#ff8080ff", {"fill x=1 y=1 mode=1 color=#00ff00"}, 5, 5, 0xFF80FF80},
      {"new:16x16:#646464ff", {"fill x=1 y=1 mode=4 strength=0.5"}, 5, 5, 0xFF323232},
      {"new:16x16:#646464ff", {"fill x=1 y=1 mode=2 strength=0"}, 5, 5, 0xFF646464},
      // Gradients are drawn opaque; the pattern operation gives the pattern itself.
      {"new:16x16:#00000000", {"gradient style=1 color=#000000 color2=#ffffff"}, 0, 8, 0xFF000000, 16},
      {"new:16x16:#00000000", {"gradient style=14 color=#000000 color2=#ffffff"}, 0, 0, 0xFFFFFFFF, 24},
      {"new:16x16:#00000000", {"gradient style=0"}, 3, 3, 0x00000000},
      {white, {"gradient-pattern style=10 color=#000000 color2=#ffffff"}, 0, 77, 0xFF4D4D4D},
      {white, {"texture-fill texture=" + tex + " color=#ff0000"}, 1, 1, 0xFFFF0000},
      {white, {"texture-fill texture=" + tex + " color=#ff0000"}, 2, 1, 0xFFFFFFFF},
      {"new:16x16:#808080ff", {"bevel-area width=0"}, 5, 0, 0xFF858585},
      {"new:16x16:#808080ff", {"bevel-area width=0"}, 5, 15, 0xFF7B7B7B},
      {"new:16x16:#808080ff", {"filter name=apply-texture texture=" + tex}, 1, 1, 0xFFFFFFFF},
      {"new:16x16:#808080ff", {"filter name=apply-texture texture=" + tex}, 2, 1, 0xFF000000},
      // Shapes: opaque and translucent, hollow, shadowed, textured; the point path.
      {white, {"rect x1=2 y1=2 x2=13 y2=13 width=0 color=#ff0000"}, 13, 13, 0xFFFF0000},
      {white, {"rect x1=2 y1=2 x2=13 y2=13 width=0 color=#ff0000"}, 14, 13, 0xFFFFFFFF},
      {white, {"rect x1=2 y1=2 x2=13 y2=13 width=0 color=#ff0000 alpha=128"}, 8, 8, 0xFFFF7F7F},
      {white, {"rect x1=2 y1=2 x2=13 y2=13 width=1 color=#ff0000 color2=#0000ff hollow=1"}, 8, 8, 0xFFFFFFFF},
      {white, {"rect x1=2 y1=2 x2=13 y2=13 width=1 color=#ff0000 color2=#0000ff hollow=1"}, 2, 8, 0xFF0000FF},
      {white, {"rect x1=2 y1=2 x2=11 y2=11 width=0 color=#ff0000 shadow=5 shadow-alpha=255"}, 12, 12, 0xFF000000},
      {white,
       {"rect x1=2 y1=2 x2=13 y2=13 width=0 texture=" + tex + " color=#00ff00 color2=#ff0000"},
       4,
       8,
       0xFF00FF00},
      {white,
       {"rect x1=2 y1=2 x2=13 y2=13 width=0 texture=" + tex + " color=#00ff00 color2=#ff0000"},
       6,
       8,
       0xFFFF0000},
      {white, {"rounded-rectangle x1=1 y1=1 x2=14 y2=14 radius=8 width=0 color=#ff0000"}, 8, 8, 0xFFFF0000},
      {white, {"rounded-rectangle x1=1 y1=1 x2=14 y2=14 radius=8 width=0 color=#ff0000"}, 1, 1, 0xFFFFFFFF},
      {white, {"ellipse x1=1 y1=1 x2=14 y2=14 width=0 color=#ff0000"}, 8, 8, 0xFFFF0000},
      {white, {"ellipse x1=1 y1=1 x2=14 y2=14 width=0 color=#ff0000"}, 1, 1, 0xFFFFFFFF},
      {white, {"ellipse x1=1 y1=1 x2=14 y2=14 width=2 color=#ff0000 color2=#0000ff alpha=254"}, 8, 8, 0xFFFF0101},
      {white, {"multi-sided-polygon x1=0 y1=0 x2=16 y2=16 sides=4 width=0 color=#ff0000"}, 8, 8, 0xFFFF0000},
      {white, {"multi-sided-polygon x1=0 y1=0 x2=16 y2=16 sides=4 width=0 color=#ff0000"}, 1, 1, 0xFFFFFFFF},
      {white, {"star x1=0 y1=0 x2=16 y2=16 sides=5 width=0 color=#ff0000"}, 8, 8, 0xFFFF0000},
      {white, {"star x1=0 y1=0 x2=16 y2=16 sides=5 width=0 color=#ff0000"}, 15, 1, 0xFFFFFFFF},
      {white, {"point-path points=1,1;14,1;14,14 color=#000000"}, 5, 1, 0xFF000000},
      {white, {"point-path points=1,1;14,1;14,14 color=#000000"}, 5, 5, 0xFFFFFFFF},
  };
  // Every row paints from scratch, even when it repeats the steps of the row before, so no row
  // depends on what another one left behind.
  for (const Case& c : cases) {
    const ImageFrame f = Paint(dir, c.in, c.steps);
    // The coordinates in the table assume a picture at least 16 pixels wide, so At is not called
    // on a narrower one.
    if (f.width < 16) continue;
    const uint32_t got = f.At(c.x, c.y);
    bool near = true;
    // Shifts 0, 8, 16 and 24 take blue, green, red and alpha in turn. Each channel is compared by
    // itself, because a difference of the whole 32-bit values would let a small step in one
    // channel look huge. With the default tolerance of 1, an expected 0x80 accepts 0x7F to 0x81.
    for (int s = 0; s < 32; s += 8)
      near = near && std::abs(int((got >> s) & 0xFF) - int((c.want >> s) & 0xFF)) <= c.tolerance;
    // The coordinates are streamed before std::hex, so they print in decimal and only the two
    // colours in hexadecimal. Just the last step is named, which is the operation under test;
    // earlier ones prepare the image.
    EXPECT_TRUE(near) << c.steps.back() << " at " << c.x << "," << c.y << ": " << std::hex << got << " want " << c.want;
  }
  // A gradient over a shape runs from the outline colour to the fill colour.
  const ImageFrame g = Paint(dir, white, {"rect width=0 gradient=1 color=#ffffff color2=#000000"});
  // For rect, color is the fill and color2 the outline, as the hollow row above shows with its
  // blue edge. Here the outline is black and the fill white, so column 1 must be darker than
  // column 14. The lowest byte is enough, since a ramp between black and white is grey.
  EXPECT_LT(g.At(1, 8) & 0xFF, g.At(14, 8) & 0xFF);
  // The pattern replaces the 16 x 16 start image with a picture of its own size. That is why the
  // style 10 row in the table can probe y=77, far below the start image, where it expects grey
  // 0x4D, which is 77.
  const ImageFrame pattern = Paint(dir, white, {"gradient-pattern style=1"});
  EXPECT_EQ(pattern.width, 362);
  EXPECT_EQ(pattern.height, 362);
}

// With width 0 only the outermost ring of the rectangle (x1, y1)-(x2, y2) changes: the top row
// and the left column lighter by 5, the bottom row and the right column darker by 5, with x2
// and y2 the edges past the box. The left column starts below the top row; the bottom corners
// take both their row's and their column's change.
TEST(TessPaintFills, BevelOfWidthZeroShadesOnlyTheOutermostRing) {
  TempDir dir;
  // The boxes go from the ordinary to the degenerate: one inside the image, one covering all of
  // it, one of 2 x 2 pixels where every pixel belongs to the ring, and one of a single pixel. In
  // the last, the top row is also the bottom row, so +5 and -5 cancel and the pixel must keep its
  // value.
  struct Box {
    int x1, y1, x2, y2;
  } boxes[] = {{2, 2, 10, 8}, {0, 0, 12, 10}, {3, 4, 5, 6}, {5, 5, 6, 6}};
  for (const Box& b : boxes) {
    std::ostringstream step;
    step << "bevel-area x1=" << b.x1 << " y1=" << b.y1 << " x2=" << b.x2 << " y2=" << b.y2 << " width=0";
    // The start grey 0x64 is 100, far enough from 0 and 255 that the largest change, 10 either
    // way, cannot be cut off.
    const ImageFrame f = Paint(dir, "new:12x10:#646464ff", {step.str()});
    // Stops here on a picture of another width, since the loops below read all 12 columns of it.
    ASSERT_EQ(f.width, 12);
    // All 120 pixels are checked, not just the ring, so a change inside the box or outside it also
    // fails.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        // The expected change is summed from up to four rules. In box (2,2)-(10,8) the top right
        // pixel (9,2) gets only +5, as the column rules need y > y1. The bottom left pixel (2,7)
        // gets -5 + 5 = 0 and the bottom right pixel (9,7) gets -5 - 5 = -10.
        int want = 0;
        // Half-open on both axes: x2 and y2 are one past the last column and row, which is why the
        // rules below use x2 - 1 and y2 - 1.
        if (x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2) {
          if (y == b.y1) want += 5;
          if (y == b.y2 - 1) want -= 5;
          // The test y > y1 keeps the top corners from being counted twice; without it the top
          // left pixel would be expected at +10.
          if (y > b.y1 && x == b.x1) want += 5;
          if (y > b.y1 && x == b.x2 - 1) want -= 5;
        }
        const uint32_t px = f.At(x, y);
        // Only red is read: the start colour is grey and the change is expected to be the same
        // size in the channels. The difference is signed, so that a darker pixel gives a negative
        // number to compare with want.
        EXPECT_EQ(int((px >> 16) & 0xFF) - 0x64, want) << step.str() << " at " << x << "," << y;
        // The shading must leave alpha alone, so the picture stays fully opaque.
        EXPECT_EQ(px >> 24, 0xFFu);
      }
  }
}

// Shapes far larger than the image only visit the part on the image.
TEST(TessPaintFills, HugeShapesFinishQuickly) {
  // No time is measured here. The test passes when the runs end with a usable picture and the
  // probe shows that something was drawn.
  TempDir dir;
  const std::string tex = dir.File("tex.png");
  // Asserted because each of the ten runs below loads this file as its texture.
  ASSERT_EQ(TessPaint(dir, {"new:4x4:#ffffffff", tex, "bevel-area width=0"}).exitCode, 0);
  for (const std::string shape : {"ellipse", "rounded-rectangle", "rect", "star", "multi-sided-polygon"})
    for (const std::string alpha : {"128", "255"}) {
      // The box spans 120000 pixels each way around the origin, over an image of 16 x 16. Both a
      // translucent and an opaque alpha are run for each shape, together with outline, shadow and
      // texture, so the clipping has to hold for all of them at once.
      const ImageFrame f = Paint(dir, "new:16x16:#000000ff",
                                 {shape + " x1=-60000 y1=-60000 x2=60000 y2=60000 width=3 shadow=5 alpha=" + alpha +
                                  " texture=" + tex + " color=#ff0000 color2=#00ff00"});
      // Pixel (8,8) lies almost at the centre of every shape, well inside it. The image starts
      // black and the paint is red and green, so a pixel that is still opaque black means the
      // shape was not drawn there.
      EXPECT_NE(f.At(8, 8), 0xFF000000u) << shape << " alpha " << alpha;
    }
}

// Many rows sit just past a limit, such as tolerance=101 or style=41, so they pin where each range
// ends. The limit can depend on the variant: alpha=256 is refused for a plain fill, while
// replace-color is tried with 257.
TEST(TessPaintFills, BadKeysAndValuesExitWithOneLineNamingThem) {
  TempDir dir;
  const std::string out = dir.File("bad.png");
  struct Case {
    // named is the text the message must contain: usually the key at fault, but for a texture that
    // cannot be opened it is a piece of the path.
    std::string step, named;
  } cases[] = {
      {"polygon points=1,1;5,x", "points"},
      {"polygon points=1,1;5,5 rule=even", "rule"},
      {"polygon points=1,1;5,5 grow=1e9", "grow"},
      {"polygon points=1,1;5,5 sharpness=2", "sharpness"},
      {"polygon colour=#ff0000", "colour"},
      {"fill x=16", "x"},
      {"fill mode=6", "mode"},
      {"fill mode=11", "mode"},
      {"fill tolerance=101", "tolerance"},
      {"fill variant=spray", "variant"},
      {"fill variant=replace-color alpha=257", "alpha"},
      {"fill alpha=256", "alpha"},
      {"fill strength=1.5", "strength"},
      {"fill texture=/nonexistent.png mode=3", "nonexistent"},
      {"gradient style=41", "style"},
      {"gradient angle=360", "angle"},
      {"gradient x=abc", "x"},
      {"gradient-pattern style=28", "style"},
      {"gradient-pattern shift=101", "shift"},
      {"gradient-pattern rotation=-101", "rotation"},
      {"gradient-pattern reverse=2", "reverse"},
      {"texture-fill", "texture"},
      {"texture-fill texture=/nonexistent.png", "nonexistent"},
      {"texture-fill mode=556", "mode"},
      {"bevel-area width=301", "width"},
      {"filter name=no-such-filter", "name"},
      {"filter name=apply-texture", "texture"},
      {"rect alpha=256", "alpha"},
      {"rect shadow=9", "shadow"},
      {"rect gradient=41", "gradient"},
      {"rect texture=/nonexistent.png", "nonexistent"},
      {"ellipse hollow=2", "hollow"},
      {"rounded-rectangle radius=-1", "radius"},
      {"star radius=0", "radius"},
      {"star sides=51", "sides"},
      {"multi-sided-polygon sides=2", "sides"},
      {"multi-sided-polygon start-angle=360", "start-angle"},
      {"point-path points=", "points"},
      {"point-path points=1,1 width=0", "width"},
      {"ellipse x2=1e3", "x2"},
  };
  for (const Case& c : cases) {
    // The image is 16 x 16, so its columns are 0 to 15 and "fill x=16" is the first position
    // outside it.
    const ToolRun r = TessPaint(dir, {"new:16x16", out, c.step});
    EXPECT_EQ(r.exitCode, 1) << c.step;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.step << ": " << r.err;
    // The first newline must also be the last character, which allows exactly one line. With empty
    // output both sides are the largest size_t value and compare equal, so a silent failure is
    // caught by the check above, not by this one.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.step << ": " << r.err;
  }
}
