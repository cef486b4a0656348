// The Open and the Save selector: their row of differences and what each hands back.

#include <QLineEdit>

#include "browse/selector_dialog.h"
#include "browse/selector_names.h"
#include "browse/tree_file_list.h"
#include "common/shared_helpers.h"

// clang-format off
//                                     kind                      caption          help  favs   loc    name   type   srch   set1st actual strip
const SelectorTwin kOpenSelectorTwin{BrowserDialogKind::Open, "Open Selector", 190, false, true,  false, false, true,  false, true,  false};
const SelectorTwin kSaveSelectorTwin{BrowserDialogKind::Save, "Save Selector", 225, true,  false, true,  true,  false, true,  false, true};
// clang-format on

TOpenSelectorDialog::TOpenSelectorDialog(QWidget* parent) : TSelectorDialog(kOpenSelectorTwin, parent) {}

void TOpenSelectorDialog::BuildResults() {
  FileList.clear();
  Files.clear();
  tspskintreefilelist* list = TreeFileList1;
  if (MultiSelect) {
    for (int i = 0; i < list->ItemCount(); ++i) {
      if (!list->item(i)->isSelected()) continue;
      char kind = list->TreeView ? list->GetTreeKind(i) : list->GetItemKind(i);
      if (kind != 'H') continue;
      Files.push_back(list->GetItemPath(i));
      FileList += Files.back() + "|";
    }
    return;
  }
  // A bare name means a file of the listed folder; the process's folder is not that one.
  FileList = NameBoxPath();
  if (!FileList.empty()) Files.push_back(FileList);
}

std::vector<std::string> TOpenSelectorDialog::FilesOrTypedName() const {
  std::vector<std::string> chosen = Files;
  // A typed name, with folders ("./a.ico", "../a.ico") or without, is one of the listed
  // folder's, as in the single-file road.
  if (chosen.empty() && !FName->text().isEmpty()) chosen.push_back(NameBoxPath());
  return chosen;
}

void TSaveSelectorDialog::BuildResults() {
  std::string name = FName->text().toStdString();
  if (name.empty()) {
    FileName.clear();
  } else if (name[0] == '/') {
    FileName = name;
  } else {
    // A bare name or a typed relative path starts at the location; an empty location (no
    // start folder given) means the folder the list shows.
    std::string folder = LocationBox->text().toStdString();
    FileName = JoinPath(folder.empty() ? TreeFileList1->Directory() : folder, name);
  }
  SaveOptions = ReadSaveOptions ? ReadSaveOptions() : 0;
}

void TSaveSelectorDialog::ExtensionChosen(const std::string& extension) {
  if (OnFormatExtension) OnFormatExtension(extension);
}
