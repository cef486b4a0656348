#pragma once
// Removing an installed application: what its log says the installs made, nothing else. A
// folder goes only when an install created it and nothing is left in it, so the user's own
// files (and the folder they lie in) stay.

#include <string>
#include <vector>

#include "apps/setup/uninstall_log.h"

struct TUninstallResult {
  std::vector<std::string> Left;  // folders kept because something else lies in them
  bool All = true;                // every logged file and folder went
};

// Reads unins000.dat in the folder; raises EUninstallLogError or EInOutError.
TUninstallLog ReadUninstallLog(const std::string& appDir);
TUninstallResult RunUninstall(const TUninstallLog& log, bool runPrograms);
