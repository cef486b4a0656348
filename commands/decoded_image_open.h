#pragma once
// The window of a picture opened from one of the small formats (X bitmaps and pixmaps, Palm
// icons, wireless bitmaps, OS/2 icons): its labels and their Tags, caption, rulers, first
// undo snapshot and paint source, and its place in the main window.

#include <QSize>
#include <string>

class QMdiArea;
class QMdiSubWindow;
class TChildForm;
class TFileFormat;

enum class TDecodedKind { None, Xbm, Xpm, Palm, Wbmp, Os2 };

// The kind of the format's window; None for every other format.
TDecodedKind DecodedKindOf(const TFileFormat* format);

// After the reader filled the window's document: the colour label ("2 colors", ...) with
// its Tag (the label's "Tag" property: the depth index), the caption (the file), the
// rulers' resolution, the undo snapshot and the "Paint with Image" source.
void OpenDecodedImage(TChildForm& form, const std::string& file);

// The window's size: the small formats Trunc(magnification x 32) + 144 wide and + 100 high,
// OS/2 icons the image times the magnification + 248 and + 130; never more than the room
// right of and below the window's top-left corner.
QSize DecodedWindowSize(const TChildForm& form, TDecodedKind kind, QSize room, int left, int top);

// Sizes the new sub-window, and shows it maximised when another document window is.
void PlaceDecodedWindow(QMdiArea& area, QMdiSubWindow& window, TChildForm& form, TDecodedKind kind);
