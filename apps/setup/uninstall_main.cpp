// The uninstaller (unins000.exe in the installed folder): reads the log and the messages
// beside it, asks once (unless --silent or there is no display) and removes what the
// installs made.
#include <limits.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "apps/setup/install_journal.h"
#include "apps/setup/installer_image.h"
#include "apps/setup/setup_install.h"
#include "apps/setup/uninstall.h"
#include "platform/binary_file.h"

namespace {

std::string OwnFolder() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::filesystem::path(std::string(buffer, static_cast<size_t>(n))).parent_path().string();
}

// As the setup program: a screen the user sees, else no question is asked.
bool HaveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) {
    std::string name = platform;
    return name.rfind("offscreen", 0) != 0 && name.rfind("minimal", 0) != 0;
  }
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* s = std::getenv(v);
    if (s && *s) return true;
  }
  return false;
}

// The messages the install left; English stand-ins where they do not read.
std::vector<std::string> ReadMessages(const std::string& folder) {
  try {
    std::vector<uint8_t> bytes = ReadFileBytes(folder + "/" + kUninstallMsgName);
    if (bytes.size() <= (4u << 20)) {
      size_t pos = 0;
      std::vector<std::string> m = ReadMessagesBlock(bytes.data(), bytes.size(), pos);
      if (m.size() == kSetupMessageCount) return m;
    }
  } catch (const std::exception&) {
  }
  std::vector<std::string> m(kSetupMessageCount);
  m[msgConfirmUninstall] = "Remove %1 and all of its parts from this computer?";
  m[msgUninstalledAll] = "%1 was removed from this computer.";
  m[msgUninstalledMost] = "%1 is removed.%n%nSome parts could not be removed; you can remove them yourself.";
  m[msgUninstallAppTitle] = "Remove";
  m[msgUninstallDataCorrupted] = "The uninstall log is damaged. The program cannot be removed.";
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--silent") {
      silent = true;
    } else {
      std::cerr << "Unknown switch: " << a << "\nUse: unins000.exe [--silent]\n";
      return 2;
    }
  }
  std::string folder = OwnFolder();
  std::vector<std::string> messages = ReadMessages(folder);
  // An install into the folder that never got to its end is taken back first (a re-install's
  // backups go back in place, so the previous install is whole again), or finished when it had
  // got past its commit.
  bool recovered = false;
  try {
    recovered = RecoverUnfinishedInstall(folder);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  TUninstallLog log;
  try {
    if (recovered && ::access((folder + "/" + kUninstallLogName).c_str(), F_OK) != 0) {
      // A first install that was stopped before it wrote its log: taking it back removed all
      // it had placed, this program included.
      const std::string text = "The unfinished installation in " + folder + " was removed.";
      if (!silent && HaveDisplay()) {
        QApplication app(argc, argv);
        QMessageBox::information(nullptr, QString::fromStdString(SetupText(messages[msgUninstallAppTitle])),
                                 QString::fromStdString(text));
      } else {
        std::cerr << text << "\n";
      }
      return 0;
    }
    log = ReadUninstallLog(folder);
  } catch (const std::exception& e) {
    std::cerr << SetupText(messages[msgUninstallDataCorrupted]) << "\n" << e.what() << "\n";
    return 1;
  }
  std::unique_ptr<QApplication> app;
  if (!silent && HaveDisplay()) {
    app = std::make_unique<QApplication>(argc, argv);
    QString title = QString::fromStdString(SetupText(messages[msgUninstallAppTitle]));
    if (QMessageBox::question(nullptr, title,
                              QString::fromStdString(SetupText(messages[msgConfirmUninstall], log.AppName))) !=
        QMessageBox::Yes)
      return 1;
  }
  TUninstallResult result = RunUninstall(log, true);
  const std::string text = UninstallReportText(
      SetupText(messages[result.All ? msgUninstalledAll : msgUninstalledMost], log.AppName), result);
  if (app) {
    QMessageBox::information(nullptr, QString::fromStdString(SetupText(messages[msgUninstallAppTitle])),
                             QString::fromStdString(text));
  } else if (!result.All) {
    std::cerr << text << "\n";
  }
  return 0;
}
