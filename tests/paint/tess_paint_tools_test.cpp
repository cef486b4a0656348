// The retouch, effects brush, distort and clone tool steps of tess-paint, and undo and redo:
// each variant but the deform changes the picture, the keys are checked, a clone marker placed
// by one step serves the next, and Undo takes a stroke back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/paint/tess_paint_run.h"

namespace {

using namespace tess_paint_run;

using Fixture = PolygonSheet;

}  // namespace

TEST(TessPaintTools, EveryVariantChangesThePictureAndUndoTakesItBack) {
  Fixture f;
  const std::vector<uint32_t> start = f.Start();
  const std::string stroke = " points=2,20;38,20 width=8";
  const std::vector<std::string> steps = {"retouch-tool variant=splatter",
                                          "retouch-tool variant=scatter",
                                          "retouch-tool variant=smudge",
                                          "retouch-tool variant=sharpen",
                                          "retouch-tool variant=darken",
                                          "retouch-tool variant=lighten",
                                          "effects-brush-tool variant=ripple ripple-size=10",
                                          "effects-brush-tool variant=add-noise",
                                          "effects-brush-tool variant=oil",
                                          "effects-brush-tool variant=gray",
                                          "effects-brush-tool variant=tint",
                                          "effects-brush-tool variant=emboss",
                                          "distort-tool variant=putty",
                                          "distort-tool variant=fisheye",
                                          "distort-tool variant=swirl",
                                          "distort-tool variant=bulge",
                                          "distort-tool variant=deform"};
  // The deform bends by the canvas's gradient angle, 0 here, which leaves its pinch no reach:
  // on an opaque picture its dabs repaint what is under them, the picture's edges too.
  const std::string repaints = "distort-tool variant=deform";
  for (const std::string& step : steps) {
    if (step == repaints)
      EXPECT_EQ(f.Run({step + stroke}), start) << step;
    else
      EXPECT_NE(f.Run({step + stroke}), start) << step;
    EXPECT_EQ(f.Run({step + stroke, "undo"}), start) << step;
    EXPECT_EQ(f.Run({step + stroke, "undo", "redo"}), f.Run({step + stroke})) << step;
  }
}

TEST(TessPaintTools, DarkenDarkensWithTheLeftButtonAndLightensWithTheRight) {
  Fixture f;
  const std::vector<uint32_t> start = f.Start();
  const auto left = f.Run({"retouch-tool variant=darken points=20,20 width=6"});
  const auto right = f.Run({"retouch-tool variant=darken points=20,20 width=6 button=right"});
  const size_t centre = 20 * 40 + 20;
  EXPECT_LT((left[centre] >> 16) & 0xFF, (start[centre] >> 16) & 0xFF);
  EXPECT_GT((right[centre] >> 8) & 0xFF, (start[centre] >> 8) & 0xFF);
}

TEST(TessPaintTools, CloneMarkerOfOneStepServesTheNext) {
  Fixture f;
  const std::vector<uint32_t> start = f.Start();
  // The first step only places the marker on the white corner.
  EXPECT_EQ(f.Run({"clone-tool points=1,1"}), start);
  const auto cloned = f.Run({"clone-tool points=1,1", "clone-tool points=20,20 width=3"});
  EXPECT_EQ(cloned[20 * 40 + 20], 0xFFFFFFFFu);
  EXPECT_NE(start[20 * 40 + 20], 0xFFFFFFFFu);
  EXPECT_EQ(f.Run({"clone-tool points=1,1", "clone-tool points=20,20 width=3", "undo"}), start);
}

TEST(TessPaintTools, BadKeysAndEmptyUndoAreErrors) {
  Fixture f;
  for (const char* step : {"retouch-tool points=1,1 variant=blur", "distort-tool points=1,1 variant=-",
                           "effects-brush-tool points=1,1 ripple-size=4", "clone-tool points=1,1 button=wheel",
                           "clone-tool points=1,1 transparent=both", "retouch-tool", "undo", "redo"}) {
    const ToolRun r = RunTessPaint(f.dir, {f.start, f.dir.File("out.png"), step});
    EXPECT_EQ(r.exitCode, 1) << step;
    EXPECT_FALSE(r.err.empty()) << step;
  }
}
