#pragma once
// What the review galleries share: a bold caption, the picture of a window placed on the
// gallery's sheet, and the ending that either shows the sheet or, with --grab FILE, writes it
// to a PNG and ends.

#include <QSize>

class QApplication;
class QWidget;

void GalleryCaption(QWidget* parent, int x, int y, const char* text);

// A picture of `window` as it shows, placed at (x, y) on `parent`; the window is hidden again.
// Returns the window's size.
QSize PlaceWindowPicture(QWidget* parent, QWidget& window, int x, int y);

// The FILE of a "--grab FILE" argument, or null.
const char* GrabArgument(int argc, char** argv);

// Shows `sheet`; with a grab file writes the sheet there and returns 0 (1 when it cannot be
// written), otherwise runs the application.
int ShowOrGrab(QApplication& app, QWidget& sheet, const char* grab);
