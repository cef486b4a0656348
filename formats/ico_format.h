#pragma once
// The program's own ICO and CUR codec: a 6-byte header, 16-byte directory entries and per
// image a 40-byte bitmap header, a palette (2, 16 or 256 colours), the colour rows and the
// AND mask rows, bottom row first, each padded to 4 bytes. Images stored as PNG (the large
// images of newer icon files) are read as 32-bit images.
//
// The readers fill a TImageDocument; the document window wraps them and shows the result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/image_list.h"
#include "platform/errors.h"
#include "platform/palette.h"
#include "platform/pixels.h"

// Bad icon data: the text says what was wrong.
class EIconFormatError : public Exception {
 public:
  explicit EIconFormatError(const std::string& message) : Exception(message) {}
};

// How a read went. A damaged file keeps the images read before the damage.
struct TIconReadResult {
  int ImagesInFile = 0;
  int ImagesRead = 0;
  bool Damaged = false;
  std::string Error;  // what was wrong; empty when the whole file was read
  // What the user should know about a file read whole: images it holds that were not kept.
  std::string Notice;
  // "name: message (n of m images read)", for the message box.
  std::string Describe(const std::string& fileName) const;
};

// One decoded image of an icon file.
struct TIconImage {
  TBitmap32 Image;
  // Decode into this bitmap instead of Image (saves copying large images).
  TBitmap32* Target = nullptr;
  TBitmap32& Bitmap() { return Target != nullptr ? *Target : Image; }
  LogPalette Palette;  // the colour table read (entries after it zero); unused for 24/32 bits
  bool HasPalette = false;
  int32_t Colors = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool FromPng = false;
  // How many bytes from the start of the data the image is stored in, when writing them again
  // gives the same image in the same form (a PNG of known length; a bitmap with the plain
  // header, a full table, all its rows and a whole mask, and no pixel that inverts the screen
  // unless it is monochrome); 0 otherwise.
  size_t StoredSize = 0;
};

// Decodes the image stored at data[0 .. size) (bitmap or PNG). paper is the colour of
// transparent pixels; default16 gives the colours of a monochrome image's palette besides its
// own two (at 0 and 15); declaredSize (0: unknown) is the image size its directory entry gives,
// which bounds the mask.
// Raises EIconFormatError on bad data.
void DecodeIconImage(const uint8_t* data, size_t size, TColor32 paper, const LogPalette& default16, TIconImage& out,
                     size_t declaredSize = 0);

// The header and directory of an icon file, checked against the data length.
struct TIconDirEntry {
  uint8_t Width = 0;
  uint8_t Height = 0;
  uint8_t ColorCount = 0;
  uint16_t Word1 = 0;  // planes of an icon, hot spot X of a cursor
  uint16_t Word2 = 0;  // bit count of an icon, hot spot Y of a cursor
  uint32_t Size = 0;
  uint32_t Offset = 0;
};
struct TIconDirectory {
  uint16_t Type = 0;
  std::vector<TIconDirEntry> Entries;
};
// Raises EIconFormatError when the header or the directory does not fit the data.
TIconDirectory ReadIconDirectory(const uint8_t* data, size_t size);
// One 16-byte directory entry.
TIconDirEntry ParseIconDirEntry(const uint8_t* entry16);
// Decodes the image a directory entry of the icon file data[0 .. size) names, as
// DecodeIconImage does. Raises EIconFormatError when the entry points outside the data.
void DecodeIconEntry(const uint8_t* data, size_t size, const TIconDirEntry& entry, TColor32 paper,
                     const LogPalette& default16, TIconImage& out);

// Reads an icon or cursor. With target nullptr every image is appended to the document's list
// and the first one is shown; with a target the image chosen by doc.ReadImageIndex (1-based,
// -1 the first) is read into it and the list stays as it is. Each image is read at the offset
// its directory entry gives; in a cursor it keeps that entry's hot spot. I/O failures raise EInOutError;
// bad data is reported in the result.
TIconReadResult LoadIconFile(TImageDocument& doc, const std::string& fileName,
                             const std::vector<uint8_t>* stream = nullptr, tMultiRec* target = nullptr);
// From this size on an icon file is read as LoadIconFileByEntries reads it; a smaller one is
// read whole and its images keep their bytes in memory.
constexpr uint64_t kIconFileReadByEntries = uint64_t{4} << 20;
// Reads the file entry by entry, holding one image's bytes at a time, and leaves the images'
// bytes in the file, which stays open while the images keep them: a file of thousands of images
// is not held in memory beside its pictures. Gives what LoadIconFile gives of the same bytes.
TIconReadResult LoadIconFileByEntries(TImageDocument& doc, const std::string& fileName, tMultiRec* target = nullptr);
// Why a file is refused whose images together would hold more than kMaxImageBytes of pixels.
std::string ImageBudgetExceeded();

