/*
 * Checks that a MainSettings record survives the trip into a registry-like text store and back,
 * and that the rules applied while reading, writing and resolving folders hold. The fixture tests
 * send whole records through ini with WriteMainSettings and ReadMainSettings, and use store, which
 * sees the same values, to plant raw text or look at what was written. Some tests name fields by
 * hand, while others walk the rows of MainSettingFields(), so a mistake in a table row and one in
 * the record show separately. The rule and folder tests need no fixture and call the helper
 * functions directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "platform/registry.h"
#include "shell/settings.h"
#include "shell/settings_table.h"
#include "tests/support/test_support.h"

namespace {

// This must name the key that WriteMainSettings fills through kCompanyKey. With a wrong path, the
// checks that a value is absent would pass without proving anything.
const std::string kSection = "Software\\Marrowfine\\Tessarine7";

// Every value changed from its default, so a value that is not written or read back shows.
MainSettings Changed() {
  MainSettings s;
  s.Window = "11,22,900,700";
  s.ImageDir = "/i";
  s.SaveImageDir = "/si";
  s.SlideShowDir = "/ss";
  s.PalDir = "/pal";
  s.ClipArtDir = "/clip";
  s.TextureDir = "/tex";
  s.PluginDir = "/plug";
  s.TempDir = "/tmp/t";
  s.BrushDir = "/brush";
  s.ObjectDir = "/obj/";
  s.HtmlEditor = "kate";
  s.interfaceskin = "/skins/blue.qss";
  s.InterfaceCursors = "/c/interface.cul";
  s.drawcursor = "/c/draw.cur";
  // Ten different numbers, so two elements that change places show as well as one that is lost.
  s.Cursor = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  s.UseMFStyle = true;
  s.PalPrompt = false;
  s.ShowGrid = false;
  s.AutoCrop = true;
  s.UndoOn = false;
  s.AutoResize = true;
  s.UseAltTwain = 1;
  s.UseTablet = true;
  s.ShowTips = false;
  s.ShowCreateIcon = false;
  s.AntiAlias = true;
  s.SmoothEdges = false;
  s.HexisRGB = false;
  s.Aniasgif = true;
  s.StatusIsHex = true;
  s.Interlace = true;
  s.SavePrompt = false;
  s.OptPal = true;
  s.NoCursor = true;
  s.ShowShadow = true;
  s.ShowHints = false;
  s.MaxImage = true;
  s.MouseCam = true;
  s.Plain = true;
  s.ObjectSame = false;
  s.SaveBackUp = false;
  s.DisplayToolList = false;
  s.DrawfromCenter = true;
  s.AutoHide = true;
  s.AlignBarLeft = true;
  s.ButtonBar = 0;
  s.Dithermethod = 3;
  s.Deffileext = 4;
  s.winfileview = 3;
  s.TifCompression = 2;
  s.JPegQuality = 75;
  s.JPegSmoothing = 10;
  s.Loop = 3;
  s.PenStyle = 6;
  // The top bit is set, so the stored text is a negative number, here -15720400, and reading has
  // to turn it back into the same colour.
  s.PaperColor = 0xFF102030u;
  s.GridColor = 0x00FF00;
  s.bkColor = 0x123456;
  s.GridX = 8;
  s.GridY = 16;
  s.Magnify = 12;
  s.UndoLevels = 20;
  s.LineWidth = 7;
  s.FontName = "DejaVu Sans";
  s.FontSize = 14;
  s.ObjectDepth = 30;
  s.brushedge = 128;
  s.Precision = 5;
  s.MaxMru = 9;
  s.Panel1Index = 4;
  s.PanelWidths = {300, 250, 200};
  s.PanelLefts = {1, 2, 3};
  s.Panel123Break = {false, true, false};
  s.Panel2Index = 6;
  s.PanelHeights = {100, 200, 50};
  s.PanelTops = {4, 5, 6};
  s.Panel456Break = {false, false, true};
  // The comma and the spaces would split this name if the list were ever kept as one
  // comma-separated text.
  s.MRU = {"/a/paint.bmp", "/b/fill, with comma.png"};
  return s;
}

// Fields are listed by hand, so a new setting needs a line here and one in Changed(). EXPECT_EQ
// lets the comparison go on after a mismatch, and the field's name in the message tells which one
// differs.
void ExpectSame(const MainSettings& a, const MainSettings& b) {
#define SAME(f) EXPECT_EQ(a.f, b.f) << #f
  SAME(Window); SAME(ImageDir); SAME(SaveImageDir); SAME(SlideShowDir); SAME(PalDir); SAME(ClipArtDir);
  SAME(TextureDir); SAME(PluginDir); SAME(TempDir); SAME(BrushDir); SAME(ObjectDir); SAME(HtmlEditor);
  SAME(interfaceskin); SAME(InterfaceCursors); SAME(drawcursor); SAME(Cursor); SAME(UseMFStyle); SAME(PalPrompt);
  SAME(ShowGrid); SAME(AutoCrop); SAME(UndoOn); SAME(AutoResize); SAME(UseAltTwain); SAME(UseTablet);
  SAME(ShowTips); SAME(ShowCreateIcon); SAME(AntiAlias); SAME(SmoothEdges); SAME(HexisRGB); SAME(Aniasgif);
  SAME(StatusIsHex); SAME(Interlace); SAME(SavePrompt); SAME(OptPal); SAME(NoCursor); SAME(ShowShadow);
  SAME(ShowHints); SAME(MaxImage); SAME(MouseCam); SAME(Plain); SAME(ObjectSame); SAME(SaveBackUp);
  SAME(DisplayToolList); SAME(DrawfromCenter); SAME(AutoHide); SAME(AlignBarLeft); SAME(ButtonBar);
  SAME(Dithermethod); SAME(Deffileext); SAME(winfileview); SAME(TifCompression); SAME(JPegQuality);
  SAME(JPegSmoothing); SAME(Loop); SAME(PenStyle); SAME(PaperColor); SAME(GridColor); SAME(bkColor); SAME(GridX);
  SAME(GridY); SAME(Magnify); SAME(UndoLevels); SAME(LineWidth); SAME(FontName); SAME(FontSize);
  SAME(ObjectDepth); SAME(brushedge); SAME(Precision); SAME(MaxMru); SAME(Panel1Index); SAME(PanelWidths);
  SAME(PanelLefts); SAME(Panel123Break); SAME(Panel2Index); SAME(PanelHeights); SAME(PanelTops);
  SAME(Panel456Break); SAME(MRU);
  // Changed() leaves these six alone because the writer does not store them. Comparing them shows
  // that they come back with their defaults.
  SAME(AlwaysCenter); SAME(ImageProgram); SAME(Shadevalue); SAME(Polycount); SAME(RoundRect); SAME(ShadowPercent);
#undef SAME
}

// The order of the members matters: store opens a file inside dir, and ini works on store. They
// are destroyed in reverse, so neither outlives what it depends on. Each test gets a new fixture
// and therefore an empty store.
class SettingsTest : public ::testing::Test {
 protected:
  TempDir dir;
  Registry store{dir.File("registry.conf")};
  RegIniFile ini{kCompanyKey, store};
};

TEST_F(SettingsTest, EveryWrittenValueComesBack) {
  MainSettings written = Changed();
  WriteMainSettings(ini, written);
  // The second Registry knows only what is in the file, so the values must be flushed before it
  // opens. Reading through the first store would not prove that anything reached the disk.
  ini.Flush();
  Registry reopened(dir.File("registry.conf"));
  RegIniFile again(kCompanyKey, reopened);
  MainSettings read;
  ReadMainSettings(again, read);
  ExpectSame(read, written);
}

TEST_F(SettingsTest, MissingValuesGiveTheDefaults) {
  MainSettings read;
  // A value left from before the read must be replaced by the default, not kept because the store
  // has nothing for it.
  read.Magnify = 9;
  ReadMainSettings(ini, read);
  ExpectSame(read, MainSettings{});
}

TEST_F(SettingsTest, ReadOnlyValuesAreReadButNeverWritten) {
  for (const char* name : {"AlwaysCenter", "ImageProgram", "Shadevalue", "Polycount", "RoundRect", "ShadowPercent"}) {
    WriteMainSettings(ini, MainSettings{});
    EXPECT_FALSE(store.ValueExists(kSection, name)) << name;
  }
  // Planted straight into the store, since the writer would never put these values there.
  store.WriteString(kSection, "AlwaysCenter", "1");
  store.WriteString(kSection, "Polycount", "9");
  MainSettings s;
  ReadMainSettings(ini, s);
  EXPECT_TRUE(s.AlwaysCenter);
  EXPECT_EQ(s.Polycount, 9);
}

TEST_F(SettingsTest, LimitsAndFallbacks) {
  struct Case {
    const char* name;
    const char* text;
    // A pointer to member lets one loop check a different int field for each case.
    int MainSettings::*field;
    int expected;
  };
  // Numbers outside the limits move to the nearest one: UndoLevels 1 becomes 2 and LineWidth 500
  // becomes 300. Text that is not wholly a number is not read in part, so "12x" gives 100 and not
  // 12. 99999999999 does not fit an int and gives 4 instead of wrapping. Dithermethod 9 passes
  // unchanged, and it is DitherItemOf that later turns it into -1.
  const Case cases[] = {
      {"UndoLevels", "1", &MainSettings::UndoLevels, 2},   {"UndoLevels", "abc", &MainSettings::UndoLevels, 8},
      {"UndoLevels", "", &MainSettings::UndoLevels, 8},     {"LineWidth", "500", &MainSettings::LineWidth, 300},
      {"LineWidth", "300", &MainSettings::LineWidth, 300},  {"Magnify", "0", &MainSettings::Magnify, 1},
      {"Magnify", "-5", &MainSettings::Magnify, 1},         {"FontSize", "4", &MainSettings::FontSize, 6},
      {"JPegQuality", "12x", &MainSettings::JPegQuality, 100}, {"GridX", "99999999999", &MainSettings::GridX, 4},
      {"Dithermethod", "9", &MainSettings::Dithermethod, 9},
  };
  for (const Case& c : cases) {
    // Clears the value of the case before, so each read sees a single stored value.
    store.DeleteKey(kSection);
    store.WriteString(kSection, c.name, c.text);
    MainSettings s;
    ReadMainSettings(ini, s);
    EXPECT_EQ(s.*(c.field), c.expected) << c.name << "=" << c.text;
  }
}

TEST_F(SettingsTest, StoredAsTextWithTheWritersSpelling) {
  MainSettings s;
  WriteMainSettings(ini, s);
  // 0xFF808080 read as a signed 32-bit number: 4286611584 - 4294967296 = -8355712.
  EXPECT_EQ(store.ReadString(kSection, "PaperColor").value_or(""), "-8355712");
  EXPECT_EQ(store.ReadString(kSection, "ShowGrid").value_or(""), "1");
  EXPECT_EQ(store.ReadString(kSection, "AutoCrop").value_or(""), "0");
  // The reader's and the writer's spellings name the same value.
  s.GridColor = 77;
  s.Interlace = true;
  WriteMainSettings(ini, s);
  // Lookups by name ignore case and could not tell the spellings apart, so the stored names
  // themselves are compared exactly.
  auto names = store.GetValueNames(kSection);
  EXPECT_NE(std::find(names.begin(), names.end(), "Gridcolor"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "InterLace"), names.end());
  MainSettings back;
  ReadMainSettings(ini, back);
  EXPECT_EQ(back.GridColor, 77);
  EXPECT_TRUE(back.Interlace);
}

TEST_F(SettingsTest, PaintWithImageList) {
  MainSettings s;
  s.MRU = {"a", "b", "c", "d"};
  WriteMainSettings(ini, s);
  // Entries are numbered from one, so with four of them the last is MRU4.
  EXPECT_EQ(store.ReadString(kSection, "MRUCount").value_or(""), "4");
  EXPECT_EQ(store.ReadString(kSection, "MRU4").value_or(""), "d");
  // A count larger than the values there gives only the values there.
  store.WriteString(kSection, "MRUCount", "2000000000");
  MainSettings back;
  ReadMainSettings(ini, back);
  EXPECT_EQ(back.MRU, s.MRU);
}

// Values outside the list become -1, meaning no item, and -1 is written as 0. A stored 9 is
// therefore not kept: it gives item -1, which goes back as 0.
TEST(SettingsRules, DitherAndButtonBarAsWritten) {
  EXPECT_EQ(DitherItemOf(0), 0);
  EXPECT_EQ(DitherItemOf(4), 4);
  EXPECT_EQ(DitherItemOf(9), -1);
  EXPECT_EQ(DitherItemOf(-1), -1);
  EXPECT_EQ(DithermethodToWrite(-1), 0);
  EXPECT_EQ(DithermethodToWrite(0), 0);
  EXPECT_EQ(DithermethodToWrite(3), 3);
  EXPECT_EQ(ButtonBarToWrite(true), 1);
  EXPECT_EQ(ButtonBarToWrite(false), 0);
}

TEST(SettingsRules, PanelOrderRoundTrip) {
  // Indexes count from one, and the last two orders are not in sorted sequence: 5 is {2, 1, 0} and
  // 6 is {2, 0, 1}. Generating the permutations in sorted order would swap them.
  const std::array<int, 3> expected[6] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}, {2, 0, 1}};
  for (int index = 1; index <= 6; ++index) {
    std::array<int, 3> order{};
    ASSERT_TRUE(PanelOrderOf(index, order));
    EXPECT_EQ(order, expected[index - 1]) << index;
    EXPECT_EQ(PanelIndexOf(order), index);
  }
  std::array<int, 3> order{};
  EXPECT_FALSE(PanelOrderOf(0, order));
  EXPECT_FALSE(PanelOrderOf(7, order));
}

TEST(SettingsFolders, FallbacksAndCreation) {
  TempDir dir;
  SettingsDefaults d;
  // None of these folders is created here, so a folder found later was made by
  // ResolveSettingsFolders.
  d.programFolder = dir.File("prog");
  d.dataFolder = dir.File("data");
  d.tempFolder = dir.File("cache/Temp");
  MainSettings s;
  s.SetDefaults(d);
  std::string viewers;
  ResolveSettingsFolders(s, d, viewers);
  namespace fs = std::filesystem;
  // Texture and brush folders that do not exist move to the data folder and are made there.
  EXPECT_EQ(s.TextureDir, dir.File("data/Marrowfine/Tessarine/Patterns"));
  EXPECT_EQ(s.BrushDir, dir.File("data/Marrowfine/Tessarine/Brushes"));
  // This folder is handed back through the third argument and is not a field of MainSettings.
  EXPECT_EQ(viewers, dir.File("data/Marrowfine/Tessarine/Viewers"));
  EXPECT_TRUE(fs::is_directory(s.TextureDir));
  EXPECT_TRUE(fs::is_directory(s.BrushDir));
  EXPECT_TRUE(fs::is_directory(viewers));
  EXPECT_TRUE(fs::is_directory(s.TempDir));
  // An empty TempDir falls back to the program's Temp folder, which is not made.
  s.TempDir.clear();
  ResolveSettingsFolders(s, d, viewers);
  EXPECT_EQ(s.TempDir, dir.File("prog/Temp"));
  EXPECT_FALSE(fs::exists(s.TempDir));
}

TEST(SettingsFolders, CursorLibraryAndImageProgram) {
  TempDir dir;
  // The content is not a real library, which shows that only the file's presence counts when the
  // path is resolved.
  WriteText(dir.File("mine.cul"), "x");
  EXPECT_EQ(ResolveCursorLibrary(dir.File("mine.cul"), "/nowhere"), dir.File("mine.cul"));
  EXPECT_EQ(ResolveCursorLibrary("mine.cul", dir.Path()), dir.File("mine.cul"));
  // The fallback path is returned although no such file exists here, so a caller cannot take the
  // result as proof of a file.
  EXPECT_EQ(ResolveCursorLibrary("/missing.cul", dir.Path()), dir.File("interface.cul"));

  Registry store(dir.File("registry.conf"));
  RegIniFile ini(kCompanyKey, store);
  EXPECT_EQ(ResolveImageProgram(ini, "", dir.Path()), dir.Path() + "/Pictvale.Exe");
  std::filesystem::create_directories(dir.File("tools/Pictorvale"));
  WriteText(dir.File("tools/Pictorvale/Pictorvale.exe"), "x");
  // Regdir names the parent folder; the program is looked for in a subfolder of it.
  store.WriteString("Software\\Marrowfine\\Quorrel", "Regdir", dir.File("tools"));
  EXPECT_EQ(ResolveImageProgram(ini, "", dir.Path()), dir.File("tools/Pictorvale/Pictorvale.exe"));
  // A configured program that is missing goes straight to the fallback in the given folder, even
  // though Regdir still leads to an existing one.
  EXPECT_EQ(ResolveImageProgram(ini, "/missing/editor", dir.Path()), dir.Path() + "/Pictvale.Exe");
}

// ---- The settings table itself.

std::string Lower(std::string s) {
  // Taking the character as unsigned char matters: std::tolower is undefined for negative values
  // other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The row's field in s, as a value comparable with the row's default.
SettingField::Value ValueOf(const SettingField& f, MainSettings& s) {
  // The variant holds one accessor type per kind of field. Each returns a reference into s, which
  // is why s cannot be const.
  return std::visit([&](auto access) { return SettingField::Value(access(s)); }, f.field);
}

// A value of the row's kind that is not its default, inside its limits and, for texts and
// numbers, different for every row, so two rows sharing one field show.
SettingField::Value OtherValue(const SettingField& f, int row) {
  switch (f.kind()) {
    case SettingField::kText:
      return std::get<std::string>(f.def) + "/changed " + std::to_string(row);
    case SettingField::kFlag:
      return !std::get<bool>(f.def);
    case SettingField::kNumber: {
      int def = std::get<int>(f.def);
      int up = def + 1 + row;
      // With default 100, most 100 and row 5, up is 106, too large, so the result is 94. The range
      // must leave room for row + 1 steps on one side of the default.
      return up <= f.most ? up : def - 1 - row;
    }
    case SettingField::kColor:
      // The mask is not zero, so the result differs from the default, and it reaches into the top
      // byte, so losing that byte would show.
      return std::get<uint32_t>(f.def) ^ (0x01A5A5A5u + static_cast<uint32_t>(row));
  }
  return {};
}

void Set(const SettingField& f, MainSettings& s, const SettingField::Value& v) {
  std::visit(
      [&](auto access) {
        using T = std::remove_reference_t<decltype(access(s))>;
        // std::get throws when v holds another type than the field, so a row whose default is of
        // the wrong kind fails here instead of being converted.
        access(s) = std::get<T>(v);
      },
      f.field);
}

TEST(SettingsTable, RowsAreWellFormed) {
  std::set<std::string> names;
  for (const SettingField& f : MainSettingFields()) {
    SCOPED_TRACE(f.name);
    // The two variants list their kinds in the same order, so equal indexes mean matching kinds.
    EXPECT_EQ(f.def.index(), f.field.index()) << "default of another kind than its field";
    EXPECT_TRUE(names.insert(Lower(f.name)).second) << "named twice";
    // The store finds a value without regard to case, so the writer's spelling must name the
    // value the reader asks for.
    if (f.written()) {
      EXPECT_EQ(Lower(f.writeName()), Lower(f.name));
    }
    if (f.kind() == SettingField::kNumber) {
      // A default outside its own limits would be changed by the limits when read back.
      EXPECT_LE(f.least, std::get<int>(f.def));
      EXPECT_GE(f.most, std::get<int>(f.def));
    }
  }
}

TEST_F(SettingsTest, AFreshStoreReadsEveryDefault) {
  MainSettings fresh;
  ReadMainSettings(ini, fresh);
  // The expected values come from the table here, while MissingValuesGiveTheDefaults takes them
  // from a new MainSettings. Together they keep the two sets of defaults equal.
  for (const SettingField& f : MainSettingFields()) EXPECT_EQ(ValueOf(f, fresh), f.def) << f.name;
  EXPECT_TRUE(fresh.MRU.empty());
}

TEST_F(SettingsTest, ChangedValuesOfEveryKindComeBack) {
  MainSettings written;
  std::set<int> kinds;
  int row = 0;
  for (const SettingField& f : MainSettingFields()) {
    Set(f, written, OtherValue(f, row++));
    kinds.insert(f.kind());
  }
  EXPECT_EQ(kinds.size(), 4u) << "every kind has a row";
  // The trip through the file is EveryWrittenValueComesBack's; this one walks every row.
  WriteMainSettings(ini, written);
  MainSettings read;
  ReadMainSettings(ini, read);
  for (const SettingField& f : MainSettingFields()) {
    SCOPED_TRACE(f.name);
    // Rows that are not written were changed in the record too, so a stray write would show here.
    // Asking by f.name works for the writer's spelling as well, because the lookup ignores case.
    EXPECT_EQ(store.ValueExists(kSection, f.name), f.written());
    EXPECT_EQ(ValueOf(f, read), f.written() ? ValueOf(f, written) : f.def);
  }
}

}  // namespace
