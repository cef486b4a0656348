// The timer's auto-scroll step: when the view scrolls, by how much, and when the selection
// follows.

#include "shell/auto_scroll.h"

#include <gtest/gtest.h>

namespace {

// A 200 x 150 view scrolled to (100, 100) of at most (1000, 1000), at magnification 1.
AutoScrollState View(float l, float t, float r, float b, int drag, double sx = 100, double sy = 100, float mag = 1) {
  AutoScrollState s;
  s.left = l;
  s.top = t;
  s.right = r;
  s.bottom = b;
  s.dragState = drag;
  s.scrollX = sx;
  s.scrollY = sy;
  // Far larger than the view, so the limit matters just in the case that starts at scroll position
  // 1000.
  s.maxScrollX = s.maxScrollY = 1000;
  s.viewWidth = 200;
  s.viewHeight = 150;
  s.magnification = mag;
  return s;
}

}  // namespace

// Edges are in scrolled coordinates: right 286 at scroll 100 lies at 186 in the view, which is 200
// - 14. That triggers a step of 16, so the scroll becomes 116 and the band grows about its centre,
// left 150 to 134 and right 286 to 302. At magnification 2 the step is 32.
TEST(AutoScroll, Step) {
  // Going by the cases, drag state 2 moves the left edge, 3 the top, 4 the right, 5 the bottom and
  // 9 a corner, while 1 moves the whole band and 0 is no drag.
  const struct {
    const char* what;
    AutoScrollState in;
    double sx, sy;
    // The expected band can differ from the expected scroll: at the furthest position the view
    // stays at 1000, yet the band still widens by 16 on both sides.
    float l, t, r, b;
  } kCases[] = {
      {"right edge at W - 14 scrolls right and widens", View(150, 120, 286, 200, 4), 116, 100, 134, 120, 302, 200},
      {"right edge at W - 15 stays", View(150, 120, 285, 200, 4), 100, 100, 150, 120, 285, 200},
      {"half a pixel rounds to even: 185.5 counts as 186", View(150, 120, 285.5f, 200, 4), 116, 100, 134, 120, 301.5f,
       200},
      {"moving the whole band never scrolls", View(150, 120, 286, 200, 1), 100, 100, 150, 120, 286, 200},
      {"no drag never scrolls", View(101, 101, 286, 236, 0), 100, 100, 101, 101, 286, 236},
      {"below 1/16 the step is 0", View(150, 120, 286, 200, 4, 100, 100, 0.05f), 100, 100, 150, 120, 286, 200},
      {"magnification 2 doubles the step", View(150, 120, 286, 200, 4, 100, 100, 2), 132, 100, 118, 120, 318, 200},
      {"left edge near the border scrolls left and widens", View(101, 120, 200, 200, 2), 84, 100, 85, 120, 216, 200},
      {"a left scroll reaching 0 leaves the band", View(11, 120, 200, 200, 2, 10), 0, 100, 11, 120, 200, 200},
      {"a band at the left border stays", View(0, 120, 200, 200, 2), 84, 100, 0, 120, 200, 200},
      {"a left handle dragged right narrows", View(286, 120, 300, 200, 2), 116, 100, 302, 120, 284, 200},
      {"the view stops at its furthest position", View(1150, 120, 1186, 200, 4, 1000), 1000, 100, 1134, 120, 1202, 200},
      {"a scroll down always moves the edges", View(10, 120, 50, 236, 5, 0), 0, 116, 10, 104, 50, 252},
      {"a top handle dragged down narrows", View(10, 236, 50, 300, 3, 0), 0, 116, 10, 252, 50, 284},
      {"a scroll up reaching 0 leaves the band", View(150, 11, 200, 100, 3, 100, 10), 100, 0, 150, 11, 200, 100},
      {"a scroll up widens", View(150, 101, 200, 200, 3), 100, 84, 150, 85, 200, 216},
      {"a corner scrolls once each way", View(150, 120, 286, 236, 9), 116, 116, 134, 104, 302, 252},
  };
  for (const auto& c : kCases) {
    const AutoScrollState out = AutoScrollStep(c.in);
    // Scroll positions are doubles holding whole numbers here and must match exactly; the float
    // edges get the few units of rounding that EXPECT_FLOAT_EQ allows.
    EXPECT_EQ(out.scrollX, c.sx) << c.what;
    EXPECT_EQ(out.scrollY, c.sy) << c.what;
    EXPECT_FLOAT_EQ(out.left, c.l) << c.what;
    EXPECT_FLOAT_EQ(out.top, c.t) << c.what;
    EXPECT_FLOAT_EQ(out.right, c.r) << c.what;
    EXPECT_FLOAT_EQ(out.bottom, c.b) << c.what;
  }
}
