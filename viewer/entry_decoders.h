#pragma once
// The viewer's decoders for the entries it draws itself: icons and cursors (first image),
// animated cursors and icon or cursor libraries (16-bit NE files). Plain C++ over the entry's
// bytes, so they can be fuzzed; the window composes the results onto its background.
//
// Every offset and size is checked against the entry; a truncated entry raises EInOutError
// (read past end), anything else malformed an Exception with a readable message.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/bitmap32.h"

// One decoded icon image. Pixels keep their transparency: alpha 0 where the AND mask is set
// (or the 32-bit alpha says so), so the picture can be laid on any background.
struct ViewerIcon {
  TBitmap32 Image;
  int Width = 0;
  int Height = 0;
  int Colors = 0;         // colour code: 2, 16, 256, 257 (24 bits) or 32 (32 bits with alpha)
  bool AlphaChannel = false;  // true for 32-bit images, whose alpha the mask does not override
};

// loadicon: the first image of an ICO or CUR file. A size byte of 0 means 256.
ViewerIcon DecodeIconFile(const uint8_t* data, size_t size);
inline ViewerIcon DecodeIconFile(const std::vector<uint8_t>& bytes) { return DecodeIconFile(bytes.data(), bytes.size()); }

// The icon laid on the viewer's background: transparent pixels of 2- to 24-bit images take
// the background colour, or white when whiteBackground is set (printing); 32-bit pixels are
// mixed with the background colour in proportion to their alpha.
TBitmap32 ComposeIcon(const ViewerIcon& icon, TColor32 background, bool whiteBackground);

// One step of an animation: which frame to show and for how long (1/60 s).
struct AnimationStep {
  int Frame = 0;
  int Jiffies = 10;
};

struct ViewerAnimation {
  std::vector<ViewerIcon> Frames;
  std::vector<AnimationStep> Steps;
  bool Empty() const { return Steps.empty(); }
};

// LoadAniIcon: a RIFF "ACON" animated cursor. A stream that is not RIFF gives an empty
// animation without an error.
ViewerAnimation DecodeAnimatedCursor(const uint8_t* data, size_t size);
inline ViewerAnimation DecodeAnimatedCursor(const std::vector<uint8_t>& bytes) {
  return DecodeAnimatedCursor(bytes.data(), bytes.size());
}

// A step's display time in milliseconds: at least 1.
inline int StepMilliseconds(int jiffies) {
  int ms = static_cast<int>(static_cast<int64_t>(jiffies) * 1000 / 60);
  return ms < 1 ? 1 : ms;
}

// LoadLibIcon: every icon of an NE icon or cursor library, in the order of the group
// resources and their entries; each group entry is paired with the icon image resource of
// its own id. A stream without "MZ" and "NE" gives an empty list without an error.
std::vector<ViewerIcon> DecodeIconLibrary(const uint8_t* data, size_t size);
inline std::vector<ViewerIcon> DecodeIconLibrary(const std::vector<uint8_t>& bytes) {
  return DecodeIconLibrary(bytes.data(), bytes.size());
}
