#pragma once
// Windows metafiles played onto a raster picture: WMF files (placeable, or the window of their
// records, else the box of their figures, at 96 units an inch) and enhanced metafiles (EMF).
// The picture has the size of the placeable box or the EMF frame at 96 dots per inch, on
// white, shrunk to fit kMaxMetafileSide when larger; a WMF whose records draw beyond its window
// shows the box of what they draw in that picture. Shapes, pens, brushes, paths, text,
// device-independent bitmaps (also in bands, and with palette-indexed colour tables), alpha
// blends and gradient fills are drawn, clipped by the rectangles the records intersect,
// exclude and move and by EMF regions and clip paths (kept with the saved states), and placed
// by the EMF world transform (turned rectangles, ellipses, arcs and rounded corners become
// polygons); records the player does not know are skipped. A file that is not a
// metafile or whose structure is broken raises EInvalidImage naming the damage; bad values
// inside a record end that record only. Figures of kinds the player cannot draw are left out
// and the damage note counts them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "paint/bitmap32.h"

inline constexpr int kMaxMetafileSide = 4096;

struct TMetafileLimits {
  int MaxSide = kMaxMetafileSide;
  // Drawing work allowed in all, in units of about one pixel filled: each figure counts the
  // pixels it fills or examines and the rows of its region. About five seconds of drawing on
  // a busy machine, whatever the figures: a drawing of a hundred thousand large figures is
  // played whole, while a file of endless huge figures stops instead of running for minutes.
  int64_t WorkBudget = int64_t{1} << 34;
};

struct TMetafilePicture {
  TBitmap32 Image;
  // What was not drawn when the file is cut short or the drawing budget ran out (empty: the
  // whole file was played).
  std::string Damage;
  // Records passed over: text, and kinds the player does not draw.
  int Skipped = 0;
  // Of those, records that draw something of a kind the player cannot draw (flood fills, region
  // fills, masked and parallelogram blits...): the picture lacks it, and Damage says so.
  int Undrawn = 0;
  // The drawing work counted against the budget (TMetafileLimits::WorkBudget).
  int64_t Work = 0;
};

bool IsPlaceableWmf(const uint8_t* data, size_t size);
// A WMF that starts with its metafile header, without the placeable one.
bool IsPlainWmf(const uint8_t* data, size_t size);
bool IsEnhancedMetafile(const uint8_t* data, size_t size);

TMetafilePicture PlayWmf(const uint8_t* data, size_t size, const TMetafileLimits& limits = {});
TMetafilePicture PlayEmf(const uint8_t* data, size_t size, const TMetafileLimits& limits = {});
// Either kind, told apart by the first bytes.
TMetafilePicture PlayMetafile(const uint8_t* data, size_t size, const TMetafileLimits& limits = {});

// The picture size for a box of the given logical size at `unitsPerInch`, at 96 dpi and
// within maxSide (the aspect kept); {0, 0} when the box is empty.
TSize MetafilePictureSize(double width, double height, double unitsPerInch, int maxSide);
