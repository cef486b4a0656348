#pragma once
// What the icon picker shows: every icon image of an executable module or an icon library,
// decoded one by one into small pictures, with the words that describe each. The window
// (browse/pick_icon_form.h) only lays the pictures out; reading and decoding live
// here, without Qt, so they can be tested and measured on their own.
//
// The pictures are numbered the way LoadIconsFromModule counts images (library images in
// icon-resource order, executable images over the entries of all groups), so a chosen
// position can be handed to it unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/messages.h"
#include "platform/palette.h"

// One decoded picture. Palette is the picker's own: decoding never touches the program-wide
// palette, so cancelling leaves the open documents' colours as they were.
struct TPickedIcon {
  TBitmap32 Image;
  LogPalette Palette;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Colors = 0;    // colour code: 2, 16, 256, 257 (24-bit) or 32
  bool Damaged = false;  // the image could not be decoded; Image holds the paper colour
};

// Decodes a one-image icon stream (6-byte header, one 16-byte entry, the image at the offset
// the entry gives). The image is decoded from the bytes the stream holds, whatever its header
// claims; PNG images decode as 32-bit. Transparent pixels become paper with alpha 0, pixels
// that invert the screen paper with alpha 1. Raises EIconFormatError on bad data.
void DecodePickedIcon(const std::vector<uint8_t>& stream, TColor32 paper, const LogPalette& default16,
                      TPickedIcon& out);

// The Tag of a picture: width in bits 24-31, height in 16-23 (256 stored as 0), colour code
// minus 1 in bits 0-14.
int32_t PickIconTag(int32_t width, int32_t height, int32_t colors);
// The status line for the picture at 0-based position of count pictures:
// " Icon 3 out of 6  32 x 32 x 256", or "... x 16M" above 256 colours.
std::string PickIconLabel(int position, int count, int32_t tag);

struct TPickIconList {
  std::vector<TPickedIcon> Icons;
  int MaxWidth = 0;
  int MaxHeight = 0;
  bool IsModule = false;
  bool Cancelled = false;
  // The window caption after a module was read: its path with the extension ".ICL".
  std::string Caption;
  // Why fewer pictures were made than the file lists; empty when all went well.
  std::string Problem;
};

// True for ".EXE", ".DLL", ".CPL", ".VBX", ".OCX", ".DRV" and ".SKL" (any case).
bool IsPickerModuleName(const std::string& fileName);
// Whether the picker has anything to show: a module with at least one icon group, or an NE
// library. Never raises.
bool HasPickableIcons(const std::string& fileName);

// Reads every icon image. Modules show a progress window ("Progress", "Loading Icon n") whose
// Stop keeps the pictures made so far. A library-named file that is an MZ program without an
// NE header is reported through messages and gives no pictures; a file that is not an MZ file
// gives none silently. A damaged image keeps its place as a paper-coloured picture; pictures
// stop when their pixels together would pass the memory one file may take. Never raises: a
// file or table error ends the reading, keeps the pictures made so far and is named in
// Problem.
TPickIconList LoadPickIconList(const std::string& fileName, TColor32 paper, const LogPalette& default16,
                               MessageService& messages);
