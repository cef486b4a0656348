#pragma once
// The seed walk shared by the flood fills: from the pending points, each run of open pixels
// on a row is widened to both sides and taken whole, and the rows above and below it get one
// pending point per run of open pixels. Pixels connect through their four side neighbours
// only. The pending list grows as needed, so no area is too large for it.

#include <vector>

#include "paint/geometry.h"

// open(x, y): whether the pixel is still to be taken; take(y, left, right): takes the pixels
// left..right of row y, after which they are no longer open.
template <class Open, class Take>
void WalkSpans(int width, int height, std::vector<TPoint> pending, Open open, Take take) {
  while (!pending.empty()) {
    const TPoint p = pending.back();
    pending.pop_back();
    if (!open(p.X, p.Y)) continue;
    int l = p.X, r = p.X;
    while (l > 0 && open(l - 1, p.Y)) --l;
    while (r + 1 < width && open(r + 1, p.Y)) ++r;
    take(p.Y, l, r);
    for (int ny : {p.Y - 1, p.Y + 1}) {
      if (ny < 0 || ny >= height) continue;
      bool inRun = false;
      for (int x = l; x <= r; ++x) {
        const bool o = open(x, ny);
        if (o && !inRun) pending.push_back({x, ny});
        inRun = o;
      }
    }
  }
}
