// The setup program: started by the loader with the installer's path as its first word. It
// reads the installer, then runs the wizard, or with --silent (or where there is no display)
// installs with the defaults and the switches given.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "apps/setup/readme_opener.h"
#include "apps/setup/setup_session.h"
#include "apps/setup/setup_wizard.h"

namespace {

std::string OwnFile() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// A screen the user sees: an X or Wayland display, or a Qt platform that shows windows (the
// offscreen and minimal ones show nothing, and a wizard there would wait for ever).
bool HaveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) {
    std::string name = platform;
    return name.rfind("offscreen", 0) != 0 && name.rfind("minimal", 0) != 0;
  }
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 1 || !argv[0]) return 1;
  std::string installer = argv[0];
  std::error_code ec;
  installer = std::filesystem::absolute(installer, ec).lexically_normal().string();
  TSetupSwitches switches;
  std::string bad = ParseSetupSwitches(argc, argv, 1, switches);
  if (!bad.empty()) {
    std::cerr << bad << "\nUse: setup [--silent] [--dir DIR] [--group=NAME] [--noicons]\n";
    return 2;
  }
  TInstallerImage image;
  try {
    image = ReadInstallerImage(installer);
  } catch (const std::exception& e) {
    // Run as itself (no loader started it): the installer's parts lie beside this program.
    std::string self = OwnFile();
    bool separate = !self.empty() && self.rfind("/memfd:", 0) != 0;
    try {
      if (!separate) throw;
      image = ReadSeparateInstaller(self);
      installer = self;
    } catch (const std::exception& second) {
      // A part missing beside this program means it is no separate installer either: the
      // first failure is the one to report.
      auto* missing = dynamic_cast<const EInOutError*>(&second);
      bool first = !separate || (missing && missing->ErrorCode == ioFileNotFound);
      std::cerr << "Cannot read the installer " << installer << ": " << (first ? e.what() : second.what()) << "\n";
      return 1;
    }
  }
  TPrivateTempFolder temp;
  if (temp.Path().empty()) {
    std::cerr << SetupText(image.Message(msgErrorCreatingTemp)) << "\n";
    return 1;
  }
  TSetupFolders folders = RunFolders(installer, temp.Path());
  if (switches.Silent || !HaveDisplay()) return RunSilentSetup(image, switches, folders);

  QApplication app(argc, argv);
  std::unique_ptr<QWidget> background;
  if (image.Data.Header.Options & 0x400) {
    background.reset(MakeSetupBackground(image));
    if (image.Data.Header.Options & 0x2000) {  // WindowStartMaximized
      background->showMaximized();
    } else {
      background->resize(800, 600);
      background->show();
    }
  }
  TSetupWizard wizard(image, folders, switches);
  wizard.exec();
  // The file to read is being opened: a failure to show it is still to be told. The closed
  // wizard must not end the program before (ending it would end the opener, and the viewer).
  if (TReadmeOpener* opener = wizard.ReadmeOpener()) {
    app.setQuitOnLastWindowClosed(false);
    opener->WaitForEnd();
  }
  if (wizard.ExitCode() != 0)
    std::cerr << SetupText(image.Message(msgSetupAborted)) << "\n" << wizard.FailureText() << "\n";
  return wizard.ExitCode();
}
