#pragma once
// The pictures of the selectors' preview tiles: how an icon image is shown on a tile (no
// alpha: transparent pixels take the preview background, monochrome images show the two
// colours of their table), the tile's tag and status line, the tile grid, and the icon files and one-image icon
// streams read into tile pictures. Decoding itself is the icon codec's (DecodeIconImage); this
// is only the display policy over it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/ico_format.h"
#include "paint/bitmap32.h"

// A tile's tag: width in bits 24..31, height in 16..23, colour code minus 1 in 0..15. Sizes
// from 256 on do not fit; they are kept modulo 256 as the icon directory stores them.
uint32_t TileTag(int width, int height, int colors);
inline int TileTagWidth(uint32_t tag) { return static_cast<int>(tag >> 24); }
inline int TileTagHeight(uint32_t tag) { return static_cast<int>((tag >> 16) & 255); }
inline int TileTagColorField(uint32_t tag) { return static_cast<int>(tag & 0xFFFF); }

// The status line of tile n (1-based) of m: " Icon 2 out of 3  32 x 32 x 256", " x 16M" for
// 24 bits, " Icon  1 out of ..." and " x 16M (32 bit XP)" for 32 bits. While the animation
// player's buttons are shown ten blanks come first, so the text clears them.
std::string TileStatusText(uint32_t tag, int n, int m, bool playerShown);

// Where the next tile goes. Tiles of step x step pixels (40 for the 36-pixel tiles, the
// largest image plus 8 in the actual-size listing) fill rows as wide as the box allows.
struct TTileGrid {
  int X = 10;
  int Y = 10;
  int StepX = 40;
  int StepY = 40;
  // After a tile: the next place, starting a new row when x reaches boxWidth - (StepX + 10).
  void Advance(int boxWidth);
  // Before a tile: a new row when the current x is already past the row's end.
  void WrapIfFull(int boxWidth);
  static TTileGrid ForTiles(int tileWidth, int tileHeight) { return {10, 10, tileWidth + 8, tileHeight + 8}; }
};

// How a decoded icon image is shown. Pixels that the mask hides (and those that would invert
// the screen) show the background; a 32-bit pixel with any alpha is shown opaque, or with
// blend32 mixed over the background by its alpha. The result is opaque.
void PaintTileImage(TIconImage& decoded, TColor32 background, bool blend32, TBitmap32& out);

// The colour table of a decoded paletted image goes into the program-wide palette, as with
// every icon reader: 16 and 256 colours at their indices with the entries after them black,
// monochrome images leave the 16 standard colours with their own two at 0 and 15 and black
// after them; 24 and 32-bit images
// leave the palette as it is.
void PublishTilePalette(const TIconImage& decoded);

// A decoded image (transparent pixels hold the paper colour with a low alpha) as an opaque
// tile picture.
TBitmap32 OpaqueTilePicture(const TBitmap32& image);

struct TIconTile {
  TBitmap32 Picture;  // opaque
  int Width = 0;
  int Height = 0;
  int Colors = 0;
  uint32_t Tag = 0;
};

struct TIconTileList {
  std::vector<TIconTile> Tiles;
  // One line per image that could not be shown whole ("image 2: pixel data cut short"); such
  // an image keeps its tile, filled with the background.
  std::vector<std::string> Errors;
};

// The number of images an icon file's header announces as the preview counts them: the low
// byte of the count, or 1 for a file starting with the bytes 01 01. 0 for fewer than 6 bytes.
int PreviewIconCount(const uint8_t* data, size_t size);

// One tile per image of an ICO or CUR file in memory. The type word is not examined, the
// count is bounded by the directory the data holds, and decoding stops once the pictures would
// pass the memory one file may take. Never raises.
TIconTileList DecodeIconTiles(const uint8_t* data, size_t size, TColor32 background);

class TResourceFile;

// The icons of an executable or library's icon groups as 36-pixel tiles.
struct TModuleTile : TIconTile {
  int Group = 0;  // 0-based group the image belongs to
};
struct TModuleTileList {
  std::vector<TModuleTile> Tiles;
  bool AnyGroup = false;  // the resource tables gave at least one group
  bool Stopped = false;
  std::vector<std::string> Errors;
};
struct TModuleTileOptions {
  TColor32 Background = 0xFFFFFFFF;
  bool Blend32 = true;
  // A failing image leaves no tile and the listing goes on; otherwise the failure is raised.
  bool SkipFailures = true;
  // Called before each group; false ends the listing there.
  std::function<bool()> BeforeGroup;
};
// Every image of every group in the file's order. Counts and sizes are bounded by the data the
// resource tables give, and the pictures by the memory one file may take.
TModuleTileList ListModuleTiles(TResourceFile& module, const TModuleTileOptions& options);
// The colour code of a group entry: its colour byte (4 meaning 16, 8 meaning 256), else its
// bit count; 32 bits always give 32.
int GroupEntryColorCode(uint8_t colorCount, uint16_t bitCount);

// Paints the single image of a one-image icon stream (6-byte header, one 16-byte entry, the
// image at the offset the entry gives) into bitmap, which takes the image's size. Returns the
// colour code read. Raises EIconFormatError on bad data.
int DrawIconStream(const std::vector<uint8_t>& stream, TBitmap32& bitmap, TColor32 background, bool blend32);
