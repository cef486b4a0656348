#pragma once
// Tools > "Change Windows Shell Icons" and "Change Windows Cursors" start the shell add-on
// program; when it cannot be started they offer to fetch its installer. Edit > "Rebuild
// Windows Icon Cache" asks the desktop to reload its icons.
//
// The installer's address comes from a list downloaded from the maker's site, so it is never
// run: it is saved into the user's download folder and the user is told where.

#include <string>

class Registry;
class TNetServices;

// The maker's endpoints: settings of the program's section, so that another server (a test's,
// a mirror) can stand in.
inline constexpr const char* kMakerSiteSetting = "MakerSite";
inline constexpr const char* kUpgradeListSetting = "UpgradeListUrl";
inline constexpr const char* kAddonInstallerSetting = "AddonInstallerUrl";
inline constexpr const char* kDefaultMakerSite = "http://www.marrowfine.com";
inline constexpr const char* kDefaultUpgradeList = "http://www.marrowfine.com/upgrades.txt";
inline constexpr const char* kDefaultAddonInstaller = "http://www.marrowfine.com/GlintIcons_Addon.exe";

struct TAddonSetup {
  std::string ImageProgram;    // the sibling image editor: its folder is searched first
  std::string ProgramFolder;   // then the program's own
  std::string DownloadFolder;  // where a fetched installer is saved
  std::string Password;        // of the anonymous log-in: the FtpPassword setting
  std::string MakerSite = kDefaultMakerSite;
  std::string UpgradeList = kDefaultUpgradeList;
  std::string InstallerAddress = kDefaultAddonInstaller;
};

// The password and endpoints as the settings give them; the folders as passed.
TAddonSetup AddonSetupFromSettings(Registry& store, const std::string& imageProgram, const std::string& programFolder,
                                   const std::string& downloadFolder);

// "GlintIcon.Exe" in the folder of imageProgram, else in the program folder; the file's name
// is matched without regard to case. When neither holds it, the program folder's name (whose
// start then fails).
std::string FindAddonProgram(const std::string& imageProgram, const std::string& programFolder);

// Starts the add-on (with "/P 5" for the cursors); when that fails, asks whether to download
// it and, on Yes, fetches the list and the installer it names and saves the installer.
void RunShellAddon(TNetServices& net, const TAddonSetup& setup, bool cursors);

// Starts the desktop's icon cache update; whatever goes wrong is ignored, as nothing depends
// on it.
void RebuildWindowsIconCache(TNetServices& net);
