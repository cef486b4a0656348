#pragma once
// The picture dialog's previews of icon files, animated cursors, icon libraries and programs:
// each image (or each icon group) decoded into a preview record whose picture becomes a tile.
// Decoding goes through the icon codec's image decoder; what is added here is the way the
// dialog shows an image and which images of the file a tile stands for.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "paint/bitmap32.h"

struct TIconImage;

inline constexpr TColor32 kTileSilver = 0xFFC0C0C0;  // the tiles' see-through colour
inline constexpr TColor32 kStreamGrey = 0xFF808080;  // transparent pixels of a stream image

struct PreviewRecord {
  TBitmap32 Image;
  int Width = 0;
  int Height = 0;
  int Colors = 0;  // colour code
  int Group = 0;   // 0-based icon group of a module
  // The numbers the open routine knows these images by (image of an icon file, image over all
  // groups of a program, icon resource of a library).
  std::vector<int> Images;
};

struct PreviewList {
  std::vector<PreviewRecord> Records;
  int MaxWidth = 0;
  int MaxHeight = 0;
  std::string Error;  // why the preview ended early; the records read before stay
};

// A tile's tag: width in bits 24 to 31, height in bits 16 to 23, colour code minus 1 below.
uint32_t PackTileTag(int width, int height, int colors);
int TileTagWidth(uint32_t tag);
int TileTagHeight(uint32_t tag);
int TileTagColors(uint32_t tag);

// An icon or cursor file worth previewing: its first word is 257 or its image count's low
// byte is not 0.
bool IconFileHasPreview(const uint8_t* data, size_t size);

// Every image of an icon or cursor file as a tile picture: see-through and masked pixels in
// silver, everything else opaque. Each paletted image leaves its colours in the program-wide
// palette.
PreviewList PreviewIconData(const uint8_t* data, size_t size);

// Decodes a one-image icon stream (header, one directory entry, the image) into rec: masked
// and see-through pixels transparent grey (alpha 1 where the mask inverts white), the rest
// opaque, 32-bit pixels with their alpha. Raises EIconFormatError on bad data.
void ReadIconStreamImage(const uint8_t* data, size_t size, PreviewRecord& rec);

// The first frame of an animated cursor.
PreviewList PreviewAniData(const uint8_t* data, size_t size, const std::string& fileName);

// The icons of a program (executable is true: PE or NE program) or of an icon library. With
// actualSize one record per image, otherwise one per icon group showing the group's icon at
// 32 x 32 when it has one (as the desktop shows a program's icons) and standing for all of
// the group's images. pump runs after each group, so a long listing keeps the window alive.
PreviewList PreviewModuleData(const uint8_t* data, size_t size, bool executable, bool actualSize,
                              const std::function<void()>& pump = {});

// The tile picture of a decoded image: silver where it is see-through.
TBitmap32 TilePicture(const TBitmap32& image);
