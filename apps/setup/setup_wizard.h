#pragma once
// The installer's wizard: welcome, licence, information before, password, folder, group,
// ready, progress, information after and finished, in the messages block's words, over an
// optional background window in the installer's colour.

#include <QWizard>
#include <memory>

#include "apps/setup/setup_install.h"
#include "apps/setup/setup_session.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class TReadmeOpener;

class TSetupWizard : public QWizard {
  Q_OBJECT
 public:
  enum PageId { pgWelcome, pgLicense, pgInfoBefore, pgPassword, pgDir, pgGroup, pgReady, pgInfoAfter, pgFinished };

  TSetupWizard(const TInstallerImage& image, const TSetupFolders& folders, const TSetupSwitches& switches,
               QWidget* parent = nullptr);
  ~TSetupWizard() override;

  // 0 after a finished install, 1 when the user stopped or the install failed.
  int ExitCode() const { return exitCode_; }
  const std::string& FailureText() const { return failure_; }

  // Pieces open to tests and the screenshots.
  QLineEdit* DirEdit = nullptr;
  QLineEdit* GroupEdit = nullptr;
  QLineEdit* PasswordEdit = nullptr;
  QCheckBox* NoIconsCheck = nullptr;
  QCheckBox* ReadmeCheck = nullptr;
  QLabel* ReadmeNote = nullptr;  // says that the file to read cannot be shown
  QProgressBar* ProgressBar = nullptr;
  QLabel* StatusLabel = nullptr;
  bool validateCurrentPage() override;
  void done(int result) override;
  // The opener of the file to read that the finished page started (null when none); the
  // program waits for it after the wizard closed, to tell a failure.
  TReadmeOpener* ReadmeOpener() const { return readmeOpener_.get(); }

 private:
  QString Msg(int id, const std::string& argument = {}) const;
  bool RunTheInstall();

  const TInstallerImage& image_;
  TSetupFolders folders_;
  TSetupSwitches switches_;
  TInstallResult result_;
  int exitCode_ = 1;
  bool installed_ = false;
  std::string failure_;
  std::unique_ptr<TReadmeOpener> readmeOpener_;
};

// How the installed file marked as one to read can be shown: a program (an ELF file or a
// script, as the install makes runnable) by starting it, so it shows its own window; a text,
// page, picture or document by the desktop's viewer; anything else (a Windows program, plain
// data) not at all.
enum class ReadmeShow { Run, View, None };
ReadmeShow HowToShowReadme(const std::string& file);

// The window behind the wizard in the installer's background colour, with its title.
QWidget* MakeSetupBackground(const TInstallerImage& image);
// A colour of the installer (0x00BBGGRR; a system colour gives the default).
QColor SetupColor(uint32_t color, QColor fallback);
