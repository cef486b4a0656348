#pragma once
// One install: every destination of the installer resolved and checked first, then the
// files, folders, entries and the uninstaller written; a failure part-way takes back what
// the run wrote. Plain C++: the wizard and the silent run both drive it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/setup/installer_image.h"
#include "apps/setup/setup_constants.h"
#include "apps/setup/uninstall_log.h"

// Linux counts as NT 4.0 wherever the installer gives version pairs.
inline constexpr uint16_t kSetupNtVersion = 0x0400;
bool AppliesHere(TSetupVersionPair minVersion, TSetupVersionPair onlyBelow);

inline constexpr char kUninstallExeName[] = "unins000.exe";
inline constexpr char kUninstallLogName[] = "unins000.dat";
inline constexpr char kUninstallMsgName[] = "unins000.msg";

// The run was stopped by a signal (Ctrl+C, the session ending); what it wrote is taken back.
class EInstallStopped : public Exception {
 public:
  using Exception::Exception;
};

struct TInstallOptions {
  std::string AppDir;  // absolute
  std::string GroupName;
  bool NoIcons = false;
  bool Silent = false;
  bool RunPrograms = true;  // the [Run] entries after the files
};

// What the run asks and tells; the wizard shows it, the silent run answers by itself.
class TInstallUi {
 public:
  virtual ~TInstallUi() = default;
  // The FileExists question for a file no earlier install of this application wrote.
  virtual bool AskOverwrite(const std::string& path) = 0;
  virtual void Status(const std::string&) {}
  virtual void Progress(uint64_t /*done*/, uint64_t /*total*/) {}
  // A line of the run's report (skipped entries, kept files).
  virtual void Note(const std::string&) {}
};

struct TInstallResult {
  std::vector<std::string> Kept;  // existing files left as they were
  std::string Readme;             // the first file marked as one to read, empty when none
  std::vector<std::string> Written;
  size_t FilesPlaced = 0;  // files put in place, each write counted (a file written twice counts twice)
};

// The default folder and group with their constants expanded; raises ESetupEntryError.
std::string DefaultAppDir(const TInstallerImage& image, const TSetupFolders& folders);
// Checks a chosen folder: absolute, no ".." part, not "/" unless the installer allows it.
// Gives the error text, empty when the folder may be used.
std::string CheckAppDir(const TInstallerImage& image, const std::string& folder);
// The password check of the password page.
bool PasswordMatches(const TInstallerImage& image, const std::string& password);

// Runs the install. Each step is noted in the folder's journal before it is taken
// (install_journal.h), and what an earlier run killed part-way left there is taken back (or
// finished) first. Raises ESetupEntryError (a destination refused; nothing was written),
// ESetupLayoutError (damaged data; what was written is taken back), EInstallStopped (SIGINT,
// SIGTERM or SIGHUP came while it wrote; what was written is taken back) or EInOutError.
TInstallResult RunInstall(const TInstallerImage& image, TSetupFolders folders, const TInstallOptions& options,
                          TInstallUi& ui);

// Removes the temporary files (".tess-setup-" and six characters) that runs killed outright
// left in these folders, each folder read once without its subfolders: those no process holds
// (a run holds its own locked until they are in place). Backups of replaced files are kept.
void RemoveSetupLeftovers(const std::vector<std::string>& folders);

// Whether a file's first bytes (size of them, up to 4 looked at) are those of a program: an
// ELF file or a "#!" script. Programs are installed runnable and a readme that is one is run.
bool LooksLikeProgram(const uint8_t* head, size_t size);

// Starts a program with its argument vector (never through a shell); waits for it when
// asked and gives its exit status (0 when not waited for). shellExec opens the file with the
// desktop's opener instead.
int RunSetupProgram(const std::vector<std::string>& arguments, const std::string& workingDir, bool wait,
                    bool shellExec);
