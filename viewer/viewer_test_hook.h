#pragma once
// Test hook of the viewer window, not a feature: shows every entry of the collection once and
// writes into a folder what the window showed, so tests can check a real collection
// executable from outside. list.txt gets one line per entry, "name|view|label"; every
// entry shown as a picture is saved as entryN.png, every text as entryN.txt, and the
// window's own icon as icon.png.

#include <QString>

class TForm1;

// Returns the process exit code: 0 when everything was written.
int DumpViewerForTests(TForm1& form, const QString& folder);
