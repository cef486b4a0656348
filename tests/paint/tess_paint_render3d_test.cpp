// Drives tess-paint's 3d-render (the software renderer's shapes) and reads the pictures back
// with Pillow: where the shape lands, the lit colour worked out here, the wireframe's colours,
// the shaded texture at level 15, the turn, and bad keys.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/paint/tess_paint_run.h"

using namespace tess_paint_run;

namespace {

const std::string kWhite = "new:200x200:#ffffffff";
const std::string kBand = " x1=40 y1=50 x2=160 y2=150";

// Per picture: the box of pixels that are not white, the centre pixel, the number of pixels in
// the box's top row that are not white, and the number of distinct colours.
constexpr const char* kPillowScript = R"(import sys
from PIL import Image, ImageChops
for path in sys.argv[1:]:
    im = Image.open(path).convert('RGBA')
    white = Image.new('RGB', im.size, (255, 255, 255))
    l, t, r, b = ImageChops.difference(im.convert('RGB'), white).getbbox()
    top = sum(1 for x in range(im.width) if im.getpixel((x, t)) != (255, 255, 255, 255))
    print(l, t, r, b, *im.getpixel((100, 100)), top, len(im.getcolors(1 << 16)))
)";

struct Stats {
  int left, top, right, bottom;  // right and bottom exclusive
  int r, g, b, a;
  int topRow, colours;
};

std::vector<Stats> Pillow(const TempDir& dir, const std::vector<std::string>& files) {
  WriteText(dir.File("stats.py"), kPillowScript);
  std::string command = "/usr/bin/python3 '" + dir.File("stats.py") + "'";
  for (const std::string& f : files) command += " '" + f + "'";
  std::string out;
  EXPECT_EQ(RunCommand(command, &out), 0) << out;
  std::istringstream in(out);
  std::vector<Stats> stats;
  Stats s{};
  while (in >> s.left >> s.top >> s.right >> s.bottom >> s.r >> s.g >> s.b >> s.a >> s.topRow >> s.colours)
    stats.push_back(s);
  EXPECT_EQ(stats.size(), files.size()) << out;
  return stats;
}

std::string Render(const TempDir& dir, const std::string& name, const std::string& step) {
  const std::string out = dir.File(name);
  const ToolRun r = RunTessPaint(dir, {kWhite, out, "3d-render" + kBand + " " + step});
  EXPECT_EQ(r.exitCode, 0) << step << ": " << r.err;
  return out;
}

// A channel moved 4 / 31 toward white, turned into five bits and shown again as eight.
int LitAmbient(int c) {
  const double lifted = (255 - c) * 0.032258 * 4;
  const int moved = c + int(std::nearbyint(lifted));
  const float five = float(float(moved) * 0.390625f) * 0.31f;
  const int level = int(std::nearbyint(five));
  return level * 8 + level / 4;
}

}  // namespace

TEST(TessPaintRender3D, ShapesLandOnTheRectangleLitSolidOrAsAWireframe) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  std::vector<std::string> files;
  for (int variant = 0; variant < 4; ++variant)
    files.push_back(Render(dir, "v" + std::to_string(variant) + ".png",
                           "variant=" + std::to_string(variant) + " color=#ff0000 color2=#3060c0"));
  files.push_back(Render(dir, "hollow.png", "variant=0 color=#ff0000 color2=#3060c0 hollow=1"));
  files.push_back(Render(dir, "turned.png", "variant=3 color2=#3060c0 rotate=0,0,3.14159265"));
  const std::vector<Stats> s = Pillow(dir, files);
  ASSERT_EQ(s.size(), 6u);
  for (int v = 0; v < 4; ++v) {
    // About the 120 x 100 rectangle and centred on it (the near side a little larger).
    EXPECT_NEAR((s[v].left + s[v].right) / 2.0, 100, 3) << v;
    EXPECT_NEAR((s[v].top + s[v].bottom) / 2.0, 100, 3) << v;
    EXPECT_GE(s[v].right - s[v].left, 100) << v;
    EXPECT_LE(s[v].right - s[v].left, 150) << v;
    EXPECT_GE(s[v].bottom - s[v].top, 84) << v;
    EXPECT_LE(s[v].bottom - s[v].top, 125) << v;
  }
  // The cube's front faces the eye, away from the first light: the ambient level 4 of the
  // second colour, in the renderer's five bits a channel.
  EXPECT_EQ(s[0].r, LitAmbient(0x30));
  EXPECT_EQ(s[0].g, LitAmbient(0x60));
  EXPECT_EQ(s[0].b, LitAmbient(0xc0));
  EXPECT_EQ(s[0].a, 255);
  // Hollow: red lines on the white image, nothing else, the middle left white.
  EXPECT_EQ(s[4].colours, 2);
  EXPECT_EQ((std::vector{s[4].r, s[4].g, s[4].b, s[4].a}), (std::vector{255, 255, 255, 255}));
  // The pyramid's apex is its top; turned half round about z its base is.
  EXPECT_LE(s[3].topRow, 4);
  EXPECT_GE(s[5].topRow, 60);
}

