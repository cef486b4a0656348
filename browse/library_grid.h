#pragma once
// The clip-art library window's grid: every cell is (largest icon width + 10) x (largest icon
// height + 10); the icons flow left to right from (10, 10) and the scroll bar's position is
// the first row shown. The geometry, the hit formula and the reorder of a dragged block are
// pure functions here so they can be checked without a window; PaintLibraryGrid draws the
// icons and the red frames of the selected ones.

#include <QPainter>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

#include "browse/library_list.h"
#include "paint/bitmap32.h"

struct LibraryGrid {
  int MaxWidth = 0;
  int MaxHeight = 0;
  int AreaWidth = 0;
  int Scroll = 0;  // first row shown

  int CellWidth() const { return MaxWidth + 10; }
  int CellHeight() const { return MaxHeight + 10; }
  // Columns C: the area's width div the cell width, at least 1 so a narrow window still
  // has a column to walk.
  int Columns() const;
  // The list position under a point of the area, as the formula gives it (not clamped).
  int HitIndex(int x, int y) const;
  // Column and row (relative to the first row shown) of the cell under a point.
  int ColumnAt(int x) const;
  int RowAt(int y) const;
  // The top-left corner of the cell a point lies in, where the drop indicator goes.
  QPoint CellOrigin(int x, int y) const;
  // Rows the layout needs for count icons.
  int RowsFor(int count) const;
  // Where the icon at a list position is drawn, relative to the first row shown.
  QPoint IconOrigin(int index) const;
};

int ClampIndex(int index, int count);

// The list positions a rubber band selects: every cell from the one holding its top-left
// corner to the one holding its bottom-right corner, clamped to the list. rect is normalised.
std::vector<int> CellsInBand(const LibraryGrid& grid, const QRect& band, int count);

// Arrow keys: dx moves by one, dy by a row; the result stays inside the list.
int ArrowTarget(const LibraryGrid& grid, int current, int dx, int dy, int count);
// The four-way spinner's move after its steps were gathered: one step, the first of up, left,
// down, right that is pending, clamped to the list.
int SpinTarget(const LibraryGrid& grid, int current, int spinX, int spinY, int count);

// Moves the selected records as one block. The walk starts at the drop position and goes
// towards the end of the list when the pressed icon lies before it, else towards the start,
// over selected records to the first unselected one; the block goes after it (forward) or
// before it (backward) in list order. False (nothing moved) when the walk finds none.
bool MoveSelectedBlock(std::vector<tLibRec>& items, int pressed, int drop);

// "W x H x colours" as the window shows it: "32x32x16", "48x48x16M" above 256 colours,
// "48x48x32bit" for 32-bit images.
std::string LibraryResolutionText(int width, int height, int colors);

// Width or height of a record as drawn: the stored 0 stands for 256.
inline int StoredSize(int32_t v) { return v == 0 ? 256 : v; }

struct GridPaintResult {
  int Rows = 0;
  int SelectedDrawn = 0;
  int LastSelectedDrawn = -1;  // list position of the last selected icon drawn
};

// Draws the grid on an area of the given size: each picture at its cell's top-left corner at
// its own size, a red frame around each selected one; rows above the scroll position and
// cells at or below the area's bottom are left out. pictures[i] may be null (not drawn).
GridPaintResult PaintLibraryGrid(QPainter& painter, const LibraryGrid& grid, QSize area,
                                 const std::vector<const TBitmap32*>& pictures, const std::vector<uint8_t>& selected);
