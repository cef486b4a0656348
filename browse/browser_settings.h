#pragma once
// The remembered state of the Open and Save selectors: every value of the Browser section in
// the order LoadBrowserSettings reads it. The dialogs fill a BrowserSettings with their current
// state (window rectangle, column widths, font), load over it, apply it to their controls, and
// at every close fill it back from the controls and save it. Values marked "not saved" are
// written by nothing in the program; they change the dialogs only when a user stored them.

#include <array>
#include <string>
#include <vector>

class RegIniFile;

enum class BrowserDialogKind { Open, Save };

struct BrowserSettings {
  // Left, top, width, height; stored apart for each selector ("OpenSelectorWindow",
  // "SaveSelectorWindow"), not in the skinned Open dialog's "Window".
  std::array<int, 4> Window{0, 0, 0, 0};
  bool AllowDelete = true;  // not saved
  std::array<int, 5> DetailWidth{150, 75, 70, 90, 45};
  bool SelTreeView = false;
  bool GenericIcon = false;  // not saved
  // The list's letter case (TspskinTreeTextCase, clamped to 0..3) and the checked item of
  // "File List Display Text..." (-1: none, for a stored value outside 0..3).
  int TextCase = 3;
  int TextCaseItem = 3;
  bool ActualSize = false;  // Open dialog only
  int DropDownCount = 8;    // not saved
  // Checked item of "File Name Text...": 0 lower, 1 upper, 2 normal, -1 none.
  int FileNameCaseItem = 2;
  std::array<std::string, 26> DriveList;
  bool ShowFileDetails = false;
  bool InvertFileList = false;  // not saved
  bool Preview = false;
  bool SplitHorizontal = false;  // stored as "Horz"; any other text is the vertical split
  int SplitPos = 250;            // the raw stored value: see ClampSplitPos
  // The entries of the favourites box, and the captions of the favourites menu (empty when
  // the box only holds the built-in entry).
  std::vector<std::string> Favorites;
  std::vector<std::string> FavoriteMenu;
  bool ShowDrives = true;
  bool ShowSystemFiles = false;  // not saved
  std::string FontName;          // not saved; the caller's font is the default
  int FontSize = 0;              // not saved; the caller's font is the default
  int FontStyle = 1;             // read without effect
  std::string NormalText;        // read without effect
  std::string SelectedText;      // read without effect
};

// The favourite the boxes hold when none is stored: "Tessarine|" + the program's folder.
std::string DefaultFavoriteEntry();
// A favourite's menu caption: its text before the first "|", the whole entry without one.
std::string FavoriteCaption(const std::string& entry);

// Stores the favourites as DirCount and Dir<n>; values beyond the new count stay unread.
void WriteFavorites(RegIniFile& ini, const std::vector<std::string>& entries);

// Reads the Browser section over settings (whose fields are the defaults for a missing
// Window or DetailWidth field, FontName and FontSize). A failure is shown to the user and
// ends the loading: what was read before stays. False after a failure.
bool LoadBrowserSettings(BrowserSettings& settings, BrowserDialogKind kind, RegIniFile& ini);
bool LoadBrowserSettings(BrowserSettings& settings, BrowserDialogKind kind);

// Writes the saved values; windowAdjust (the main window's WindowAdjust) is taken off the
// rectangle. A failure is shown to the user and ends the saving. False after a failure.
bool SaveBrowserSettings(const BrowserSettings& settings, BrowserDialogKind kind,
                         const std::array<int, 4>& windowAdjust, RegIniFile& ini);
bool SaveBrowserSettings(const BrowserSettings& settings, BrowserDialogKind kind,
                         const std::array<int, 4>& windowAdjust);

// The Window value alone (left, top, width, height), as the skinned picture dialog of File >
// Open takes its size from it: a missing or unreadable field keeps its default.
std::array<int, 4> ReadBrowserWindow(const std::array<int, 4>& defaults, const RegIniFile& ini);
std::array<int, 4> ReadBrowserWindow(const std::array<int, 4>& defaults);
void WriteBrowserWindow(const std::array<int, 4>& window, RegIniFile& ini);
void WriteBrowserWindow(const std::array<int, 4>& window);

// The letter case of new file names (0 lower, 1 upper, 2 as typed or capitalised), which
// the selectors' name menu and the group conversion's case menu share: read as stored
// (default 2) and written at once.
int ReadFileNameCase(const RegIniFile& ini);
int ReadFileNameCase();
void WriteFileNameCase(int nameCase, RegIniFile& ini);
void WriteFileNameCase(int nameCase);

// The stored split position as the list panel's width (vertical split) or height: cut to
// 0 .. client extent minus the splitter's thickness.
int ClampSplitPos(int stored, int clientExtent, int splitterThickness);
