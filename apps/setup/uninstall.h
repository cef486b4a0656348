#pragma once
// Removing an installed application: what its log says the installs made, nothing else. A
// folder goes only when an install created it and nothing is left in it, so the user's own
// files (and the folder they lie in) stay.

#include <string>
#include <vector>

#include "apps/setup/uninstall_log.h"

struct TUninstallResult {
  // What stays, as full names: files that could not be deleted (or where a folder now stands),
  // then folders kept because something else lies in them.
  std::vector<std::string> Left;
  bool All = true;  // every logged file and folder went (and every uninstall program ran)
};

// The closing message: done (the uninstaller's text for the outcome) followed by the names of
// what was left, so the user knows what to remove. Long lists end with how many more there are.
std::string UninstallReportText(const std::string& done, const TUninstallResult& result);

// Reads unins000.dat in the folder; raises EUninstallLogError or EInOutError.
TUninstallLog ReadUninstallLog(const std::string& appDir);
TUninstallResult RunUninstall(const TUninstallLog& log, bool runPrograms);
