#pragma once
// One frame of a picture transition: the old image (snapshot), the new picture and a progress
// 0..100 give the frame on the screen bitmap. Every frame is composed from scratch (the whole
// old image, then the style's part of the new picture), so a frame never depends on the one
// before it and a caller can ask for any progress in any order.
//
// Styles 1..57 copy rectangles of the picture (stretched to the nearest pixel), 58..117 and
// 123..132 reveal it through a clip region, 118 cross-fades, 119..122 turn it in about a pivot
// outside a corner. 0 is drawn by the caller's handler; 133..140 have no drawing of their own
// and show the old image until the last frame.

#include <functional>
#include <string>

#include "paint/bitmap32.h"
#include "paint/geometry.h"

class RandomGenerator;
class TRegion;

constexpr int kTransitionStyleMax = 140;
// Styles 1..122 are the ones offered to users (the transition list).
constexpr int kTransitionListCount = 122;

// The name a list shows for style 1..122 ("" for the others).
const char* TransitionCaption(int style);
// The number (1..21) of the small icon drawn beside list item 0..121; 0 outside.
int TransitionIconNumber(int item);

enum class TTransitionKind { Custom, Rectangles, Region, Direct, Nothing };
TTransitionKind TransitionKind(int style);

using TTransitionDrawEvent = std::function<void(TBitmap32& picture, TBitmap32& screen)>;

struct TTransitionFrame {
  const TBitmap32* Snapshot = nullptr;  // the old image, screen-sized
  TBitmap32* Picture = nullptr;         // the new picture, screen-sized
  TBitmap32* Screen = nullptr;          // receives the frame
  int Progress = 0;                     // 0..100
  int Style = 51;
  int Step = 4;                                  // the run's step, which sizes some patterns
  bool Reverse = false;                          // only style 0 without a handler asks
  RandomGenerator* Random = nullptr;             // the jitter and scatter draws; required by 65..68,
                                                 // 76..79, 100..109, 123..127
  std::function<void(const TRect&)> Invalidate;  // every drawn rectangle, screen coordinates
  TTransitionDrawEvent BeforeNewFrame;
  TTransitionDrawEvent CustomDraw;
  TTransitionDrawEvent AfterNewFrame;
};

// The quantities every style derives from the picture size and the progress.
struct TTransitionMetrics {
  int W = 0, H = 0;
  int Ex = 0, Ey = 0;  // horizontal and vertical extents of the uncovered part
  int S = 0;           // step span: how far one step moves on the longer side
};
TTransitionMetrics TransitionMetrics(int w, int h, int progress, int step);

// Composes the frame. Gives the progress the run must take instead of its own (style 0
// without a handler ends the run at once: 100 forward, 0 reversed), or -1.
int RenderFrame(TTransitionFrame& frame);

// The clip region of a region style (58..117, 123..140) at these metrics; draws from the
// generator where the style scatters. Exposed for tests and the benchmark.
TRegion TransitionRegion(int style, const TTransitionMetrics& m, int progress, RandomGenerator& random);

// Nearest-pixel copy of picture rectangle r onto screen rectangle d; a negative width or height
// on one side mirrors that axis, as device stretch copies do. Pixels mapped outside the picture
// and outside the screen are left alone.
void TransitionStretchCopy(TBitmap32& screen, const TRect& d, const TBitmap32& picture, const TRect& r);
