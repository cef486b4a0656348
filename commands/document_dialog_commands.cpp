/*
 * Joins the document dialogs to the main window. Installation hands one links object to the image
 * commands, which reach the window's depth commands, icon duplication, file choosers and smoothing
 * setting through it, and registers the hot spot and grid commands. The links object and both
 * commands work on the caller's form and commands by reference, so neither is copied.
 */
#include "commands/document_dialog_commands.h"

#include <QAction>
#include <filesystem>

#include "commands/derived_documents.h"
#include "commands/dialog_start_folder.h"
#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "commands/image_commands.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/hot_spot_form.h"
#include "editor/image_command_links.h"
#include "editor/set_grid_form.h"
#include "shell/main_form.h"

namespace {

// The main window's side of the strip's buttons. The depth commands run when the main window
// has them; the background dialog is not offered yet.
class TMainFormImageLinks : public TImageCommandLinks {
 public:
  TMainFormImageLinks(TMainForm& form, TDocumentCommands& commands) : form_(form), commands_(commands) {}
  bool DepthCommandAvailable(const std::string& item) const override {
    return form_.CommandAvailable(QString::fromStdString(item));
  }
  // An item that names a depth command runs on the given child, whichever window is active. Other
  // items go through the form's command table, which is told only the name.
  void RunDepthCommand(TChildForm& child, const std::string& item) override {
    DepthCommand command;
    if (DepthCommandOfItem(item, command))
      RunDepthCommandOn(form_, child, command);
    else
      form_.RunCommand(QString::fromStdString(item));
  }
  bool CanDuplicateIcon() const override { return true; }
  void DuplicateIcon(TChildForm& child) override { duplicateicon(form_, commands_, child); }
  // `library` changes only the second filter, offering cursor files instead of all files. An empty
  // answer leaves ImageDir alone, while choosing /a/x.ico sets it to /a.
  std::vector<std::string> ChooseIconFiles(TChildForm& child, bool library) override {
    std::vector<std::string> files =
        ChooseFilesToOpen({.Parent = &child,
                           .Title = "Open",
                           .Filter = library ? "Icon File (ICO)|*.ICO|Cursor File (CUR)|*.CUR"
                                             : "Icon File (ICO)|*.ICO|All files (*.*)|*.*",
                           .InitialDir = DialogStartFolder({commands_.ImageDir}),
                           .MultiSelect = true});
    // The next import starts where this one was chosen.
    if (!files.empty()) commands_.ImageDir = std::filesystem::path(files.front()).parent_path().string();
    return files;
  }
  bool SmoothEdges() const override { return form_.SmoothEdges; }
  std::string ChooseBackgroundPicture(QWidget* parent) override {
    std::vector<std::string> files = ChooseFilesToOpen(
        {.Parent = parent,
         .Title = "Load Image",
         .Filter = "Bitmap Images|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.GIF|Bitmap File (BMP)|*.Bmp|BitMap File "
                   "(PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap File (TIF)|*.Tif|Bitmap File "
                   "(GIF)|*.GIF|All Files (*.*)|*.*",
         .InitialDir = DialogStartFolder({commands_.ImageDir})});
    // An empty string stands for no choice. Unlike the icon chooser, this one leaves ImageDir as
    // it was.
    return files.empty() ? std::string() : files.front();
  }

 private:
  TMainForm& form_;
  TDocumentCommands& commands_;
};

}  // namespace

void InstallDocumentDialogCommands(TMainForm& form, TDocumentCommands& commands) {
  auto* links = new TMainFormImageLinks(form, commands);
  SetImageCommandLinks(links);
  // The destroyed signal comes from the QObject base destructor, when the TDocumentCommands part
  // is already gone, so the handler touches only `links`. The shared pointer is cleared before the
  // delete so that it never points to a freed object.
  QObject::connect(&commands, &QObject::destroyed, [links] {
    SetImageCommandLinks(nullptr);
    delete links;
  });
  form.SetCommand("SetCursorHotSpot1", [&commands] {
    TChildForm* child = commands.ActiveChild();
    if (child == nullptr) return;
    // The dialog edits child->doc, so the current image is stored there before it opens.
    child->StoreCurrentImage();
    if (EditHotSpot(child->doc, HotSpotCaller::ImageMenu, child,
                    [](THotSpotForm& dialog) { return RunDocumentDialog(dialog); }))
      child->RepaintView();
  });
  form.SetCommand("SetGrid1", [&form] {
    QAction* snap = form.MenuItem("SnaptoGrid1");
    // The dialog works on this copy, so a cancel returns with the form's grid untouched. Without
    // the menu item, snap starts as false and the chosen value is not kept.
    DrawingGrid grid{form.GridX, form.GridY, snap != nullptr && snap->isChecked()};
    if (!EditDrawingGrid(grid, &form, [](TSetGridForm& dialog) { return RunDocumentDialog(dialog); })) return;
    form.GridX = grid.X;
    form.GridY = grid.Y;
    if (snap != nullptr) snap->setChecked(grid.Snap);
  });
}
