#pragma once
// The screen's cursor list: the interface cursors under their numbers (5461 open hand,
// 5462 drawing cross-hair, ...). The program's built-in cursors are registered at start;
// cursors taken from the interface cursor library replace some of them.

#include <QCursor>
#include <cstdint>
#include <string>
#include <vector>

// Registers the built-in interface cursors (5461 .. 5477, without 5463 and 5474).
void RegisterInterfaceCursors();
bool HasScreenCursor(int id);
// Registers the four-way "movecursor" of drawing objects as screen cursor 791 (once).
void RegisterMoveCursor();
// The cursor registered under id; the arrow when none is.
QCursor ScreenCursor(int id);
void SetScreenCursor(int id, const QCursor& cursor);
// Registers a cursor file (.cur) under id; false when the file cannot be read as a cursor.
bool LoadScreenCursorFile(int id, const std::string& fileName);
// The same for the bytes of a cursor file already in memory.
bool LoadScreenCursorBytes(int id, const std::vector<uint8_t>& bytes);
// The screen-cursor id that library cursor value CursorN replaces (N = 0..9).
int InterfaceCursorId(int n);
