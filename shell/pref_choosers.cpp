// The preferences' questions through the program's own windows.
#include <QImage>
#include <filesystem>

#include "browse/dir_selector_dialog.h"
#include "browse/skin_font_dialog.h"
#include "browse/skin_open_dialog.h"
#include "browse/skin_picture_dialog.h"
#include "common/epanel.h"
#include "common/jpg_form.h"
#include "common/main_window_services.h"
#include "common/shared_helpers.h"
#include "shell/main_form.h"
#include "shell/pref_form.h"

namespace {

// A numbered temporary copy of the tool panels' background for a skinned dialog, which
// deletes it after loading; empty when there is no background.
std::string BackgroundCopy(TMainForm& main) {
  if (!main.EBackImage1 || main.EBackImage1->Picture().isNull()) return {};
  std::string name;
  if (!NumberedFileName(main.TempDir, "bmp", name)) return {};
  if (!main.EBackImage1->Picture().save(QString::fromStdString(name), "BMP")) return {};
  return name;
}

// The dialog leaves the copy behind when it is not in the folder it takes its copies from.
void RemoveCopy(const std::string& name) {
  std::error_code ec;
  if (!name.empty()) std::filesystem::remove(name, ec);
}

}  // namespace

TPrefChoosers DefaultPrefChoosers(TMainForm& main) {
  TPrefChoosers c;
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
    dialog->ViewStyle = main.winfileview;
    const std::string bkg = BackgroundCopy(main);
    dialog->SetBkg(bkg);
    const bool ok = dialog->Execute();
    RemoveCopy(bkg);
    main.winfileview = dialog->ViewStyle;
    if (!ok || dialog->FileName.empty()) return std::nullopt;
    return dialog->FileName;
  };
  c.ChooseFolder = [](const std::string& caption, const std::string& start) -> std::optional<std::string> {
    std::string folder = start;
    if (!SelectDirectory(caption, folder, false, false)) return std::nullopt;
    return folder;
  };
  c.ChooseFont = [&main](std::string& name, int& size) {
    TspSkinFontDialog dialog;
    dialog.ShowSizeEdit = true;
    dialog.ShowHeightEdit = false;
    dialog.Font.Name = name;
    dialog.Font.Size = size;
    const std::string bkg = BackgroundCopy(main);
    dialog.SetBkg(bkg);
    const bool ok = dialog.Execute();
    RemoveCopy(bkg);
    if (!ok) return false;
    name = dialog.Font.Name;
    size = dialog.Font.Size;
    return true;
  };
  c.ShowPreview = [](Tjpgform& preview) { preview.exec(); };
  return c;
}
