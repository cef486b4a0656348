/*
 * Moves the Open and Save selectors' state between a BrowserSettings and the Browser section of
 * the settings store. Loading and saving wrap ReadAll and WriteAll, which go value by value, so an
 * exception midway leaves the earlier values done and is turned into a message and false.
 * Overloads without a RegIniFile open one on kSettingsKey and pass it on. Rectangles and column
 * widths are kept as comma-separated text by JoinFields and ReadFields. The window and name-case
 * helpers handle a single value for callers that do not need the rest.
 */
#include "browse/browser_settings.h"

#include <algorithm>
#include <exception>

#include "common/error_report.h"
#include "common/shared_helpers.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace {

constexpr const char* kSection = "Browser";
// Older versions kept the hidden-files switch here; its presence means the user chose one.
constexpr const char* kOldBrowserKey = "SoftWare\\marrowfine\\tessarine\\icon browser";

std::string ProgramFolderWithSeparator() {
  std::string folder = ProgramFolder();
  return folder.empty() || folder.back() != '/' ? folder + "/" : folder;
}

// GetField counts from 1, hence i + 1, and the value already in the array is its fallback. The
// array must therefore hold the defaults before the call: {0, 0, 640, 480} read over "10,20" gives
// {10, 20, 640, 480}.
template <size_t N>
void ReadFields(const std::string& text, std::array<int, N>& values) {
  for (size_t i = 0; i < N; ++i)
    values[i] = StrToIntSafe(GetField(text, static_cast<int>(i) + 1, std::to_string(values[i])));
}

// Produces the form ReadFields takes apart again: {150, 75, 70} becomes "150,75,70".
template <size_t N>
std::string JoinFields(const std::array<int, N>& values) {
  std::string text;
  for (size_t i = 0; i < N; ++i) text += (i ? "," : "") + std::to_string(values[i]);
  return text;
}

// Each selector keeps its own window: "Window" is the skinned Open dialog's, whose small
// default would otherwise squeeze the selector's controls, and the Save selector needs room
// for its format tabs that the Open selector does not.
const char* SelectorWindowValue(BrowserDialogKind kind) {
  return kind == BrowserDialogKind::Open ? "OpenSelectorWindow" : "SaveSelectorWindow";
}

