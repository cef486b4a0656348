#pragma once
// Every "which file?" question of the program goes through here. With the main window's
// "Enhanced Style" file selector (UseMFStyle) the program's own Open and Save selectors ask;
// otherwise the skinned picture dialogs do. Callers give their file types as the program writes
// them everywhere: "Description|*.A;*.B|Description|*.C".

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "commands/image_save.h"

class QDialog;
class QWidget;

// How the skinned picture dialog takes its size: kept from the last dialog of this run, or
// from the browser's Window setting (File > Open also stores the size the user left).
enum class TChooserSize { KeptThisRun, BrowserWindow, BrowserWindowReadOnly };

struct FileChooserRequest {
  QWidget* Parent = nullptr;
  std::string Title{};
  std::string Filter{};  // "Description|masks separated by ;|..."
  // The selectors' own file types ("Description|masks separated by blanks|.ext;..."), where
  // a caller's default extensions differ from those made from Filter; empty: made from Filter.
  std::string SelectorFilter{};
  std::string InitialDir{};  // where the dialog starts
  std::string FileName{};    // a proposed name (save)
  bool MultiSelect = false;
  // Where a dialog that previews a file's images as tiles puts the images picked (open): the
  // indices, then -1s; left empty when none were picked or the dialog has no tiles.
  std::vector<int>* ImageIndices = nullptr;
  TChooserSize Size = TChooserSize::KeptThisRun;
};

// The full paths chosen; empty when cancelled.
std::vector<std::string> ChooseFilesToOpen(const FileChooserRequest& request);
// The name to save under (empty when cancelled); with the Save selector also its option word.
TSaveChoice ChooseFileToSave(const FileChooserRequest& request);

// The file types as the selectors take them: "Description|masks separated by blanks|.ext"
// entries joined with ";"; the default extension is that of the first mask naming one.
std::string SelectorFilterOf(const std::string& filter);
// The file types as Qt's dialogs take them; lower-case masks are added, Linux names being
// case sensitive.
QString QtFilterOf(const std::string& filter);

// Runs the chooser dialogs modally; a test puts a script in its place (empty: exec()).
void SetFileChooserRunner(std::function<int(QDialog&)> runner);
