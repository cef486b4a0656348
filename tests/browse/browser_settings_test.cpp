/*
 * Checks how the browser's state passes between BrowserSettings and the "Browser" section of the
 * user's settings. Tests plant raw text with Store and load it, or save a state and look at the
 * text with Stored, so both the values and their written form are held fixed. Loading works on top
 * of values the caller has already set, which is why Load fills in a window and a font first. The
 * section is shared, so it is erased around each test.
 */
#include "browse/browser_settings.h"

#include <gtest/gtest.h>

#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"

namespace {

class BrowserSettingsTest : public ::testing::Test {
 protected:
  // The value under the second key goes too: whether it exists decides if ShowSystemFiles in the
  // "Browser" section counts at all.
  void SetUp() override {
    RegIniFile(kSettingsKey).EraseSection("Browser");
    Registry::User().DeleteValue("SoftWare\\marrowfine\\tessarine\\icon browser", "ShowSystemFiles");
  }
  void TearDown() override { SetUp(); }
  // The preset window and font are what a load must leave alone when nothing is stored for them.
  BrowserSettings Load(BrowserDialogKind kind = BrowserDialogKind::Open) {
    BrowserSettings s;
    s.Window = {10, 20, 600, 400};
    s.FontName = "Arial";
    s.FontSize = 9;
    EXPECT_TRUE(LoadBrowserSettings(s, kind));
    return s;
  }
  void Store(const std::string& name, const std::string& value) {
    RegIniFile(kSettingsKey).WriteString("Browser", name, value);
  }
  // The default text tells a value that was never written from one written as empty.
  std::string Stored(const std::string& name) {
    return RegIniFile(kSettingsKey).ReadString("Browser", name, "<missing>");
  }
};

TEST_F(BrowserSettingsTest, FirstRunGivesTheDesignedStateAndTheFirstCloseStoresTheBuiltInFavourite) {
  BrowserSettings s = Load();
  EXPECT_EQ(s.Window, (std::array<int, 4>{10, 20, 600, 400}));
  EXPECT_EQ(s.DetailWidth, (std::array<int, 5>{150, 75, 70, 90, 45}));
  EXPECT_TRUE(s.AllowDelete);
  EXPECT_FALSE(s.SelTreeView);
  EXPECT_EQ(s.TextCase, 3);  // names as stored on disk
  EXPECT_EQ(s.TextCaseItem, 3);
  EXPECT_EQ(s.FileNameCaseItem, 2);
  EXPECT_EQ(s.DropDownCount, 8);
  EXPECT_TRUE(s.ShowDrives);
  EXPECT_FALSE(s.Preview);
  EXPECT_FALSE(s.SplitHorizontal);
  EXPECT_EQ(s.SplitPos, 250);
  EXPECT_FALSE(s.ShowSystemFiles);
  EXPECT_EQ(s.FontName, "Arial");
  EXPECT_EQ(s.FontSize, 9);
  std::string folder = ProgramFolder();
  if (folder.back() != '/') folder += "/";
  ASSERT_EQ(s.Favorites, std::vector<std::string>{"Tessarine|" + folder});
  // The built-in favourite stands in Favorites but not in the menu while no DirCount is stored.
  EXPECT_TRUE(s.FavoriteMenu.empty());

  // Four zeros mean no window adjustment, so this save leaves the rectangle as it is.
  ASSERT_TRUE(SaveBrowserSettings(s, BrowserDialogKind::Open, {0, 0, 0, 0}));
  EXPECT_EQ(Stored("DirCount"), "1");
  EXPECT_EQ(Stored("Dir0"), "Tessarine|" + folder);
  EXPECT_EQ(Stored("SplitDir"), "Vert");
  // Values the program never writes stay absent.
  for (const char* name : {"AllowDelete", "GenericIcon", "DropDownCount", "InvertFileList", "ShowSystemFiles",
                           "FontName", "FontSize", "FontStyle", "NormalText", "SelectedText"})
    EXPECT_EQ(Stored(name), "<missing>") << name;
}

TEST_F(BrowserSettingsTest, RoundTripKeepsEverySavedValueAndTakesOffTheWindowAdjustment) {
  BrowserSettings s = Load();
  s.Window = {100, 50, 700, 500};
  s.DetailWidth = {200, 60, 80, 70, 40};
  s.SelTreeView = true;
  // Both fields are set alike because a load derives both from the one stored TextCase.
  s.TextCase = s.TextCaseItem = 0;
  s.ActualSize = true;
  s.FileNameCaseItem = 1;
  s.DriveList[0] = "/mnt/a";
  // Two entries far apart, with the ones between left as loaded, show that each path returns at
  // its own index.
  s.DriveList[25] = "/media/z";
  s.ShowFileDetails = true;
  s.Preview = true;
  s.SplitHorizontal = true;
  s.SplitPos = 123;
  s.Favorites = {"Home|/home/u/", "/plain/path/"};
  s.ShowDrives = false;
  // The four adjustments differ, so one taken off the wrong field would show: 100 - 4 = 96, 50 - 3
  // = 47, 700 - 2 = 698, 500 - 1 = 499.
  ASSERT_TRUE(SaveBrowserSettings(s, BrowserDialogKind::Open, {4, 3, 2, 1}));
  EXPECT_EQ(Stored("OpenSelectorWindow"), "96,47,698,499");
  EXPECT_EQ(Stored("Window"), "<missing>") << "the skinned Open dialog's own value";
  EXPECT_EQ(Stored("SplitDir"), "Horz");
  EXPECT_EQ(Stored("DetailWidth"), "200,60,80,70,40");

  BrowserSettings back = Load();
  EXPECT_EQ(back.Window, (std::array<int, 4>{96, 47, 698, 499}));
  EXPECT_EQ(back.DetailWidth, s.DetailWidth);
  EXPECT_TRUE(back.SelTreeView);
  EXPECT_EQ(back.TextCase, 0);
  EXPECT_EQ(back.TextCaseItem, 0);
  EXPECT_TRUE(back.ActualSize);
  EXPECT_EQ(back.FileNameCaseItem, 1);
  EXPECT_EQ(back.DriveList, s.DriveList);
  EXPECT_TRUE(back.ShowFileDetails);
  EXPECT_TRUE(back.Preview);
  EXPECT_TRUE(back.SplitHorizontal);
  EXPECT_EQ(back.SplitPos, 123);
  EXPECT_EQ(back.Favorites, s.Favorites);
  // The menu shows the part before the bar, or the whole entry when it has no bar.
  EXPECT_EQ(back.FavoriteMenu, (std::vector<std::string>{"Home", "/plain/path/"}));
  EXPECT_FALSE(back.ShowDrives);
}

TEST_F(BrowserSettingsTest, ActualSizeBelongsToTheOpenDialogOnly) {
  Store("ActualSize", "1");
  EXPECT_FALSE(Load(BrowserDialogKind::Save).ActualSize);
  BrowserSettings s = Load(BrowserDialogKind::Open);
  EXPECT_TRUE(s.ActualSize);
  // The "1" planted above has to go first, or it would still be found after the save and hide that
  // the Save dialog writes no such value.
  RegIniFile(kSettingsKey).EraseSection("Browser");
  ASSERT_TRUE(SaveBrowserSettings(s, BrowserDialogKind::Save, {0, 0, 0, 0}));
  EXPECT_EQ(Stored("ActualSize"), "<missing>");
}

TEST_F(BrowserSettingsTest, StoredTextsAreReadByTheirExactRules) {
  struct Case {
    const char* name;
    const char* value;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*check)(const BrowserSettings&);
  };
  const Case cases[] = {
      {"SplitDir", "horz", [](const BrowserSettings& s) { EXPECT_FALSE(s.SplitHorizontal); }},
      {"SplitDir", "Horz", [](const BrowserSettings& s) { EXPECT_TRUE(s.SplitHorizontal); }},
      {"TextCase", "7",
       [](const BrowserSettings& s) {
         // 7 lies above the range and is cut to 3, but the menu item becomes -1 instead of
         // following the cut value.
         EXPECT_EQ(s.TextCase, 3);
         EXPECT_EQ(s.TextCaseItem, -1);
       }},
      {"TextCase", "-2",
       [](const BrowserSettings& s) {
         // Below the range the value is cut to 0, again with -1 for the item. Text that is no
         // number, as in the next case, gives the default 3.
         EXPECT_EQ(s.TextCase, 0);
         EXPECT_EQ(s.TextCaseItem, -1);
       }},
      {"TextCase", "abc", [](const BrowserSettings& s) { EXPECT_EQ(s.TextCase, 3); }},
      {"FileNameCase", "3", [](const BrowserSettings& s) { EXPECT_EQ(s.FileNameCaseItem, -1); }},
      // A missing field keeps the current value, one that is not a number gives 0.
      {"OpenSelectorWindow", "5,x",
       [](const BrowserSettings& s) {
         // From "5,x" the first field gives 5 and the second 0, while the two absent ones keep 600
         // and 400 from Load.
         EXPECT_EQ(s.Window, (std::array<int, 4>{5, 0, 600, 400}));
       }},
      {"DetailWidth", "q,99",
       [](const BrowserSettings& s) {
         // "q" gives 0, 99 is taken, and the last three widths stay at their defaults.
         EXPECT_EQ(s.DetailWidth, (std::array<int, 5>{0, 99, 70, 90, 45}));
       }},
      {"DirCount", "-1", [](const BrowserSettings& s) { EXPECT_EQ(s.Favorites.size(), 1u); }},
      {"ShowSystemFiles", "1", [](const BrowserSettings& s) { EXPECT_FALSE(s.ShowSystemFiles); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    // Cases share the section, so a value left from the one before, such as the other SplitDir
    // text, would mix into this one.
    RegIniFile(kSettingsKey).EraseSection("Browser");
    Store(c.name, c.value);
    c.check(Load());
  }
}

TEST_F(BrowserSettingsTest, MissingFavouriteTakesTheProgramFolderAndHiddenFilesFollowTheOlderKey) {
  // The count promises two entries but only Dir0 is stored. Dir1 then becomes the bare program
  // folder, without the name "Tessarine" that the built-in entry carries, so the menu shows its
  // full path.
  Store("DirCount", "2");
  Store("Dir0", "Icons|/usr/share/icons/");
  Store("ShowSystemFiles", "1");
  // The two keys hold opposite values, so the result tells which of them was read.
  Registry::User().WriteString("SoftWare\\marrowfine\\tessarine\\icon browser", "ShowSystemFiles", "0");
  BrowserSettings s = Load();
  std::string folder = ProgramFolder();
  if (folder.back() != '/') folder += "/";
  EXPECT_EQ(s.Favorites, (std::vector<std::string>{"Icons|/usr/share/icons/", folder}));
  EXPECT_EQ(s.FavoriteMenu, (std::vector<std::string>{"Icons", folder}));
  // The older key only says that a choice exists; the value comes from this section.
  EXPECT_TRUE(s.ShowSystemFiles);
}

// The position is kept within 0 and extent less splitter: 900 in 600 with a splitter of 4 becomes
// 596. In an extent of 2 that upper limit is -2, and 0 must win over it.
TEST(ClampSplitPos, CutsToTheClientLessTheSplitter) {
  struct Case {
    int stored, extent, splitter, expected;
  } cases[] = {{250, 600, 4, 250}, {900, 600, 4, 596}, {-5, 600, 4, 0}, {10, 2, 4, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClampSplitPos(c.stored, c.extent, c.splitter), c.expected) << c.stored;
}

}  // namespace
