#pragma once
// The values of the main window's settings section; the names they are read and written
// under, their defaults and limits are the rows of one table (settings_table.h). Reading and
// writing are plain functions over the settings store so every value's round trip can be
// tested without a window; the main window applies them to its menus and bars (main_form.cpp).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class RegIniFile;

inline constexpr const char* kSettingsSection = "Tessarine7";
inline constexpr const char* kToolsKey = "Software\\Marrowfine\\Tessarine7\\Tools";

// Defaults that depend on where the program lies and on the window as built.
struct SettingsDefaults {
  std::string programFolder;                     // without a trailing "/"
  std::string dataFolder;                        // TMainForm::getdatadir
  std::string tempFolder;                        // default TempDir
  int32_t memoColor = 0xFFFFFF;                  // bkColor's default (device colour)
  std::array<int, 3> bandWidths{200, 200, 200};  // upper bar's bands as built
  std::array<int, 3> bandHeights{230, 230, 70};  // tool box's bands 0 and 2 as built
};

// A fresh object holds the table's defaults.
struct MainSettings {
  MainSettings();

  // Window and folders.
  std::string Window;
  bool AlwaysCenter;  // read only
  std::string ImageDir, SaveImageDir, SlideShowDir, PalDir, ClipArtDir, TextureDir, PluginDir, TempDir, BrushDir,
      ObjectDir;
  // Programs and files.
  std::string HtmlEditor;
  std::string Clipboard;     // the clipboard viewer program (empty: the system's own)
  std::string ImageProgram;  // read only
  std::string interfaceskin;
  std::string InterfaceCursors;
  std::string drawcursor;
  std::array<int, 10> Cursor;
  // Options.
  bool UseMFStyle, PalPrompt, ShowGrid, AutoCrop, UndoOn, AutoResize;
  int UseAltTwain;
  bool UseTablet, ShowTips, ShowCreateIcon, AntiAlias, SmoothEdges, HexisRGB, Aniasgif, StatusIsHex, Interlace,
      SavePrompt, OptPal, NoCursor, ShowShadow, ShowHints, MaxImage, MouseCam, Plain, ObjectSame, SaveBackUp,
      DisplayToolList, DrawfromCenter, AutoHide, AlignBarLeft;
  int ButtonBar;
  int Dithermethod;
  int Deffileext;
  // Numbers, colours and tool defaults.
  int winfileview, TifCompression, JPegQuality, JPegSmoothing, Loop, PenStyle;
  uint32_t PaperColor;
  int32_t GridColor;
  int32_t bkColor;
  int GridX, GridY, Magnify, UndoLevels, LineWidth;
  std::string FontName;
  int FontSize, ObjectDepth, brushedge;
  int Shadevalue, Polycount, RoundRect, ShadowPercent;  // read only
  int Precision;
  int MaxMru;
  // Tool-bar layout.
  int Panel1Index;
  std::array<int, 3> PanelWidths;
  std::array<int, 3> PanelLefts;
  std::array<bool, 3> Panel123Break;
  int Panel2Index;
  std::array<int, 3> PanelHeights;
  std::array<int, 3> PanelTops;
  std::array<bool, 3> Panel456Break;
  // The paint-with-image list, without its first item "Use current image".
  std::vector<std::string> MRU;

  // The defaults that depend on the program's place and the window as built.
  void SetDefaults(const SettingsDefaults& d);
};

// Reads every value of the section, in the order of the settings table, applying its limits
// (Magnify >= 1, UndoLevels >= 2, LineWidth <= 300, FontSize >= 6). A missing value, or an
// integer whose text is not a number, keeps the value already in s (the default).
void ReadMainSettings(const RegIniFile& ini, MainSettings& s);
// Writes every value that is not read only, with the writer's spelling of each name.
void WriteMainSettings(RegIniFile& ini, const MainSettings& s);

// The menu item a Dithermethod value checks (0 None .. 4 Median, -1 none), and the value
// written back from the checked item (1..4 for Burkes, Bayer, Floyd, Median, else 0).
int DitherItemOf(int dithermethod);
int DithermethodToWrite(int checkedItem);
// The ButtonBar value written: 1 when Large is checked, else 0.
int ButtonBarToWrite(bool largeChecked);

// The band order of a tool bar: index 1..6 gives which panel (0, 1, 2 of the bar's three)
// lies in bands 0, 1, 2; other indexes give nothing. The inverse gives the index of an
// order (what SaveSettings writes).
bool PanelOrderOf(int index, std::array<int, 3>& order);
int PanelIndexOf(const std::array<int, 3>& order);

// The folders with their fallbacks, made when missing (failures ignored). Sets ViewersDir.
void ResolveSettingsFolders(MainSettings& s, const SettingsDefaults& d, std::string& viewersDir);
// The sibling image editor's path from the ImageProgram value and the "Quorrel" section.
std::string ResolveImageProgram(const RegIniFile& ini, const std::string& imageProgram,
                                const std::string& programFolder);
// The cursor library named by InterfaceCursors, with its fallbacks.
std::string ResolveCursorLibrary(const std::string& interfaceCursors, const std::string& programFolder);
