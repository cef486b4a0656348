/*
 * Builds the two pop-up menus for the floating picture and the selection and routes their items to
 * the main window's commands by name. The same routing serves the editor, which reaches it through
 * the installed TSelectionCommands object. That object is registered once the menus are ready and
 * is withdrawn and deleted when the document commands are destroyed.
 */
#include "commands/selection_menus.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "commands/clipart_commands.h"
#include "commands/document_commands.h"
#include "editor/tools/selection_commands.h"
#include "shell/main_form.h"

namespace {

// Items start disabled; one becomes usable when a command is attached to it.
QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setEnabled(false);
  return a;
}

class TMenuSelectionCommands : public TSelectionCommands {
 public:
  TMenuSelectionCommands(TMainForm& form, QMenu* floatMenu, QMenu* selectionMenu, QAction* pointSeparator,
                         QAction* addPoint, QAction* deletePoint)
      : form_(&form),
        floatMenu_(floatMenu),
        selectionMenu_(selectionMenu),
        pointItems_{pointSeparator, addPoint, deletePoint} {}

  // Enter and Auto Cut run Extract/Place, Escape runs Delete, whatever the menus' state.
  void ExtractPlace() override {
    if (form_) form_->RunCommand("Extract1");
  }
  void DeleteSelection() override {
    if (form_) form_->RunCommand("Delete1");
  }

  void PopupFloatMenu(int x, int y) override {
    if (floatMenu_) floatMenu_->popup(QPoint(x, y));
  }
  // The point items and their separator are set at each opening, so a menu last used for a region
  // does not keep them. The coordinates are global, as QMenu::popup expects.
  void PopupSelectionMenu(int x, int y, bool region) override {
    if (!selectionMenu_) return;
    for (QAction* a : pointItems_)
      if (a) a->setVisible(region);
    selectionMenu_->popup(QPoint(x, y));
  }

 private:
  // Guarded pointers: the form or the menus may be destroyed before this object, and the calls
  // above then do nothing.
  QPointer<TMainForm> form_;
  QPointer<QMenu> floatMenu_, selectionMenu_;
  QPointer<QAction> pointItems_[3];
};

}  // namespace

void InstallSelectionMenus(TMainForm& form, TDocumentCommands& commands) {
  auto* floatMenu = new QMenu(&form);
  floatMenu->setObjectName("PopupMenu2");
  // Each item runs the main window's command of that name.
  auto runs = [&form, &commands](QAction* item, const char* command) {
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, &commands, [&form, command] { form.RunCommand(command); });
  };
  runs(AddItem(floatMenu, "Place1", "Place Region"), "Extract1");
  runs(AddItem(floatMenu, "Replicate1", "Replicate Region"), "ReplicateSelectedArea1");
  AddItem(floatMenu, "Crop2", "Crop Region");
  QAction* brush = AddItem(floatMenu, "MakeRegionaBrush1", "Make Region a Brush");
  runs(AddItem(floatMenu, "ScaletoFit1", "Scale to Fit Icon"), "ScaletoFit1");
  brush->setEnabled(true);
  QObject::connect(brush, &QAction::triggered, &commands, [&form, &commands] { SpeedButton15Click(form, commands); });

  auto* selectionMenu = new QMenu(&form);
  selectionMenu->setObjectName("PopupMenu3");
  runs(AddItem(selectionMenu, "Cut2", "Cut"), "Cut1");
  runs(AddItem(selectionMenu, "Copy2", "Copy"), "Copy1");
  runs(AddItem(selectionMenu, "Delete2", "Delete"), "Delete1");
  runs(AddItem(selectionMenu, "SelectAll2", "Select All"), "SelectAll1");
  QAction* separator = selectionMenu->addSeparator();
  QAction* addPoint = AddItem(selectionMenu, "AddPoint1", "Add Point");
  QAction* deletePoint = AddItem(selectionMenu, "DeletePoint1", "Delete Point");
  runs(addPoint, "AddPoint1");
  runs(deletePoint, "DeletePoint1");

  auto* installed = new TMenuSelectionCommands(form, floatMenu, selectionMenu, separator, addPoint, deletePoint);
  SetSelectionCommands(installed);
  QObject::connect(&commands, &QObject::destroyed, [installed] {
    // Withdrawn only if still the registered one, so a later installation survives; this must come
    // before the delete.
    if (&SelectionCommands() == installed) SetSelectionCommands(nullptr);
    delete installed;
  });
}
