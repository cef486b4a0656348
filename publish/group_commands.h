#pragma once
// Tools > "Convert a Group of Icons" and File > New > "Create Icon using Assistant" (with its
// New-button twin and the start-up showing of the assistant).

#include <string>

class TMainForm;
class TCreateIconForm;

// Where converted files go first: the picture-save folder, else (unset, or the program's own
// folder, which is read-only once installed) the documents folder.
std::string ConversionFolderOf(const TMainForm& form);
void InstallGroupCommands(TMainForm& form);
