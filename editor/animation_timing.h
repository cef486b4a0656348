#pragma once
// The arithmetic of animation playback, apart from any window.

#include <cstdint>
#include <vector>

// The timer interval that shows a frame for `delay` jiffies (1/60 s): delay x 1000 div 60
// milliseconds, worked out in 64 bits, at least 1 and at most what a timer takes.
int FrameInterval(int64_t delay);

// Shortens every delay by `by` jiffies (lengthens them when negative). A shortening that would
// take any delay below 0 is refused: false, the delays untouched. Lengthened delays stop at
// the largest 32-bit value.
bool ShiftDelays(std::vector<int32_t>& delays, int by);
