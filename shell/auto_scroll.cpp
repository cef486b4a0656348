#include "shell/auto_scroll.h"

#include <algorithm>

#include "platform/numeric.h"

namespace {

bool LeftSide(int d) { return d == 2 || d == 6 || d == 8; }
bool RightSide(int d) { return d == 4 || d == 7 || d == 9; }
bool TopSide(int d) { return d == 3 || d == 6 || d == 7; }
bool BottomSide(int d) { return d == 5 || d == 8 || d == 9; }

int64_t Whole(double position) { return Trunc(position); }

// Only a selection and a view both away from their top-left corner follow a scroll that
// may have stopped at the border.
bool MayFollow(const AutoScrollState& s) {
  return s.left > 0 && Whole(s.scrollX) > 0 && s.top > 0 && Whole(s.scrollY) > 0;
}

// Both edges move by k: apart when outward, together otherwise.
void Spread(float& low, float& high, int k, bool outward) {
  low += outward ? -k : k;
  high += outward ? k : -k;
}

}  // namespace

AutoScrollState AutoScrollStep(AutoScrollState s) {
  const int k = int(Trunc(double(s.magnification) * 16.0));
  const int d = s.dragState;
  const int w = s.viewWidth, g = s.viewHeight;
  auto scrollXTo = [&](double x) { s.scrollX = std::clamp(x, 0.0, std::max(0.0, s.maxScrollX)); };
  auto scrollYTo = [&](double y) { s.scrollY = std::clamp(y, 0.0, std::max(0.0, s.maxScrollY)); };

  // Horizontal: the right test first; at most one scroll.
  int64_t h = Whole(s.scrollX);
  int scrolled = 0;  // 1 right, -1 left
  if ((Round(s.right - h) > w - 15 && RightSide(d)) || (Round(s.left - h) > w - 15 && LeftSide(d))) {
    scrollXTo(double(h + k));
    scrolled = 1;
  } else {
    h = Whole(s.scrollX);
    if ((Round(s.left - h) <= 2 && LeftSide(d)) || (Round(s.right - h) <= 2 && RightSide(d))) {
      scrollXTo(double(h - k));
      scrolled = -1;
    }
  }
  if (scrolled != 0 && MayFollow(s)) {
    const bool toward = (scrolled > 0 && RightSide(d)) || (scrolled < 0 && LeftSide(d));
    Spread(s.left, s.right, k, toward);
  }

  // Vertical, after the horizontal step: a scroll down always moves the edges.
  int64_t v = Whole(s.scrollY);
  if ((Round(s.bottom - v) > g - 15 && BottomSide(d)) || (Round(s.top - v) > g - 15 && TopSide(d))) {
    scrollYTo(double(v + k));
    Spread(s.top, s.bottom, k, BottomSide(d));
  } else {
    v = Whole(s.scrollY);
    if ((Round(s.top - v) <= 2 && TopSide(d)) || (Round(s.bottom - v) <= 2 && BottomSide(d))) {
      scrollYTo(double(v - k));
      if (MayFollow(s)) Spread(s.top, s.bottom, k, TopSide(d));
    }
  }
  return s;
}
