#pragma once
// Icon libraries: 16-bit NE executables that hold nothing but icon resources, one icon image
// resource per image and one group-icon resource per group, with the group names in the
// resident-name table. Two layouts are written: the library window's (64-byte units, icon
// resources first) and the document's (an alignment shift from the image count, groups
// first). One reader takes both, and the icon libraries of other tools as far as they keep
// to the same resources.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "platform/errors.h"

class TImageList;

// Bytes of a DIB icon image: 40-byte header, palette, colour rows and AND-mask rows, for a
// width, height and colour code (2, 16, 256, 257 for 24-bit, 32 for 32-bit with alpha).
int32_t LibraryIconDataSize(int32_t width, int32_t height, int32_t colors);

// The colour code of a stored image from the bit count in its bitmap header and the colour
// count of its group entry: 32 for 32 bits, else the entry's count, else 2 to the bit count;
// above 256 it becomes 257. A PNG image counts as 32-bit. 0 when the bit count is not one a
// DIB can have.
int32_t StoredImageColorCode(const std::vector<uint8_t>& image, uint16_t entryColorCount);

// One entry of a group-icon directory (14 bytes in a module, 16 in an icon file).
struct GroupIconEntry {
  uint8_t width = 0;  // 0 stands for 256
  uint8_t height = 0;
  uint8_t colorCount = 0;
  uint8_t reserved = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t bytesInRes = 0;
  uint16_t id = 0;
  static GroupIconEntry Parse(const uint8_t* p14);
  int Width() const { return width == 0 ? 256 : width; }
  int Height() const { return height == 0 ? 256 : height; }
};

// A single-image icon file: the 6-byte header, one 16-byte directory entry whose image offset
// is 22, and the image.
std::vector<uint8_t> SingleImageIconFile(const GroupIconEntry& entry, const std::vector<uint8_t>& image);

// ---- The library window's list ----

// One icon of an icon library list.
struct tLibRec {
  // The icon as a single-image icon file (header, one directory entry, the image).
  std::vector<uint8_t> Icon;
  int32_t GroupId = 0;
  // Bytes of the image data that follow the icon file's 22-byte header.
  int32_t DataSize = 744;
  int32_t DroppedSize = 0;
  int32_t Colors = 0;
  int32_t Planes = 0;
  int32_t BitCount = 0;
  int32_t Width = 0;  // as stored in the entry: 0 stands for 256
  int32_t Height = 0;
  uint8_t Selected = 0;
  std::string Name;
  int32_t GroupEntryPos = 0;
  int32_t ImagePos = 0;
};

struct LibraryList {
  std::vector<tLibRec> Items;  // records of one group are consecutive
  int IconCount = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

// What a read brought in, so a partial load can be reported.
struct LibraryReadResult {
  bool isLibrary = false;  // an NE file with icon resources
  int iconResources = 0;   // icon image resources the file lists
  int read = 0;            // records made
  std::string problem;     // empty when everything was read
};

// The library window's layout of the list as file bytes. Raises Exception when the list
// cannot be stored in an NE file (too many icons, a library past the 16-bit unit offsets)
// or a record's icon holds fewer bytes than its DataSize.
std::vector<uint8_t> BuildLibraryFile(const LibraryList& list);
// Writes the list to the file through a temporary file renamed over it when complete; on
// failure the old file stays and the error is raised.
void SaveLibraryFile(const std::string& fileName, const LibraryList& list);
// Appends the icons of a library to the list. Never raises for the contents: a damaged file
// ends the read, the records made so far stay, and the result says what happened. An error
// opening the file is raised.
LibraryReadResult ReadLibraryList(const std::string& fileName, LibraryList& list);
LibraryReadResult ReadLibraryList(const ByteSource& source, LibraryList& list);
// Marks as selected the records at the given 0-based places; a place past the end marks the
// last record.
void SelectLibraryPositions(LibraryList& list, const std::vector<int>& positions);

// ---- The document's layout ----

struct LibraryImage {
  std::vector<uint8_t> data;  // the icon image resource (bitmap header, palette, rows)
  int width = 0;
  int height = 0;
  int colors = 0;  // colour code
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  int32_t groupKey = 0;  // consecutive images with equal keys form one group
  std::string name;      // the group takes its first image's name
};

inline constexpr int kMaxDocumentLibraryImages = 255;

// The alignment shift the document layout starts from: 1 up to 15 images, one more for
// each doubling, plus 1 when the first image is wider than 32 pixels.
int DocumentLibraryShift(int imageCount, int firstWidth);
// The document's layout as file bytes. Raises Exception for more than 255 images (their
// numbers are stored in one byte). The shift grows beyond DocumentLibraryShift where the
// file would otherwise not fit the 16-bit unit offsets.
std::vector<uint8_t> BuildDocumentLibrary(const std::vector<LibraryImage>& images);
// Gives each record of a document written in that layout its GroupSize: the image count on a
// group's last record, 0 on the others. A group is a run of records with equal UniqueId, as the
// group keys BuildDocumentLibrary is given.
void SetDocumentLibraryGroupSizes(TImageList& images);

// ---- Reading the layout ----

// Where one image of a library lies, paired with its group as the group directories list
// them: the k-th entry of a group goes with the next icon resource in table order.
struct LibraryImageSlot {
  int tableIndex = 0;          // 0-based place among the icon resources
  uint64_t imagePos = 0;
  uint64_t imageLength = 0;    // the resource's stored length, cut at the end of the file
  int group = 0;               // 0-based group number
  uint64_t groupPos = 0;       // position of the group resource
  uint64_t groupEntryPos = 0;  // groupPos + 14 x the entry's place in the group
  GroupIconEntry entry;
  std::string name;  // the group's name from the resident-name table, or empty
};

struct LibraryLayout {
  bool isNe = false;
  int iconResources = 0;
  std::vector<LibraryImageSlot> slots;  // in table order
  std::string problem;                  // why fewer slots than icon resources, if so
};

// Walks the resource table of an NE library. A file that is not NE gives isNe false; a
// table running past the end raises EInOutError 100.
LibraryLayout ReadLibraryLayout(const ByteSource& source);
// The image bytes of a slot, as many as its group entry names, bounded by its resource and
// the file. Raises Exception for an entry whose size the resource cannot hold.
std::vector<uint8_t> ReadLibraryImage(const ByteSource& source, const LibraryImageSlot& slot);
