/*
 * Starts the add-on program and, when that fails, offers to download its installer. RunShellAddon
 * looks for the program with FindAddonProgram, asks the user, fetches a list that leads to the
 * installer's address, then saves the installer without starting it. The settings it needs are
 * gathered beforehand by AddonSetupFromSettings, and network and program starts go through
 * TNetServices. A separate function asks the desktop to refresh its icon cache.
 */
#include "commands/shell_addon.h"

#include <filesystem>
#include <vector>

#include "commands/addon_list.h"
#include "commands/net_services.h"
#include "common/message_boxes.h"
#include "platform/binary_file.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "shell/http_form.h"

namespace {

constexpr const char* kAddonFile = "GlintIcon.Exe";
constexpr const char* kInstallerFile = "GlintIcons_Addon.exe";
constexpr const char* kAddonQuestion =
    "Unable to run GlintIcon!\r\rThe program file GlintIcon.EXE may be missing or corrupted.\r\rDo you wish to "
    "download a copy of GlintIcons\rfrom our web site at ";

// Folds only A to Z, so the result does not depend on the locale; other bytes must match exactly.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The add-on's file in folder under whatever case it was given; empty when it is not there.
std::string AddonIn(const std::string& folder) {
  if (folder.empty()) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  // The exact spelling is tried first, which spares reading the folder in the usual case. The scan
  // below is for file systems that tell "glinticon.exe" from "GlintIcon.Exe".
  fs::path exact = fs::path(folder) / kAddonFile;
  if (fs::is_regular_file(exact, ec)) return exact.string();
  // The error code forms are used, so a missing or unreadable folder ends the loop instead of
  // throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameNameIgnoringCase(it->path().filename().string(), kAddonFile) && it->is_regular_file(ec))
      return it->path().string();
  }
  return {};
}

}  // namespace

TAddonSetup AddonSetupFromSettings(Registry& store, const std::string& imageProgram, const std::string& programFolder,
                                   const std::string& downloadFolder) {
  TAddonSetup setup;
  setup.ImageProgram = imageProgram;
  setup.ProgramFolder = programFolder;
  setup.DownloadFolder = downloadFolder;
  setup.Password = DefaultFtpPassword(store);
  // Each address has a built-in default, used when the settings hold no value of that name.
  RegIniFile ini(kSettingsKey, store);
  setup.MakerSite = ini.ReadString("", kMakerSiteSetting, kDefaultMakerSite);
  setup.UpgradeList = ini.ReadString("", kUpgradeListSetting, kDefaultUpgradeList);
  setup.InstallerAddress = ini.ReadString("", kAddonInstallerSetting, kDefaultAddonInstaller);
  return setup;
}

std::string FindAddonProgram(const std::string& imageProgram, const std::string& programFolder) {
  std::string editorFolder;
  if (!imageProgram.empty()) editorFolder = std::filesystem::path(imageProgram).parent_path().string();
  // The image program's folder goes before the program folder, so a copy there wins. An empty
  // folder name is passed over by AddonIn.
  for (const std::string& folder : {editorFolder, programFolder})
    if (std::string found = AddonIn(folder); !found.empty()) return found;
  // A path comes back even when nothing was found: the start then fails, which leads RunShellAddon
  // to its question.
  return JoinFsPath(programFolder, kAddonFile);
}

void RunShellAddon(TNetServices& net, const TAddonSetup& setup, bool cursors) {
  const std::string program = FindAddonProgram(setup.ImageProgram, setup.ProgramFolder);
  // The cursors flag changes only the arguments; the program is the same.
  const std::vector<std::string> arguments = cursors ? std::vector<std::string>{"/P", "5"} : std::vector<std::string>{};
  if (net.Start(program, arguments)) return;
  if (!AskYesNo("Error in running", kAddonQuestion + setup.MakerSite)) return;

  // The list is read where it arrives, in memory: nothing is written beside the program.
  std::vector<uint8_t> list;
  std::string error;
  if (!net.Fetch(setup.UpgradeList, "", "", list, error, kMaxDownloadMs)) return;
  const std::string address = AddonDownloadAddress(list.data(), list.size(), setup.InstallerAddress);

  std::vector<uint8_t> installer;
  // Unlike the list, the installer is fetched with the anonymous user name and the password from
  // the settings.
  if (!net.Fetch(address, kAnonymousUser, setup.Password, installer, error, kMaxDownloadMs)) {
    AlertMessage("Downloading GlintIcons failed", "The process has been terminated.");
    return;
  }
  // A program from an address a downloaded list gave, and a Windows one at that: the user
  // decides what to do with it.
  const std::string folder = setup.DownloadFolder.empty() ? HomeFolder() : setup.DownloadFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string target = JoinFsPath(folder, kInstallerFile);
  WriteFileAtomically(target, installer);
  AlertMessage("GlintIcons downloaded",
               "The GlintIcons installer was saved as\r" + target +
                   "\r\rIt has not been started: it is a Windows program. Check it before you run it.");
}

// A convenience the program can do without: the result is ignored and an exception is swallowed,
// so a desktop without this tool does not disturb the caller.
void RebuildWindowsIconCache(TNetServices& net) {
  try {
    net.Start("xdg-icon-resource", {"forceupdate"});
  } catch (...) {
  }
}
