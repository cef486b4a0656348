#pragma once
// Copies of the screen: the whole desktop, the active window with its frame, the window under
// the pointer, or a rectangle the user drags over a still of the screen. Window ids and frames
// come from the X connection Qt already holds; a desktop that lets no program read the screen
// (or a session without X) gets a clear error instead of a black picture.

#include <QImage>
#include <QRect>
#include <string>

// The desktop, or null with error set.
QImage GrabDesktop(std::string& error);
// The rectangle, in desktop pixels, of the active top-level window including its frame, or of
// the top-level window under the pointer; empty with error set when there is none.
QRect ActiveWindowFrame(std::string& error);
QRect WindowFrameUnderPointer(std::string& error);
// Shows a still of the desktop full-screen and lets the user drag a rectangle; Escape or a
// click without a drag give an empty rectangle.
QRect DragRectangle(const QImage& desktop);
// The part of the desktop picture inside rect (clipped).
QImage CropDesktop(const QImage& desktop, const QRect& rect);