void ReadAll(BrowserSettings& s, BrowserDialogKind kind, RegIniFile& ini) {
  ReadFields(ini.ReadString(kSection, SelectorWindowValue(kind), ""), s.Window);
  s.AllowDelete = ini.ReadBool(kSection, "AllowDelete", true);
  ReadFields(ini.ReadString(kSection, "DetailWidth", ""), s.DetailWidth);
  s.SelTreeView = ini.ReadBool(kSection, "SelTreeView", false);
  s.GenericIcon = ini.ReadBool(kSection, "GenericIcon", false);
  // A stored 7 gives TextCase 3 and TextCaseItem -1, a stored -2 gives 0 and -1: the list needs a
  // usable case, while the menu shows that no item matches.
  int textCase = ini.ReadInteger(kSection, "TextCase", 3);
  s.TextCase = std::clamp(textCase, 0, 3);
  // For the Save selector ActualSize keeps what the caller had in it. WriteAll skips it for that
  // kind too, so saving there cannot overwrite the Open selector's choice.
  if (kind == BrowserDialogKind::Open) s.ActualSize = ini.ReadBool(kSection, "ActualSize", false);
  s.TextCaseItem = textCase >= 0 && textCase <= 3 ? textCase : -1;
  s.DropDownCount = ini.ReadInteger(kSection, "DropDownCount", 8);
  int nameCase = ini.ReadInteger(kSection, "FileNameCase", 2);
  s.FileNameCaseItem = nameCase >= 0 && nameCase <= 2 ? nameCase : -1;
  for (size_t n = 0; n < s.DriveList.size(); ++n)
    s.DriveList[n] = ini.ReadString(kSection, "DriveList" + std::to_string(n), "");
  s.ShowFileDetails = ini.ReadBool(kSection, "ShowFileDetails", false);
  s.InvertFileList = ini.ReadBool(kSection, "InvertFileList", false);
  s.Preview = ini.ReadBool(kSection, "Preview", false);
  // Only this exact spelling turns the split; "horz" does not.
  s.SplitHorizontal = ini.ReadString(kSection, "SplitDir", "Vert") == "Horz";
  s.SplitPos = ini.ReadInteger(kSection, "SplitPos", 250);

  // Both lists are emptied first, or loading twice into the same settings would double the
  // favourites.
  s.Favorites.clear();
  s.FavoriteMenu.clear();
  int count = ini.ReadInteger(kSection, "DirCount", 0);
  for (int n = 0; n < count; ++n) {
    std::string entry = ini.ReadString(kSection, "Dir" + std::to_string(n), ProgramFolderWithSeparator());
    s.Favorites.push_back(entry);
    s.FavoriteMenu.push_back(FavoriteCaption(entry));
  }
  // The menu gets no caption here, so Favorites holds one entry and FavoriteMenu none. With stored
  // entries the two lists run parallel, caption n belonging to entry n.
  if (count <= 0) s.Favorites.push_back(DefaultFavoriteEntry());

  s.ShowDrives = ini.ReadBool(kSection, "ShowDrives", true);
  // Without the older program's choice the platform's "show all files" decides; Linux has no
  // such desktop-wide switch, so hidden files stay hidden.
  s.ShowSystemFiles = Registry::User().ValueExists(kOldBrowserKey, "ShowSystemFiles")
                          ? ini.ReadBool(kSection, "ShowSystemFiles", false)
                          : false;
  s.FontName = ini.ReadString(kSection, "FontName", s.FontName);
  s.FontSize = ini.ReadInteger(kSection, "FontSize", s.FontSize);
  s.FontStyle = ini.ReadInteger(kSection, "FontStyle", 1);
  s.NormalText = ini.ReadString(kSection, "NormalText", "");
  s.SelectedText = ini.ReadString(kSection, "SelectedText", "");
}

// The adjustment comes off a copy, so the caller's settings stay as they are. A left edge of 100
// with an adjustment of 8 is stored as 92, and ReadAll gives back 92 without adding anything.
void WriteAll(const BrowserSettings& s, BrowserDialogKind kind, const std::array<int, 4>& adjust, RegIniFile& ini) {
  std::array<int, 4> window = s.Window;
  for (size_t i = 0; i < window.size(); ++i) window[i] -= adjust[i];
  ini.WriteString(kSection, SelectorWindowValue(kind), JoinFields(window));
  ini.WriteBool(kSection, "ShowFileDetails", s.ShowFileDetails);
  if (kind == BrowserDialogKind::Open) ini.WriteBool(kSection, "ActualSize", s.ActualSize);
  ini.WriteBool(kSection, "Preview", s.Preview);
  WriteFavorites(ini, s.Favorites);
  ini.WriteString(kSection, "SplitDir", s.SplitHorizontal ? "Horz" : "Vert");
  ini.WriteInteger(kSection, "SplitPos", s.SplitPos);
  for (size_t n = 0; n < s.DriveList.size(); ++n)
    ini.WriteString(kSection, "DriveList" + std::to_string(n), s.DriveList[n]);
  ini.WriteBool(kSection, "ShowDrives", s.ShowDrives);
  ini.WriteString(kSection, "DetailWidth", JoinFields(s.DetailWidth));
  ini.WriteBool(kSection, "SelTreeView", s.SelTreeView);
  // With no item checked the list's own (clamped) case is what the user sees, so keep that;
  // the name box then behaves as "Normal".
  ini.WriteInteger(kSection, "TextCase", s.TextCaseItem >= 0 ? s.TextCaseItem : s.TextCase);
  // An unchecked menu (-1) is stored as 2, so an out-of-range value read earlier is replaced by
  // the default at the next save.
  ini.WriteInteger(kSection, "FileNameCase", s.FileNameCaseItem >= 0 ? s.FileNameCaseItem : 2);
  ini.Flush();
}

}  // namespace