TEST(TessPaintRender3D, ShadedTextureAtLevel15IsTheTextureAndDarkerAtTheAmbientLevel) {
  TempDir dir;
  const std::string texture = dir.File("texture.png");
  ASSERT_EQ(RunTessPaint(dir, {"new:64x64:#c08040ff", texture, "line x1=0 y1=0 x2=63 y2=63 color=#2040ff"}).exitCode,
            0);
  // Facing the light at strength 11 / 31: 4 + 11 = level 15.
  const std::string plain = "variant=0 mode=solid-texture texture=" + texture;
  const std::string at15 = "variant=0 mode=shaded-texture light=0,0,1 strength=0.3548387 texture=" + texture;
  const std::string dark = "variant=0 mode=shaded-texture texture=" + texture;
  const std::vector<uint32_t> a = PixelsOf(Paint(dir, kWhite, {"3d-render" + kBand + " " + plain}));
  const std::vector<uint32_t> b = PixelsOf(Paint(dir, kWhite, {"3d-render" + kBand + " " + at15}));
  const std::vector<uint32_t> c = PixelsOf(Paint(dir, kWhite, {"3d-render" + kBand + " " + dark}));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  const size_t middle = 100 * 200 + 100;
  auto sum = [](uint32_t p) { return (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF); };
  EXPECT_LT(sum(c[middle]), sum(a[middle]));
}

TEST(TessPaintRender3D, BadKeysAreRefusedByName) {
  TempDir dir;
  const ToolRun ops = RunTessPaint(dir, {"--ops"});
  EXPECT_NE(ops.out.find("3d-render variant=0 x1=0 y1=0 x2=right y2=bottom color=#000000 color2=#ffffff mode= "
                         "hollow=0 light= strength=0.01 rotate= texture=\n"),
            std::string::npos);
  struct Case {
    std::string step, key;
  };
  for (const Case& c : {Case{"variant=4", "variant"}, Case{"mode=flat", "mode"}, Case{"light=1,2", "light"},
                        Case{"light=1,2,3,4", "light"}, Case{"rotate=a,0,0", "rotate"}, Case{"strength=x", "strength"},
                        Case{"hollow=2", "hollow"}}) {
    const ToolRun r = RunTessPaint(dir, {kWhite, dir.File("out.png"), "3d-render " + c.step});
    EXPECT_EQ(r.exitCode, 1) << c.step;
    EXPECT_NE(r.err.find("'" + c.key + "'"), std::string::npos) << c.step << ": " << r.err;
  }
  const ToolRun missing = RunTessPaint(dir, {kWhite, dir.File("out.png"), "3d-render texture=" + dir.File("none.png")});
  EXPECT_EQ(missing.exitCode, 1);
  // A rectangle far outside the image, the largest light and turn: the image stays as it was.
  const std::vector<uint32_t> far = PixelsOf(
      Paint(dir, kWhite,
            {"3d-render x1=-60000 y1=-60000 x2=-59000 y2=60000 light=1000000,0,-1 strength=1000000 rotate=1000,0,0"}));
  EXPECT_EQ(far, std::vector<uint32_t>(200 * 200, far[0]));
}
