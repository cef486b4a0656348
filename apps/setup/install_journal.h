#pragma once
// The journal of one install ({app}/.tess-setup-journal): every step that changes the disk is
// written down before it is taken. A run that gets to its end removes it; a run that does not
// (killed outright, the machine gone) leaves it, and the next install into the folder or the
// uninstaller reads it and takes the run back, or finishes it when it had got past its commit.
// So a killed run leaves neither its files, which would pass for the user's, nor the backups
// of the files it replaced, which no one would remove. A text file, one step a line.

#include <string>
#include <vector>

#include "platform/errors.h"

inline constexpr char kInstallJournalName[] = ".tess-setup-journal";
// The copy of a file an install replaces, beside it until the install is whole.
inline constexpr char kSetupBackupPrefix[] = ".tess-setup-backup-";

struct TJournalStep {
  enum Kind { Dir, Temp, File, Backup } Kind;
  std::string Path;
  std::string BackupPath;  // Backup only
  // File: the placed file's "device:inode"; Backup: the replaced file's. What stands under a
  // name later is touched only when it is still that file.
  std::string Identity;
};

struct TJournalText {
  std::vector<TJournalStep> Steps;
  bool Committed = false;
};

std::string EncodeJournalStep(const TJournalStep& step);
// Reads a journal's text. A last line without its end is a step that was never taken (the
// line is written in full before the step) and is left out; anything else that does not read,
// or a path that is not plain and absolute or a backup that does not lie beside its file,
// raises EInOutError (ioInvalidFormat).
TJournalText DecodeJournal(const std::string& text);

// Takes back the steps (newest first): temporary files and created files go, backups go back
// over their files, created folders go when empty. Committed, only the temporary files and
// the backups go. The journal file (when named) goes before the folders, since it lies in one.
void TakeBackJournal(const TJournalText& journal, const std::string& journalFile);

// Takes back (or finishes) what an unfinished run into appDir left. Gives true when there was
// such a run; raises ESetupEntryError when a run into the folder is still going on.
bool RecoverUnfinishedInstall(const std::string& appDir);

// The journal of the running install. Creating it makes appDir (and the folders above it that
// are missing, each noted) and the journal file, held locked for the run; until Commit, the
// destructor takes the run back.
class TInstallJournal {
 public:
  explicit TInstallJournal(const std::string& appDir);
  ~TInstallJournal();
  TInstallJournal(const TInstallJournal&) = delete;
  TInstallJournal& operator=(const TInstallJournal&) = delete;

  // Noted before the step is taken.
  void WillCreateDir(const std::string& dir);
  // The finished temporary file that is to become the new file.
  void WillCreateFile(const std::string& file, const std::string& temp);
  // A temporary file is noted once made (its name is chosen as it is made); a leftover that a
  // kill left unnoted is taken by the sweep of unheld temporary files.
  void TempFile(const std::string& temp);
  void TempDone(const std::string& temp);
  // Keeps the file that is to be replaced under a backup name beside it (noted first).
  void BackUp(const std::string& file);
  // The run is whole: the backups and the journal go.
  void Commit();
  // The folders made for the journal itself: appDir and those above it that were missing.
  std::vector<std::string> MadeFolders() const;

 private:
  void Write(const TJournalStep& step);
  void WriteLine(const std::string& line);
  std::string path_;
  int fd_ = -1;
  TJournalText steps_;
};
