/*
 * Converts frame delays to timer intervals and shifts whole delay lists.
 */
#include "editor/animation_timing.h"

#include <algorithm>
#include <climits>

int FrameInterval(int64_t delay) {
  // Whole-number division drops the fraction: a delay of 1 gives 16 ms.
  const int64_t ms = delay * 1000 / 60;
  return int(std::clamp<int64_t>(ms, 1, INT_MAX));
}

bool ShiftDelays(std::vector<int32_t>& delays, int by) {
  if (by > 0)
    for (int32_t d : delays)
      if (int64_t(d) - by < 0) return false;
  // Reached only after every delay has passed the check, so a refusal never leaves a half-shifted
  // list.
  for (int32_t& d : delays) d = int32_t(std::clamp<int64_t>(int64_t(d) - by, 0, INT32_MAX));
  return true;
}
