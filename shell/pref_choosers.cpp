// The preferences' questions through the program's own windows.
#include <QImage>
#include <filesystem>

#include "browse/dir_selector_dialog.h"
#include "browse/skin_font_dialog.h"
#include "browse/skin_open_dialog.h"
#include "browse/skin_picture_dialog.h"
#include "common/dialog_background.h"
#include "common/epanel.h"
#include "common/jpg_form.h"
#include "common/main_window_services.h"
#include "common/shared_helpers.h"
#include "shell/main_form.h"
#include "shell/pref_form.h"

namespace {

// The dialog deletes the copy once it has loaded it; this covers a dialog that never did.
void RemoveCopy(const std::string& name) {
  // The error code form does not throw, so a copy the dialog has already deleted is passed over
  // quietly.
  std::error_code ec;
  if (!name.empty()) std::filesystem::remove(name, ec);
}

}  // namespace

TPrefChoosers DefaultPrefChoosers(TMainForm& main) {
  TPrefChoosers c;
  // The main window's services are asked first, with selectorFilter; an answer from them is final,
  // and an empty name means cancelled. Without services or without an answer the dialog below runs
  // with skinFilter, and only there does picture matter. The function keeps a reference to main,
  // which must outlive it.
  c.ChooseFile = [&main](const std::string& title, const std::string& selectorFilter, const std::string& skinFilter,
                         const std::string& start, bool picture) -> std::optional<std::string> {
    if (MainWindowServices* services = MainWindow())
      if (std::optional<std::string> chosen = services->ChooseOpenFile(title, selectorFilter, start)) {
        if (chosen->empty()) return std::nullopt;
        return chosen;
      }
    std::unique_ptr<TspSkinOpenDialog> dialog;
    if (picture)
      dialog = std::make_unique<TspSkinOpenPictureDialog>();
    else
      dialog = std::make_unique<TspSkinOpenDialog>();
    dialog->Title = QString::fromStdString(title);
    dialog->Filter = QString::fromStdString(skinFilter);
    dialog->InitialDir = start;
    const bool ok = ExecuteWithMainWindowLook(*dialog, main.winfileview);
    if (!ok || dialog->FileName.empty()) return std::nullopt;
    return dialog->FileName;
  };
  c.ChooseFolder = [](const std::string& caption, const std::string& start) -> std::optional<std::string> {
    std::string folder = start;
    if (!SelectDirectory(caption, folder, false, false)) return std::nullopt;
    return folder;
  };
  // name and size seed the dialog and are written back only after OK. The background copy is
  // removed before the result is tested, so that cancelling removes it too.
  c.ChooseFont = [&main](std::string& name, int& size) {
    TspSkinFontDialog dialog;
    dialog.ShowSizeEdit = true;
    dialog.ShowHeightEdit = false;
    dialog.Font.Name = name;
    dialog.Font.Size = size;
    const std::string bkg = BackgroundPictureCopy();
    dialog.SetBkg(bkg);
    const bool ok = dialog.Execute();
    RemoveCopy(bkg);
    if (!ok) return false;
    name = dialog.Font.Name;
    size = dialog.Font.Size;
    return true;
  };
  c.ShowPreview = [](Tjpgform& preview) { preview.exec(); };
  // These are copies: choosers put into the shared set after this call do not reach the set
  // returned here.
  c.ChooseColor = InstalledPaletteChoosers().ChooseColor;
  c.EditDefaultPalette = InstalledPaletteChoosers().EditDefaultPalette;
  return c;
}

// One set for the whole program, created on the first call. The reference lets its functions be
// filled in for later DefaultPrefChoosers calls.
TPrefChoosers& InstalledPaletteChoosers() {
  static TPrefChoosers choosers;
  return choosers;
}
