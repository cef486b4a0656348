/*
 * Moves the main window's settings between the settings store and a MainSettings object, and
 * settles the folders and files they name. One table drives the constructor, the reader and the
 * writer, each row giving a field's accessor, name, default and limits. Reading keeps what the
 * object already holds for a missing value, so the order is construct, SetDefaults,
 * ReadMainSettings. The Resolve functions come after that, since they test the values read against
 * the disk.
 */
#include "shell/settings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/shared_helpers.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "shell/settings_table.h"

namespace fs = std::filesystem;

namespace {

const std::string kSec = kSettingsSection;

// T must be the exact type the row's accessor returns; any other makes std::get throw. Each case
// in Read and Write therefore has to name the type that belongs to its kind.
template <class T>
T& Of(const SettingField& f, MainSettings& s) {
  return std::get<SettingAccess<T>>(f.field)(s);
}

void Read(const RegIniFile& ini, const SettingField& f, MainSettings& s) {
  switch (f.kind()) {
    case SettingField::kText: {
      std::string& v = Of<std::string>(f, s);
      v = ini.ReadString(kSec, f.name, v);
      break;
    }
    case SettingField::kFlag: {
      bool& v = Of<bool>(f, s);
      v = ini.ReadBool(kSec, f.name, v);
      break;
    }
    case SettingField::kNumber: {
      int& v = Of<int>(f, s);
      // The limits also apply to a value kept because the store had none. With a most of 300, a
      // stored 900 is read as 300.
      v = std::clamp(ini.ReadInteger(kSec, f.name, v), f.least, f.most);
      break;
    }
    case SettingField::kColor: {
      // Stored as the signed number the colour's bits make.
      uint32_t& v = Of<uint32_t>(f, s);
      // 0xFF000000 is stored as -16777216, and the cast brings back the same bits.
      v = static_cast<uint32_t>(ini.ReadInteger(kSec, f.name, static_cast<int32_t>(v)));
      break;
    }
  }
}

void Write(RegIniFile& ini, const SettingField& f, const MainSettings& settings) {
  // The accessors hand out fields for change; writing only reads them.
  auto& s = const_cast<MainSettings&>(settings);
  // Reading looks under f.name, while a row may be written under another spelling.
  const char* name = f.writeName();
  switch (f.kind()) {
    case SettingField::kText:
      ini.WriteString(kSec, name, Of<std::string>(f, s));
      break;
    case SettingField::kFlag:
      ini.WriteBool(kSec, name, Of<bool>(f, s));
      break;
    case SettingField::kNumber:
      ini.WriteInteger(kSec, name, Of<int>(f, s));
      break;
    case SettingField::kColor:
      ini.WriteInteger(kSec, name, static_cast<int32_t>(Of<uint32_t>(f, s)));
      break;
  }
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}
void MakeFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  fs::create_directories(path, ec);  // a folder that cannot be made is left as named
}

}  // namespace

// The plain numbers and flags have no initialisers of their own, so a member without a row in the
// table would start with an undefined value.
MainSettings::MainSettings() {
  for (const SettingField& f : MainSettingFields())
    std::visit(
        [&](auto access) {
          using T = std::remove_reference_t<decltype(access(*this))>;
          // T is the field's type without its reference and selects the matching alternative of
          // the default. A row whose default has another type throws as soon as an object is made.
          access(*this) = std::get<T>(f.def);
        },
        f.field);
}

void MainSettings::SetDefaults(const SettingsDefaults& d) {
  const std::string& p = d.programFolder;
  ImageDir = SaveImageDir = SlideShowDir = PalDir = p;
  ClipArtDir = JoinPath(p, "clipart");
  TextureDir = JoinPath(p, "Patterns");
  PluginDir = JoinPath(p, "Plugins");
  TempDir = d.tempFolder;
  BrushDir = JoinPath(p, "Brushes");
  ObjectDir = p + "/";
  InterfaceCursors = JoinPath(p, "interface.cul");
  bkColor = d.memoColor;
  PanelWidths = d.bandWidths;
  // The middle height is fixed at 230; only bands 0 and 2 follow the window as built.
  PanelHeights = {d.bandHeights[0], 230, d.bandHeights[2]};
}

