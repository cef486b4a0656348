/*
 * Converts between points in the visible area and list positions, moves the current position and
 * selected blocks, and paints the icons. Hit testing, band selection, row moves and drawing all
 * use the same column count, so they agree on which icon sits where. Scroll counts rows: it is
 * added when going from a point to a position and subtracted on the way back. No state is kept
 * between calls.
 */
#include "browse/library_grid.h"

#include <algorithm>

#include "common/bitmap32_qt.h"

int LibraryGrid::Columns() const { return std::max(1, AreaWidth / std::max(1, CellWidth())); }

int LibraryGrid::ColumnAt(int x) const { return x / std::max(1, CellWidth()); }
int LibraryGrid::RowAt(int y) const { return y / std::max(1, CellHeight()); }

int LibraryGrid::HitIndex(int x, int y) const { return Columns() * (RowAt(y) + Scroll) + ColumnAt(x); }

QPoint LibraryGrid::CellOrigin(int x, int y) const {
  return {ColumnAt(x) * CellWidth() + 10, RowAt(y) * CellHeight() + 10};
}

// Rounds up so a partly filled last row counts: 7 icons in 3 columns need 3 rows.
int LibraryGrid::RowsFor(int count) const { return count <= 0 ? 0 : (count + Columns() - 1) / Columns(); }

QPoint LibraryGrid::IconOrigin(int index) const {
  const int c = Columns();
  return {10 + (index % c) * CellWidth(), 10 + (index / c - Scroll) * CellHeight()};
}

// An empty list gives -1, which also keeps std::clamp from being called with an upper bound below
// 0.
int ClampIndex(int index, int count) { return count <= 0 ? -1 : std::clamp(index, 0, count - 1); }

std::vector<int> CellsInBand(const LibraryGrid& grid, const QRect& band, int count) {
  std::vector<int> cells;
  if (count <= 0) return cells;
  const int c = grid.Columns();
  // A corner right of the last column still means the last column: there is no cell there.
  const int c0 = std::min(grid.ColumnAt(std::max(0, band.left())), c - 1);
  const int c1 = std::min(grid.ColumnAt(std::max(0, band.right())), c - 1);
  const int r0 = grid.RowAt(std::max(0, band.top())) + grid.Scroll;
  const int r1 = grid.RowAt(std::max(0, band.bottom())) + grid.Scroll;
  for (int r = r0; r <= r1; ++r)
    for (int col = c0; col <= c1; ++col) {
      // Cells past the end clamp to the last icon, so the search below drops repeats: with 3
      // columns and 7 icons, row 2 yields 6, 6, 6 and stores one 6.
      const int i = ClampIndex(r * c + col, count);
      if (std::find(cells.begin(), cells.end(), i) == cells.end()) cells.push_back(i);
    }
  return cells;
}

int ArrowTarget(const LibraryGrid& grid, int current, int dx, int dy, int count) {
  // Clamping does not keep the column: with 4 columns, up from position 2 lands on 0.
  return ClampIndex(current + dx + dy * grid.Columns(), count);
}

int SpinTarget(const LibraryGrid& grid, int current, int spinX, int spinY, int count) {
  const int c = grid.Columns();
  if (spinY < 0) return std::max(0, current - c);
  if (spinX < 0) return std::max(0, current - 1);
  if (spinY > 0) return std::min(count - 1, current + c);
  if (spinX > 0) return std::min(count - 1, current + 1);
  return current;
}

bool MoveSelectedBlock(std::vector<tLibRec>& items, int pressed, int drop) {
  const int n = int(items.size());
  const bool forward = pressed < drop;
  int anchor = drop;
  while (anchor >= 0 && anchor < n && items[anchor].Selected) anchor += forward ? 1 : -1;
  // Leaves before any record has been moved out, so the list stays intact.
  if (anchor < 0 || anchor >= n) return false;
  std::vector<tLibRec> block, rest;
  int anchorInRest = 0;
  for (int i = 0; i < n; ++i) {
    // The anchor's index shifts once selected records before it are taken out, so its place is
    // noted in rest.
    if (i == anchor) anchorInRest = int(rest.size());
    (items[i].Selected ? block : rest).push_back(std::move(items[i]));
  }
  if (block.empty()) {
    items = std::move(rest);
    return false;
  }
  // Dragging A of A B C D onto C gives rest B C D with the anchor at 1; inserting at 2 makes B C A
  // D.
  const int at = forward ? anchorInRest + 1 : anchorInRest;
  rest.insert(rest.begin() + at, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
  items = std::move(rest);
  return true;
}

std::string LibraryResolutionText(int width, int height, int colors) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (colors == 32) return size + "x32bit";
  if (colors > 256) return size + "x16M";
  return size + "x" + std::to_string(colors);
}

GridPaintResult PaintLibraryGrid(QPainter& painter, const LibraryGrid& grid, QSize area,
                                 const std::vector<const TBitmap32*>& pictures, const std::vector<uint8_t>& selected) {
  GridPaintResult result;
  const int n = int(pictures.size());
  result.Rows = grid.RowsFor(n);
  const int c = grid.Columns();
  // Only the rows that can show are walked: a long library draws as fast as a short one.
  const int first = std::max(0, grid.Scroll) * c;
  // The extra row covers one cut off at the bottom: height 100 with 42-pixel cells gives 3 rows,
  // the last starting at 94.
  const int shownRows = area.height() / std::max(1, grid.CellHeight()) + 1;
  const int last = std::min(n, first + shownRows * c);
  painter.save();
  painter.setPen(QPen(Qt::red, 1));
  painter.setBrush(Qt::NoBrush);
  for (int i = first; i < last; ++i) {
    const QPoint at = grid.IconOrigin(i);
    if (at.y() >= area.height()) break;
    const TBitmap32* picture = pictures[i];
    if (picture == nullptr || picture->Empty()) continue;
    painter.drawImage(at, ConstImageOf(*picture));
    if (i < int(selected.size()) && selected[i]) {
      // The frame runs from 2 pixels before the icon to 4 past it, as a one-pixel outline.
      painter.drawRect(QRect(at.x() - 2, at.y() - 2, picture->Width() + 5, picture->Height() + 5));
      ++result.SelectedDrawn;
      result.LastSelectedDrawn = i;
    }
  }
  painter.restore();
  return result;
}
