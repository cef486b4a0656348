#pragma once
// What the readers of the small picture formats (XBM, XPM, WBMP, Palm and OS/2 icons) share:
// a bounded read of the file, the refusal naming the file, and the step that makes a decoded
// picture the document's image.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/image_list.h"

// "Unable to open <name>: <why>".
[[noreturn]] void RefuseFile(const std::string& file, const std::string& why);
// Text from the file as a refusal quotes it, between double quotes: printable characters as
// they are, any other byte (and the quote and backslash, which would make the text ambiguous)
// as \xHH, so no line break or control byte reaches the user's screen or a log; a long text
// is cut after its first 80 bytes with "...".
std::string QuotedFileText(const std::string& text);
// The whole file; a file of more than maxBytes is refused before anything is allocated.
std::vector<uint8_t> ReadBoundedFile(const std::string& file, int64_t maxBytes);
// At most maxBytes from the start of the file (the first line of a text file).
std::vector<uint8_t> ReadFileHead(const std::string& file, int64_t maxBytes);
// Makes the picture the document's one image with the colour code and, when given, the
// palette (which the program-wide and the document palette take as well). A picture moved in
// is kept without a copy.
tMultiRec& AppendDecodedImage(TImageDocument& doc, TBitmap32 image, int32_t colors, const LogPalette* palette);
// The colour table of a black-and-white format: two entries, the colour of a clear bit first.
// Writers that keep a monochrome image's palette (icons) then write the colours the file meant.
LogPalette BlackAndWhitePalette(bool setBitIsBlack);
// Whether a black-and-white writer shows the pixel black: a pixel that shows (alpha above 1)
// and is nearer black than white, as the nearest-colour search over those two colours finds
// it, so a dark picture stays dark. Transparent and screen-inverting pixels stay white, the
// paper they would show.
inline bool ShowsBlack(TColor32 c) {
  if (AlphaOf(c) <= 1) return false;
  const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
  return r * r + g * g + b * b <= (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
}

// The largest text file (XBM, XPM) a reader takes in.
inline constexpr int64_t kMaxPictureTextFile = int64_t{256} * 1024 * 1024;
// The picture a writer writes: the canvas, or the first image when nothing is shown.
const TBitmap32& PictureToWrite(const TImageDocument& doc, const std::string& file);
