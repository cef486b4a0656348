#pragma once
// Steps the dialogs over a tree-and-file list share: listing again in the current view,
// the drive entries switch and the way back to the normal view.

class tspskintreefilelist;

// RebuildTree in tree view, Reload otherwise.
void ListAgain(tspskintreefilelist& list);
// Drive entries on or off (and the root and parent entries with them in normal view), then
// the list lists again.
void ShowDriveEntries(tspskintreefilelist& list, bool show);
// Entries removed, tree level 0, normal view, listed again.
void ShowNormalView(tspskintreefilelist& list);