void ReadMainSettings(const RegIniFile& ini, MainSettings& s) {
  for (const SettingField& f : MainSettingFields()) Read(ini, f, s);

  int count = ini.ReadInteger(kSec, "MRUCount", 0);
  // Cleared so that a second read does not append to the first.
  s.MRU.clear();
  // The count comes from the file: never trust it beyond the values that exist.
  for (int n = 1; n <= count && n <= 1000; ++n) {
    std::string name = "MRU" + std::to_string(n);
    // Gaps close up: with a count of 3 and no MRU2, the list holds two entries.
    if (!ini.ValueExists(kSec, name)) continue;
    s.MRU.push_back(ini.ReadString(kSec, name, ""));
  }
}

void WriteMainSettings(RegIniFile& ini, const MainSettings& s) {
  for (const SettingField& f : MainSettingFields())
    if (f.written()) Write(ini, f, s);
  // Entries left from a longer list are not removed here, but the new count keeps the reader from
  // reaching them.
  ini.WriteInteger(kSec, "MRUCount", static_cast<int>(s.MRU.size()));
  for (size_t n = 0; n < s.MRU.size(); ++n) ini.WriteString(kSec, "MRU" + std::to_string(n + 1), s.MRU[n]);
}

// An unknown value such as 9 checks no item, and DithermethodToWrite then turns that -1 into 0.
int DitherItemOf(int dithermethod) { return dithermethod >= 0 && dithermethod <= 4 ? dithermethod : -1; }
int DithermethodToWrite(int checkedItem) { return checkedItem >= 1 && checkedItem <= 4 ? checkedItem : 0; }
int ButtonBarToWrite(bool largeChecked) { return largeChecked ? 1 : 0; }

// Index 4 gives {1, 2, 0}: panel 1 lies in band 0, panel 2 in band 1 and panel 0 in band 2. An
// index outside 1 to 6 leaves order untouched.
bool PanelOrderOf(int index, std::array<int, 3>& order) {
  static const int table[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}, {2, 0, 1}};
  if (index < 1 || index > 6) return false;
  for (int i = 0; i < 3; ++i) order[i] = table[index - 1][i];
  return true;
}

// Expects each of 0, 1 and 2 once, so the first two settle the third. It must follow the table
// above, whose last two rows are {2, 1, 0} for 5 and {2, 0, 1} for 6.
int PanelIndexOf(const std::array<int, 3>& order) {
  if (order[0] == 0) return order[1] == 1 ? 1 : 2;
  if (order[0] == 1) return order[1] == 0 ? 3 : 4;
  return order[1] == 1 ? 5 : 6;
}

void ResolveSettingsFolders(MainSettings& s, const SettingsDefaults& d, std::string& viewersDir) {
  const std::string data = JoinPath(d.dataFolder, "Marrowfine/Tessarine");
  // Tested before anything is made, so a configured folder that is missing is replaced by the one
  // under data and not created.
  if (!IsFolder(s.TextureDir)) s.TextureDir = JoinPath(data, "Patterns");
  MakeFolder(s.TextureDir);
  if (s.TempDir.empty())
    s.TempDir = JoinPath(d.programFolder, "Temp");
  else
    MakeFolder(s.TempDir);
  viewersDir = JoinPath(data, "Viewers");
  MakeFolder(viewersDir);
  if (!IsFolder(s.BrushDir)) s.BrushDir = JoinPath(data, "Brushes");
  MakeFolder(s.BrushDir);
}

// Tries the setting, then the folder in the store, then the program's own folder. The last path is
// returned untested, so the result may name a file that does not exist.
std::string ResolveImageProgram(const RegIniFile& ini, const std::string& imageProgram,
                                const std::string& programFolder) {
  std::string path = imageProgram;
  if (path.empty()) {
    path = ini.ReadString("Quorrel", "Regdir", "");
    if (IsFolder(path)) path = JoinPath(path, "Pictorvale/Pictorvale.exe");
  }
  if (!IsFile(path)) path = programFolder + "/Pictvale.Exe";
  return path;
}

// A name that exists as given wins over the same name taken relative to the program folder. The
// result is never empty, yet it may name a missing file.
std::string ResolveCursorLibrary(const std::string& interfaceCursors, const std::string& programFolder) {
  if (IsFile(interfaceCursors)) return interfaceCursors;
  std::string relative = JoinPath(programFolder, interfaceCursors);
  if (!interfaceCursors.empty() && IsFile(relative)) return relative;
  // The default library is found however its name is spelled.
  const std::string shipped = FindFileIgnoringCase(programFolder, "interface.cul");
  return shipped.empty() ? JoinPath(programFolder, "interface.cul") : shipped;
}
