#pragma once
// The viewer's decoders for the entries it draws itself: icons and cursors (first image),
// animated cursors and icon or cursor libraries (16-bit NE files). Plain C++ over the entry's
// bytes on top of the program's shared icon, animation and NE resource readers, so they can
// be fuzzed; the window composes the results onto its background.
//
// A damaged icon raises an Exception with a readable message; a damaged animation or library
// keeps what was read before the damage and says what was wrong in Problem.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/imageio/raster_image.h"

// One decoded icon image. Pixels keep their transparency: alpha 0 where the AND mask is set
// (or the 32-bit alpha says so), so the picture can be laid on any background.
struct ViewerIcon {
  TBitmap32 Image;
  int Width = 0;
  int Height = 0;
  int Colors = 0;             // colour code: 2, 16, 256, 257 (24 bits) or 32 (32 bits with alpha)
  bool AlphaChannel = false;  // true for 32-bit images, whose alpha the mask does not override
};

// loadicon: the first image of an ICO or CUR file. A size byte of 0 means 256.
ViewerIcon DecodeIconFile(const uint8_t* data, size_t size);
inline ViewerIcon DecodeIconFile(const std::vector<uint8_t>& bytes) {
  return DecodeIconFile(bytes.data(), bytes.size());
}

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
  std::string Problem;  // empty when the whole animation was read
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

struct ViewerLibrary {
  std::vector<ViewerIcon> Icons;
  std::string Problem;  // empty when the whole library was read
};

// LoadLibIcon: every icon of an NE icon or cursor library, in the order of the group
// resources and their entries; each group entry is paired with the icon image resource of
// its own id. A stream without "MZ" and "NE" gives an empty list without an error.
ViewerLibrary DecodeIconLibrary(const uint8_t* data, size_t size);
inline ViewerLibrary DecodeIconLibrary(const std::vector<uint8_t>& bytes) {
  return DecodeIconLibrary(bytes.data(), bytes.size());
}

// The picture formats a collection holds besides icons, animations, libraries and text, by
// their upper-cased extension. A picture entry is decoded as the format its name gives and
// as nothing else: its bytes come from whoever made the collection.
inline constexpr const char* kPictureEntryExtensions[] = {".WMF", ".BMP", ".PCX", ".JPG", ".PNG", ".TIF"};
bool IsPictureEntryExtension(const std::string& upperExtension);

// The first frame of a picture entry, read by the program's own reader of the format that
// upperExtension (".PNG") names. Raises EInvalidImage for damaged data, for bytes of another
// format and for an extension outside kPictureEntryExtensions.
ImageFrame DecodeEntryPicture(const uint8_t* data, size_t size, const std::string& upperExtension);
