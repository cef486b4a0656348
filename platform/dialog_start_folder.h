#pragma once
// The folder a file dialog opens in. The settings give the program's own folder as the
// default of every remembered folder, and once installed that folder is read-only: a dialog
// opens in the folder the user last used (or the document's own), else in the user's
// documents folder.

#include <string>
#include <vector>

// The first of `candidates` that is an existing folder other than `programFolder`, else
// `fallback`. Empty candidates are passed over.
std::string ChooseStartFolder(const std::vector<std::string>& candidates, const std::string& programFolder,
                              const std::string& fallback);
// The same for the running program, with the user's documents folder to fall back on.
std::string DialogStartFolder(const std::vector<std::string>& candidates);
// A path's folder, "" when the path names none (an untitled document's caption).
std::string FolderOfPath(const std::string& path);
