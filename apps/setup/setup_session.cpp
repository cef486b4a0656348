#include "apps/setup/setup_session.h"

#include <stdlib.h>

#include <filesystem>
#include <iostream>

#include "apps/setup/setup_install.h"

namespace fs = std::filesystem;

std::string ParseSetupSwitches(int argc, char** argv, int first, TSetupSwitches& s) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--silent") {
      s.Silent = true;
    } else if (a == "--noicons") {
      s.NoIcons = true;
    } else if (a == "--dir") {
      if (i + 1 >= argc) return "--dir needs a folder";
      s.Dir = argv[++i];
      s.HasDir = true;
    } else if (a.rfind("--dir=", 0) == 0) {
      s.Dir = a.substr(6);
      s.HasDir = true;
    } else if (a.rfind("--group=", 0) == 0) {
      s.Group = a.substr(8);
      s.HasGroup = true;
    } else {
      return "Unknown switch: " + a;
    }
  }
  if (s.HasDir) {
    std::error_code ec;
    fs::path p = fs::absolute(s.Dir, ec);
    if (!ec) s.Dir = p.lexically_normal().string();
    if (s.Dir.size() > 1 && s.Dir.back() == '/') s.Dir.pop_back();
  }
  return {};
}

TPrivateTempFolder::TPrivateTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/tess-setup-tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data())) path_ = name.data();
}

TPrivateTempFolder::~TPrivateTempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

TSetupFolders RunFolders(const std::string& installerPath, const std::string& tempFolder) {
  TSetupFolders f = UserSetupFolders();
  f.Temp = tempFolder;
  f.SourceExe = installerPath;
  f.Source = fs::path(installerPath).parent_path().string();
  return f;
}

namespace {

class SilentUi : public TInstallUi {
 public:
  bool AskOverwrite(const std::string&) override { return false; }
  void Note(const std::string& line) override { std::cerr << line << "\n"; }
};

}  // namespace

int RunSilentSetup(const TInstallerImage& image, const TSetupSwitches& switches, const TSetupFolders& folders) {
  const TInstallHeader& h = image.Data.Header;
  try {
    if (h.Options & 0x10000) {
      std::cerr << "This installation is protected by a password; it cannot run silently\n";
      return 2;
    }
    TInstallOptions options;
    options.Silent = true;
    options.AppDir = switches.HasDir ? switches.Dir : DefaultAppDir(image, folders);
    options.GroupName = switches.HasGroup ? switches.Group : ExpandSetupConstants(h.DefaultGroupName, folders);
    options.NoIcons = switches.NoIcons;
    SilentUi ui;
    RunInstall(image, folders, options, ui);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << SetupText(image.Message(msgSetupAborted)) << "\n" << e.what() << "\n";
    return 1;
  }
}
