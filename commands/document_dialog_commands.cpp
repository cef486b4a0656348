#include "commands/document_dialog_commands.h"

#include <QAction>

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/hot_spot_form.h"
#include "editor/set_grid_form.h"
#include "shell/main_form.h"

void InstallDocumentDialogCommands(TMainForm& form, TDocumentCommands& commands) {
  form.SetCommand("SetCursorHotSpot1", [&commands] {
    TChildForm* child = commands.ActiveChild();
    if (child == nullptr) return;
    child->StoreCurrentImage();
    if (EditHotSpot(child->doc, HotSpotCaller::ImageMenu, child,
                    [](THotSpotForm& dialog) { return RunDocumentDialog(dialog); }))
      child->RepaintView();
  });
  form.SetCommand("SetGrid1", [&form] {
    QAction* snap = form.MenuItem("SnaptoGrid1");
    DrawingGrid grid{form.GridX, form.GridY, snap != nullptr && snap->isChecked()};
    if (!EditDrawingGrid(grid, &form, [](TSetGridForm& dialog) { return RunDocumentDialog(dialog); })) return;
    form.GridX = grid.X;
    form.GridY = grid.Y;
    if (snap != nullptr) snap->setChecked(grid.Snap);
  });
}
