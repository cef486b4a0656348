#pragma once
// What the setup program and its wizard share: the switches, the folders of one run and the
// silent run.

#include <memory>
#include <string>

#include "apps/setup/installer_image.h"
#include "apps/setup/setup_constants.h"

struct TSetupSwitches {
  bool Silent = false;
  bool NoIcons = false;
  bool HasDir = false;
  bool HasGroup = false;
  std::string Dir, Group;
};

// Reads --silent, --dir DIR, --dir=DIR, --group=NAME, --noicons; gives the error text for
// anything else, empty when all were understood.
std::string ParseSetupSwitches(int argc, char** argv, int first, TSetupSwitches& switches);

// A folder only this run uses ("tess-setup-tmp-" and six characters in TMPDIR), removed with
// it. The run holds it locked (flock) while it lives, so that the folders of runs killed
// outright, which no one holds, are told apart and removed when the next one is made.
class TPrivateTempFolder {
 public:
  TPrivateTempFolder();
  ~TPrivateTempFolder();
  TPrivateTempFolder(const TPrivateTempFolder&) = delete;
  TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int lock_ = -1;
};

// The folders of a run of the installer at installerPath.
TSetupFolders RunFolders(const std::string& installerPath, const std::string& tempFolder);

// The install with the defaults and the switches, no questions asked; gives the exit code
// and writes the reason of a failure to standard error.
int RunSilentSetup(const TInstallerImage& image, const TSetupSwitches& switches, const TSetupFolders& folders);
