#pragma once
// The clip-art stamp tool paints with 32-bit images made from the icons of an icon library:
// colours from the icon's colour image, alpha from its AND mask alone, and the icon's 0-based
// place in the library as the item's Tag, so the item can be made again from the library.

#include <cstdint>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/palette.h"

struct tLibRec;

struct TClipartItem {
  TBitmap32 Bitmap;
  int32_t Tag = 0;  // the icon's 0-based place in its library
};
using TClipartList = std::vector<TClipartItem>;

// How colours are reduced: on a display of more than 256 colours a colour is shown as it is,
// else as the nearest entry of the program-wide palette.
struct TClipartColors {
  const LogPalette* Palette = nullptr;  // the program-wide palette; null keeps every colour
  int ScreenColors = 1 << 24;
  TColor32 Nearest(TColor32 color) const;
};

// The icon image of a library record as a clip-art bitmap (alpha 255 where the mask bit is
// 0, 0 where it is 1). Bytes past the end of the icon read as 0. Never raises.
TBitmap32 ClipartBitmapOf(const tLibRec& record, const TClipartColors& colors);

// With append adds an item; without replaces the bitmap of the item at stampIndex (nothing
// when there is no such item). The item's Tag becomes n. Never raises.
void AddToClipartList(TClipartList& list, int stampIndex, const tLibRec& record, int32_t n, bool append,
                      const TClipartColors& colors);

// The library the clip art comes from: the setting when it names a file, else
// "Tessarine.Icl" in the program folder, found there without regard to case. Empty when
// there is none.
std::string ClipartLibraryFile(const std::string& setting, const std::string& programDir);

// Reads the library and hands its record at 0-based place n to AddToClipartList. A missing
// or unreadable file, or no record n, leaves the list as it is. False then. Never raises.
bool LoadClipartFromLibrary(TClipartList& list, int stampIndex, const std::string& libraryFile, int32_t n, bool append,
                            const TClipartColors& colors);