// The memory the images read from one file hold so far. A small file can name one large
// image many times (or many images that compress well), so each reader counts what it keeps
// and refuses the file, with ImageBudgetExceeded(), once the total would pass kMaxImageBytes.
class TImageBudget {
 public:
  // Counts bytes more; false, counting nothing, when the total would pass the limit.
  bool Take(int64_t bytes);
  // The pixels of a decoded image.
  bool TakeImage(int32_t width, int32_t height) { return Take(int64_t{width} * height * 4); }
  int64_t Held() const { return held_; }

 private:
  int64_t held_ = 0;
};

// alwaysHotSpot takes the hot spot from the directory also when the data is typed as an icon
// (the frames of animated cursors are cursors whatever their type word says). With owner (the
// buffer data lies in) each image keeps the bytes it was stored as, for writing it unchanged.
TIconReadResult LoadIconData(TImageDocument& doc, const uint8_t* data, size_t size, tMultiRec* target,
                             const std::string& caption, bool alwaysHotSpot = false,
                             const TSharedBytes& owner = nullptr);

// The rest of reading an icon file's one image into a target (LoadIconData's target mode, the
// entry an icon's), for an image DecodeIconImage decoded from the bytes at `bytes` in owner's
// buffer: a reader may decode images side by side, as decoding touches nothing shared, and
// hand each over in its turn. With owner the target keeps the bytes, as LoadIconData's do.
void ReadDecodedIconImage(TImageDocument& doc, TIconImage& image, tMultiRec* target, const TSharedBytes& owner,
                          const uint8_t* bytes);

// Reads the first image of an icon file into bitmap (sized by the caller; pixels outside it
// are dropped). Transparent pixels become the paper colour with alpha 0. Result: the colour
// code, 0 when nothing was read. Never raises.
int LoadFirstIconImage(TBitmap32& bitmap, const std::string& fileName, TImageDocument& active);

// Writers. The Encode functions build the bytes; the Write functions replace the file
// atomically (raise EInOutError on failure, leaving the old file as it was).
std::vector<uint8_t> EncodeIconFile(TImageDocument& doc);
// An icon file, or a cursor file when fileName ends in ".CUR" (any case): one image as
// EncodeSingleIcon writes it, several with every directory entry carrying its image's hot spot.
std::vector<uint8_t> EncodeIconOrCursorFile(TImageDocument& doc, const std::string& fileName);
// The planes and bit count an icon file's directory entry gives an image of a colour code.
struct TIconEntryWords {
  uint16_t Word1 = 1;  // planes
  uint16_t Word2 = 0;  // bit count
};
TIconEntryWords IconEntryWordsOf(int32_t colorCount);
void WriteIconFile(TImageDocument& doc, const std::string& fileName);
// Writes the file EncodeIconOrCursorFile makes.
void WriteIconOrCursorFile(TImageDocument& doc, const std::string& fileName);
// One image: the record, or the canvas with the document's hot spot and depth when record is
// nullptr. The type is 2 (cursor, with the hot spot) when fileName ends in ".CUR" (any case),
// else 1 (icon, with planes and bit count).
// A 16- or 256-colour image whose table has no room for black or white beside its colours is
// written with the next larger table (16 colours with 256, 256 as true colour), unless
// `fixedDepth` (a slot of fixed size), which gives the mask the least used entry.
std::vector<uint8_t> EncodeSingleIcon(TImageDocument& doc, const std::string& fileName, tMultiRec* record,
                                      bool fixedDepth = false);
// The colour code of the image of a one-image file EncodeSingleIcon made (from its bit count).
int32_t WrittenIconColors(const std::vector<uint8_t>& iconFile);
void WriteSingleIcon(TImageDocument& doc, const std::string& fileName, tMultiRec* record,
                     std::vector<uint8_t>* stream = nullptr);

// An optimised colour table of `colors` (2, 16 or 256) entries for an icon image, made from its
// visible pixels. Room is left for the two colours the mask gives its other pixels: black in
// entry 0 when it has transparent pixels (alpha 0), white in the last entry when it has pixels
// that invert the screen (alpha 1); the image's own colours fill the entries between. When the
// image's own colours fit but the mask's do not beside them, the table holds only the image's
// colours: no colour is lost, and the writers give the image a larger table. Two colours have
// no larger table, so there the mask's colours are always kept.
LogPalette OptimizedIconPalette(const PixelView& image, int colors);
