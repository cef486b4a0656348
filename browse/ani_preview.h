#pragma once
// The selectors' animated-cursor preview: the steps of an animation with the frame each one
// shows, read through the shared RIFF walk, and the player that steps through them on a
// timer. The first step change comes after the timer's interval as it stands (100 ms in a new
// preview), every later one after 10 ms times the Delay of the step shown until then.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/ico_format.h"
#include "paint/bitmap32.h"

// One step of the animation.
struct TPreviewFrame {
  bool HasImage = false;
  TBitmap32 Image;  // transparent pixels are the paper colour with alpha 0
  int32_t Delay = 10;
  int32_t SeqIndex = -1;
  int32_t BytesInRes = 766;
  int32_t Colors = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

struct TAniPreviewResult {
  std::vector<TPreviewFrame> Frames;
  int FrameCount = 0;  // frames read from the file
  int AniFrameWidth = 0;
  int AniFrameHeight = 0;
  bool IsRiff = false;
  std::vector<std::string> Errors;
};

// Reads the first image of an icon stream into frame: its pixels as the document reader
// decodes them (transparent pixels paper with alpha 0), size and colour code. The colour
// table goes into the program-wide palette; when that palette holds 16 colours its first 16
// entries are the standard colours again afterwards. Raises EIconFormatError on bad data.
void ReadPreviewFrame(const uint8_t* data, size_t size, TColor32 paper, TPreviewFrame& frame);

// The steps of an animated cursor: one per "rate" entry (else per "seq " entry, else the
// header's count), never more than the header's count or kMaxAnimationSteps. A step reads the
// next stored frame unless its sequence entry names a frame already read, which it then
// shares. Steps whose frame is missing or damaged end the list; what was read stays.
TAniPreviewResult LoadAniPreview(const uint8_t* data, size_t size, TColor32 paper);

// The clock of the player, so tests can drive it without waiting.
class TPreviewTimer {
 public:
  virtual ~TPreviewTimer() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool Enabled() const = 0;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
  std::function<void()> OnTimer;
};

// A QTimer behind the interface.
std::unique_ptr<TPreviewTimer> MakeQtPreviewTimer();

// The interval after a step of delay units: 10 ms a unit, at least one unit so a zero delay
// cannot spin the timer, at most a minute.
int StepInterval(int32_t delay);
