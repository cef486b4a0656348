#include "commands/selection_menus.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "commands/clipart_commands.h"
#include "commands/document_commands.h"
#include "editor/tools/selection_commands.h"
#include "shell/main_form.h"

namespace {

QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setEnabled(false);
  return a;
}

class TMenuSelectionCommands : public TSelectionCommands {
 public:
  TMenuSelectionCommands(QMenu* floatMenu, QMenu* selectionMenu, QAction* pointSeparator, QAction* addPoint,
                         QAction* deletePoint)
      : floatMenu_(floatMenu), selectionMenu_(selectionMenu), pointItems_{pointSeparator, addPoint, deletePoint} {}

  void PopupFloatMenu(int x, int y) override {
    if (floatMenu_) floatMenu_->popup(QPoint(x, y));
  }
  void PopupSelectionMenu(int x, int y, bool region) override {
    if (!selectionMenu_) return;
    for (QAction* a : pointItems_)
      if (a) a->setVisible(region);
    selectionMenu_->popup(QPoint(x, y));
  }

 private:
  QPointer<QMenu> floatMenu_, selectionMenu_;
  QPointer<QAction> pointItems_[3];
};

}  // namespace

void InstallSelectionMenus(TMainForm& form, TDocumentCommands& commands) {
  auto* floatMenu = new QMenu(&form);
  floatMenu->setObjectName("PopupMenu2");
  AddItem(floatMenu, "Place1", "Place Region");
  AddItem(floatMenu, "Replicate1", "Replicate Region");
  AddItem(floatMenu, "Crop2", "Crop Region");
  QAction* brush = AddItem(floatMenu, "MakeRegionaBrush1", "Make Region a Brush");
  AddItem(floatMenu, "ScaletoFit1", "Scale to Fit Icon");
  brush->setEnabled(true);
  QObject::connect(brush, &QAction::triggered, &commands, [&form, &commands] { SpeedButton15Click(form, commands); });

  auto* selectionMenu = new QMenu(&form);
  selectionMenu->setObjectName("PopupMenu3");
  AddItem(selectionMenu, "Cut2", "Cut");
  AddItem(selectionMenu, "Copy2", "Copy");
  AddItem(selectionMenu, "Delete2", "Delete");
  AddItem(selectionMenu, "SelectAll2", "Select All");
  QAction* separator = selectionMenu->addSeparator();
  QAction* addPoint = AddItem(selectionMenu, "AddPoint1", "Add Point");
  QAction* deletePoint = AddItem(selectionMenu, "DeletePoint1", "Delete Point");

  auto* installed = new TMenuSelectionCommands(floatMenu, selectionMenu, separator, addPoint, deletePoint);
  SetSelectionCommands(installed);
  QObject::connect(&commands, &QObject::destroyed, [installed] {
    if (&SelectionCommands() == installed) SetSelectionCommands(nullptr);
    delete installed;
  });
}