std::string DefaultFavoriteEntry() { return "Tessarine|" + ProgramFolderWithSeparator(); }

// Cuts at the first bar: "Work|/srv/data" gives "Work", and an entry that starts with a bar gives
// an empty caption.
std::string FavoriteCaption(const std::string& entry) {
  size_t bar = entry.find('|');
  return bar == std::string::npos ? entry : entry.substr(0, bar);
}

// Does not flush, unlike the single-value writers below; WriteAll flushes after its last value.
void WriteFavorites(RegIniFile& ini, const std::vector<std::string>& entries) {
  ini.WriteInteger(kSection, "DirCount", static_cast<int>(entries.size()));
  for (size_t n = 0; n < entries.size(); ++n) ini.WriteString(kSection, "Dir" + std::to_string(n), entries[n]);
}

bool LoadBrowserSettings(BrowserSettings& settings, BrowserDialogKind kind, RegIniFile& ini) {
  try {
    ReadAll(settings, kind, ini);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}

bool LoadBrowserSettings(BrowserSettings& settings, BrowserDialogKind kind) {
  RegIniFile ini(kSettingsKey);
  return LoadBrowserSettings(settings, kind, ini);
}

bool SaveBrowserSettings(const BrowserSettings& settings, BrowserDialogKind kind,
                         const std::array<int, 4>& windowAdjust, RegIniFile& ini) {
  try {
    WriteAll(settings, kind, windowAdjust, ini);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}

bool SaveBrowserSettings(const BrowserSettings& settings, BrowserDialogKind kind,
                         const std::array<int, 4>& windowAdjust) {
  RegIniFile ini(kSettingsKey);
  return SaveBrowserSettings(settings, kind, windowAdjust, ini);
}

std::array<int, 4> ReadBrowserWindow(const std::array<int, 4>& defaults, const RegIniFile& ini) {
  std::array<int, 4> window = defaults;
  ReadFields(ini.ReadString(kSection, "Window", ""), window);
  return window;
}

std::array<int, 4> ReadBrowserWindow(const std::array<int, 4>& defaults) {
  return ReadBrowserWindow(defaults, RegIniFile(kSettingsKey));
}

// The number comes back unchecked: a stored 7 is returned as 7, where ReadAll turns it into -1.
int ReadFileNameCase(const RegIniFile& ini) { return ini.ReadInteger(kSection, "FileNameCase", 2); }

int ReadFileNameCase() { return ReadFileNameCase(RegIniFile(kSettingsKey)); }

void WriteFileNameCase(int nameCase, RegIniFile& ini) {
  ini.WriteInteger(kSection, "FileNameCase", nameCase);
  ini.Flush();
}

void WriteFileNameCase(int nameCase) {
  RegIniFile ini(kSettingsKey);
  WriteFileNameCase(nameCase, ini);
}

void WriteBrowserWindow(const std::array<int, 4>& window, RegIniFile& ini) {
  ini.WriteString(kSection, "Window", JoinFields(window));
  ini.Flush();
}

void WriteBrowserWindow(const std::array<int, 4>& window) {
  RegIniFile ini(kSettingsKey);
  WriteBrowserWindow(window, ini);
}

// The inner max keeps the upper limit from falling below 0, as std::clamp needs its limits in
// order. A stored 250 with an extent of 200 and a splitter of 4 gives 196; an extent of 0 gives 0.
int ClampSplitPos(int stored, int clientExtent, int splitterThickness) {
  return std::clamp(stored, 0, std::max(0, clientExtent - splitterThickness));
}
