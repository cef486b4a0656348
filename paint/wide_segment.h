#pragma once
// The pixels a round pen wider than one pixel covers along a segment: those whose centre lies
// closer to the segment than half the pen's width, and of those exactly on the edge the ones
// on the top and left side. The exact test is made in 128-bit integers; a row's covered
// pixels form one run (the pen's figure is convex), so rows are found by estimating the run
// in floating point and settling its two ends with the exact test.

#include <cstdint>

class TWideSegment {
 public:
  TWideSegment(int x0, int y0, int x1, int y1, int64_t width);

  // Whether the pen covers the pixel (x, y).
  bool Covers(int64_t x, int64_t y) const;

  // The covered pixels of row y between xFrom and xTo (inclusive): false when there are none,
  // otherwise first..last, both inclusive.
  bool RowRun(int64_t y, int64_t xFrom, int64_t xTo, int64_t& first, int64_t& last) const;

 private:
  int64_t x0_, y0_, x1_, y1_, dx_, dy_, w_;
  __int128 len2_, w2_;
  bool estimable_;  // coordinates small enough for the floating-point estimate
};
