#pragma once
// The "which file?" questions of the windows that sit below the command layer (the clip-art
// library, the resource list, the e-mail window). As everywhere in the program, the main
// window's "Enhanced Style" (UseMFStyle) chooses the program's own Open selector; otherwise
// the skinned dialog asks, with a fresh copy of the main window's background picture behind
// it and the main window's file-list view passed in and taken back.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

struct WindowFileQuestion {
  QWidget* Parent = nullptr;
  std::string Title;
  // The selector's types: "Description|*.A *.B;Description|*.C;".
  std::string SelectorFilter;
  // The skinned dialog's types: "Description|*.A;*.B|Description|*.C".
  std::string DialogFilter;
  std::string InitialDir;
  std::string FileName;  // proposed to the skinned dialog
  bool MultiSelect = false;
  // The skinned picture dialog (with its preview), else the plain skinned open dialog.
  bool PictureDialog = true;
  // The skinned dialog takes its size from the browser's stored window.
  bool BrowserWindowSize = false;
};

// The chosen paths, in the order the dialog gives them; empty when cancelled.
std::vector<std::string> AskWindowFiles(const WindowFileQuestion& question);

// Runs the windows modally; tests put a script in its place (empty: exec()).
void SetWindowFileRunner(std::function<int(QDialog&)> runner);
