/*
 * Changes the view settings of a file list and then makes it list again, so the new settings show.
 */
#include "browse/list_view_steps.h"

#include "browse/tree_file_list.h"

void ListAgain(tspskintreefilelist& list) {
  if (list.TreeView)
    list.RebuildTree();
  else
    list.Reload();
}

void ShowDriveEntries(tspskintreefilelist& list, bool show) {
  int bits = ldsDrives | (list.TreeView ? 0 : ldsSystemDirectories);
  if (show)
    list.ListDetails |= bits;
  else
    list.ListDetails &= ~bits;
  ListAgain(list);
}

void ShowNormalView(tspskintreefilelist& list) {
  list.ClearItems();
  list.TreeLevel = 0;
  list.TreeView = false;
  // TreeView is already false here, so ListAgain would choose Reload too.
  list.Reload();
}
