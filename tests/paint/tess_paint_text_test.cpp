// Drives the text operation of tess-paint with DejaVu Sans; the ink is compared with where
// python3-pil's FreeType renderer puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/paint/tess_paint_run.h"

using namespace tess_paint_run;

namespace {

const std::string kClear = "new:240x90";

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = 0, bottom = 0;
  int count = 0;  // total alpha / 255
  std::set<int> alphas;
};

Ink InkOf(const ImageFrame& f) {
  Ink ink;
  long total = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const int a = int(f.At(x, y) >> 24);
      ink.alphas.insert(a);
      if (a == 0) continue;
      total += a;
      ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1), ink.bottom = std::max(ink.bottom, y + 1);
    }
  ink.count = int(total / 255);
  return ink;
}

std::string TextStep(const std::string& rest) { return "text font='DejaVu Sans' x=10 y=10 " + rest; }

}  // namespace

TEST(TessPaintText, HardEdgeInkLiesWherePilPutsIt) {
  TempDir dir;
  // PIL, DejaVuSans.ttf at 24 px, "Hello" drawn at (0, 0): getbbox (2, 5, 61, 23).
  const ImageFrame f = Paint(dir, kClear, {TextStep("text=Hello size=18 edge=0 hollow=1")});
  const Ink ink = InkOf(f);
  EXPECT_EQ(ink.alphas, (std::set<int>{0, 255}));
  EXPECT_NEAR(ink.left - 10, 2, 2);
  EXPECT_NEAR(ink.top - 10, 5, 2);
  EXPECT_NEAR(ink.right - 10, 61, 2);
  EXPECT_NEAR(ink.bottom - 10, 23, 2);
}

TEST(TessPaintText, EdgesSizesAndStyles) {
  TempDir dir;
  for (int edge = 1; edge <= 4; ++edge) {
    const Ink ink = InkOf(Paint(dir, kClear, {TextStep("text=Hello size=12 edge=" + std::to_string(edge))}));
    bool between = false;
    for (int a : ink.alphas) between = between || (a > 0 && a < 255);
    EXPECT_TRUE(between) << "edge " << edge;
  }
  const Ink small = InkOf(Paint(dir, kClear, {TextStep("text=Hello size=12")}));
  const Ink large = InkOf(Paint(dir, kClear, {TextStep("text=Hello size=24")}));
  EXPECT_NEAR(double(large.right - large.left) / (small.right - small.left), 2.0, 0.15);
  EXPECT_NEAR(double(large.bottom - large.top) / (small.bottom - small.top), 2.0, 0.2);
  const Ink bold = InkOf(Paint(dir, kClear, {TextStep("text=Hello size=12 style=b")}));
  EXPECT_GT(bold.count, small.count * 11 / 10);
}

TEST(TessPaintText, KeysAndVariants) {
  TempDir dir;
  // Two lines: "\n" is the text tool's line break.
  const Ink two = InkOf(Paint(dir, kClear, {TextStep("text=Ab\\nCd size=12")}));
  const Ink one = InkOf(Paint(dir, kClear, {TextStep("text=Ab size=12")}));
  EXPECT_GT(two.bottom - two.top, 2 * (one.bottom - one.top));
  // An opaque background fills the block.
  const Ink block = InkOf(Paint(dir, kClear, {TextStep("text=Ab size=12 hollow=0 color2=#ff0000")}));
  EXPECT_EQ(block.left, 10);
  EXPECT_EQ(block.top, 10);
  // Circle text covers the whole image with its background unless hollow; the letters keep
  // their coverage as alpha.
  const ImageFrame circleImage = Paint(dir, "new:120x120", {"text variant=1 radius=40 text=RING hollow=0"});
  const Ink circle = InkOf(circleImage);
  EXPECT_EQ(circleImage.At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(circleImage.At(60, 60), 0xFFFFFFFFu);
  EXPECT_EQ(circle.right - circle.left, 120);
  const Ink ring = InkOf(Paint(dir, "new:120x120", {"text variant=1 radius=40 text=RING hollow=1"}));
  EXPECT_GT(ring.count, 20);
  EXPECT_LT(ring.top, 60);  // letters start at the top of the circle
  // The word-wrapped mask.
  const Ink mask = InkOf(Paint(dir, "new:80x60", {"text variant=3 text='a few words to wrap' hollow=1"}));
  EXPECT_GT(mask.bottom - mask.top, 20);
  // Bad values are refused with the key named.
  TempDir bad;
  for (const char* step : {"text variant=2", "text style=q", "text align=middle", "text edge=5", "text font='open"}) {
    const ToolRun r = RunTessPaint(bad, {kClear, bad.File("o.png"), step});
    EXPECT_NE(r.exitCode, 0) << step;
  }
}
