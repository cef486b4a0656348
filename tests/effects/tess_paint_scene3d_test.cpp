// tess-paint's 3D scene steps: 3d-scene's passes against each other and against the sphere's
// projected disc, and 3d-object-tool running the scene dialog's creator, from two pictures
// standing for OK's passes and from its first scene.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/paint/tess_paint_run.h"
#include "tests/support/test_support.h"

namespace {

using namespace tess_paint_run;

constexpr double kPi = 3.14159265358979323846;

struct Scene3dSheet {
  TempDir dir;
  std::string start = dir.File("start.png");
  // 60 x 40: a grey left half and a yellow right half.
  Scene3dSheet() {
    EXPECT_EQ(
        RunTessPaint(dir, {"new:60x40:#808080", start, "polygon points=30,0;60,0;60,40;30,40 color=#ffff00"}).exitCode,
        0);
  }
  ImageFrame Run(const std::string& step) { return Paint(dir, start, {step}); }
};

TEST(TessPaintScene3d, ThePassesAgreeAndTheLayerIsTheLitPassWhereTheMaskIsWhite) {
  Scene3dSheet s;
  const std::string sphere = "3d-scene kind=sphere sides=60 color=#102040 light=-3,2,0 ambient=1";
  const ImageFrame mask = s.Run(sphere + " pass=mask");
  const ImageFrame colour = s.Run(sphere + " pass=color");
  const ImageFrame layer = s.Run(sphere);
  const ImageFrame start = ReadPngFile(s.start);
  ASSERT_EQ(mask.width, 60);
  ASSERT_EQ(layer.height, 40);
  const double r = 20 * std::tan(std::asin(0.2)) / std::tan(15 * kPi / 180);
  int inside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const double d = std::hypot(x + 0.5 - 30, y + 0.5 - 20);
      const TColor32 m = mask.At(x, y);
      if (d < r - 1) {
        ++inside;
        ASSERT_EQ(m, 0xFFFFFFFFu) << x << "," << y;
        EXPECT_EQ(layer.At(x, y), colour.At(x, y)) << x << "," << y;
      } else if (d > r + 1) {
        ASSERT_EQ(m, 0xFF000000u) << x << "," << y;
        EXPECT_EQ(colour.At(x, y), 0xFFFFFFFFu) << x << "," << y;
        EXPECT_EQ(layer.At(x, y), start.At(x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(inside, 100);
  // Lit from the left: the left of the sphere is brighter than the right.
  auto blue = [&](int x) { return int(colour.At(x, 20) & 0xFF); };
  EXPECT_GT(blue(30 - int(r / 2)), blue(30 + int(r / 2)));
}

TEST(TessPaintScene3d, BadKeysAreRefused) {
  Scene3dSheet s;
  for (const char* step : {"3d-scene kind=torus", "3d-scene sides=2", "3d-scene light=1,2", "3d-scene pass=depth",
                           "3d-scene depth=101 kind=text",
                           "3d-object-tool points=1,1 mask="
                           "x.png"}) {
    const ToolRun r = RunTessPaint(s.dir, {s.start, s.dir.File("x.png"), step});
    EXPECT_EQ(r.exitCode, 1) << step;
    EXPECT_FALSE(r.err.empty()) << step;
  }
}

TEST(TessPaintScene3d, TheObjectToolTakesThePictureWhereTheMaskIsWhiteAndLeavesTheRest) {
  Scene3dSheet s;
  const std::string mask = s.dir.File("mask.png"), picture = s.dir.File("picture.png");
  ASSERT_EQ(
      RunTessPaint(s.dir, {"new:60x40:#000000", mask, "polygon points=10,10;50,10;50,30;10,30 color=#ffffff"}).exitCode,
      0);
  ASSERT_EQ(RunTessPaint(s.dir, {"new:60x40:#2080c0", picture}).exitCode, 0);
  const ImageFrame out = s.Run("3d-object-tool points=3,3;9,9 mask=" + mask + " picture=" + picture);
  const ImageFrame start = ReadPngFile(s.start);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{15, 15}, {45, 25}, {30, 20}})
    EXPECT_EQ(out.At(x, y), 0xFF2080C0u) << x << "," << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {58, 38}, {5, 20}, {55, 5}})
    EXPECT_EQ(out.At(x, y), start.At(x, y)) << x << "," << y;
  // Pictures of another size are refused.
  const std::string small = s.dir.File("small.png");
  ASSERT_EQ(RunTessPaint(s.dir, {"new:10x10:#000000", small}).exitCode, 0);
  EXPECT_EQ(RunTessPaint(s.dir, {s.start, s.dir.File("y.png"),
                                 "3d-object-tool points=3,3 mask=" + small + " picture=" + picture})
                .exitCode,
            1);
  // Without pictures the dialog's first scene: a sphere in the drawing colour in the middle.
  const ImageFrame first = s.Run("3d-object-tool points=3,3;9,9 color=#0000ff");
  const TColor32 mid = first.At(26, 20);
  EXPECT_GT(mid & 0xFF, ((mid >> 16) & 0xFF) + 100);
  EXPECT_EQ(first.At(1, 1), start.At(1, 1));
}

}  // namespace

// Mesa (with LLVM behind it) and GLU are opened at the first 3D picture, not at start: a run
// without a 3D step maps neither, a run with one maps both (the loader's own trace, in a fresh
// process each).
TEST(TessPaintScene3d, MesaAndGluAreMappedOnlyByARunThatDrawsIn3D) {
  TempDir dir;
  struct Case {
    std::vector<std::string> steps;
    bool mapped;
  };
  const std::vector<Case> cases = {{{}, false},
                                   {{"pencil points=1,1;5,5 color=#ff0000"}, false},
                                   {{"3d-scene kind=sphere sides=12"}, true},
                                   {{"3d-scene kind=text"}, true}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"new:20x20:#808080", dir.File("out.bmp")};
    args.insert(args.end(), c.steps.begin(), c.steps.end());
    SCOPED_TRACE(c.steps.empty() ? "no step" : c.steps[0]);
    const auto [code, trace] = RunCommandJoined("LD_DEBUG=libs " + QuotedCommand(TESS_PAINT, args));
    ASSERT_EQ(code, 0) << trace.substr(trace.size() > 2000 ? trace.size() - 2000 : 0);
    ASSERT_NE(trace.find("calling init: "), std::string::npos) << "no loader trace";
    EXPECT_EQ(trace.find("libOSMesa.so") != std::string::npos, c.mapped);
    EXPECT_EQ(trace.find("libGLU.so") != std::string::npos, c.mapped);
  }
}
