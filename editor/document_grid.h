#pragma once
// An icon library document seen as a grid: the cell geometry of the library window's grid over
// the document's images, selection by click, Shift-click, rubber band and spinner, moving the
// selection (groups stay whole), renaming a group, and copies dropped from another document.
// Pure functions over the Document; the grid widget (document_grid_view.h) calls them.

#include <QRect>
#include <string>

#include "browse/library_grid.h"
#include "editor/document.h"

// The grid's geometry: cells of the document's largest width and height plus 10.
LibraryGrid DocumentGridLayout(const Document& doc, int areaWidth, int scroll);
// Recomputes the cell size from the images (after loading or deleting).
void UpdateCellSize(Document& doc);

// "WxHx16M (32 bit XP)" for 32-bit icons, "WxHx16M" above 256 colours, else "WxHxN".
std::string GridResolutionText(const tMultiRec& rec);

// Every member of a selected icon's group (a shared positive UniqueId) gets GroupSelected.
void MarkSelectedGroups(Document& doc);
void ClearGridSelection(Document& doc);
// Selects icon `index` (Selected and GroupSelected).
void SelectGridIcon(Document& doc, int index);
// Whether icon `index` moves with the selection.
bool MovesWithSelection(const Document& doc, int index);

// The band's cells become selected (without Shift the others are cleared first). Returns the
// last cell selected (the new focus), or -1 for an empty library.
int SelectBand(Document& doc, const LibraryGrid& grid, const QRect& band, bool shift);

// Moves every icon that moves with the selection as one block, keeping their order: after the
// target (forward, when `dragged` lies before `target`) or before it. The target steps over
// icons of the moving set; one inside a group moves to the group's last (forward) or first
// (backward) member, so no group is split. Undo snapshots and the current image follow their
// icons. False when nothing moved.
bool MoveGridSelection(Document& doc, int dragged, int target);

// The spinner: one step (up, left, down, right in that order of precedence) from `focus`,
// held inside the list; the icon reached becomes the only selected one. Returns the new focus
// (-1 for an empty library).
int SpinGridFocus(Document& doc, const LibraryGrid& grid, int focus, int stepX, int stepY);

// The name field: the focus icon and every icon of its group take `name`.
void RenameGridGroup(Document& doc, int focus, const std::string& name);

// Appends copies of `source`'s selected icons at the end of `doc`, in the source's order, not
// selected and in no group, with their names, palettes, hot spots and delays. Sets Modified.
// Returns how many were added.
int AppendDroppedIcons(Document& doc, const Document& source);
