#pragma once
// The colour bar's rules apart from its widgets: the quick colours and what each shows at a
// colour depth, the recent-colours list, the palette grid's cells and the status text of a
// colour, and the points of the mouse picture's two buttons.

#include <array>
#include <string>

#include "platform/palette.h"
#include "platform/pixels.h"

// Where SetCurrentColor puts a colour. Even targets are the left button, odd the right.
enum TColorTarget : int {
  ctLeft = 0,
  ctRight = 1,
  ctDocumentLeft = 2,
  ctDocumentRight = 3,
  ctLeftTransparent = 4,
  ctRightTransparent = 5,
  ctLeftInverted = 6,
  ctRightInverted = 7,
};
inline bool IsLeftTarget(int target) { return target % 2 == 0; }

struct QuickColor {
  const char* Name;  // NeoBtn1 .. NeoBtn16
  int Entry;         // the palette entry shown for a 16-colour document
  TColor32 Value;    // whose nearest palette entry shows for 256 colours and more
  int Column, Row;   // place on the bar
};
// The sixteen buttons in the order of the bar (row by row, left column first).
const std::array<QuickColor, 16>& QuickColors();

// The colour a quick colour button shows for a document of depth index depth (0 two colours,
// 1 sixteen, 2 256, 3 and 4 true colour), and whether it shows at all.
TColor32 QuickColorValue(const QuickColor& button, int depth, const LogPalette& palette);
bool QuickColorVisible(const QuickColor& button, int depth);

// The recent colours: up to 8 slots shown as `items` list items, newest first. A colour already
// listed moves to the front; a new one pushes the others down (the eighth falls off) and adds
// an item while there are fewer than 8. Returns the new item count.
int PushRecentColor(std::array<TColor32, 8>& colors, int items, TColor32 value);

// The palette grid: 8 columns x 32 rows of 7-pixel cells. A point outside gives the nearest
// edge cell.
struct GridCell {
  int Column = 0, Row = 0;
  int Index() const { return Row * 8 + Column; }
};
GridCell GridCellAt(int x, int y);

// "R:" red " G:" green " B:" blue, as two hexadecimal digits each or in decimal.
std::string ColorStatusText(TColor32 color, bool hex);

// The mouse picture's button areas and the marks of the transparent and inverted colours.
struct MousePoint {
  int X, Y;
};
const std::array<MousePoint, 5>& LeftButtonPolygon();
const std::array<MousePoint, 5>& RightButtonPolygon();
