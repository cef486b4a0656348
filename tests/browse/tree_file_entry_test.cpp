/*
 * Checks the fixed-width item texts of the file list and the helpers behind them: padded numbers,
 * extension keys, mask splitting, letter case and packed dates. FormatItem joins a kind letter, a
 * 15-character key, the name and a 32-character tail, and ItemTextPath has to read the path back
 * out of that text. ItemTextLess sorts the same texts, so the kind letters at the front and inside
 * tree paths decide where a row stands.
 */
#include "browse/tree_file_entry.h"

#include <gtest/gtest.h>

namespace {

const std::string kZeros15(15, '0');

// The icon group is stored as a single character, so group 33 becomes '!', while the numbers after
// it have fixed widths. It uses ZeroPad itself, so a fault there shows up in that function's own
// test and not in the comparisons made with this tail.
std::string Tail(int group, int attr, int64_t time, int64_t size, int open, int level) {
  return "|" + std::string(1, static_cast<char>(group)) + ZeroPad(attr, 6) + ZeroPad(time, 11) + ZeroPad(size, 11) +
         ZeroPad(open, 1) + ZeroPad(level, 1);
}

TEST(TreeFileEntry, ZeroPadPadsAndMarksNegatives) {
  // The minus sign replaces the first character after padding: -7 at width 4 goes from 0007 to
  // -007, and -12345 becomes -2345. A positive number too long for its width is kept whole.
  struct Case {
    int64_t value;
    int width;
    const char* text;
  } cases[] = {{0, 4, "0000"},       {7, 4, "0007"}, {-7, 4, "-007"}, {12345, 4, "12345"},
               {-12345, 4, "-2345"}, {-5, 1, "-"},   {9, 1, "9"},     {2162687, 11, "00002162687"}};
  for (const Case& c : cases) EXPECT_EQ(ZeroPad(c.value, c.width), c.text) << c.value;
}

TEST(TreeFileEntry, ExtensionKeysAndGroups) {
  // A key is the dot and three upper-case characters, filled up with dots or cut: .c gives .C..
  // and .html gives .HTM. A dot in a folder name does not count, and an extension without a group
  // of its own falls back to 9.
  struct Case {
    const char* name;
    const char* key;
    int group;
  } cases[] = {{"x.exe", ".EXE", 10}, {"prog.c", ".C..", 26}, {"page.html", ".HTM", 34}, {"a.ICO", ".ICO", 33},
               {"a.zip", ".ZIP", 12}, {"a.st", ".ST.", 18},   {"a.db", ".DB.", 16},      {"a.pb", ".PB.", 16},
               {"a.ai", ".AI.", 11},  {"a.xyz", ".XYZ", 9},   {"noext", "", 9},          {"dir.d/file", "", 9},
               {"a.pcx", ".PCX", 42}, {"a.inf", ".INF", 43},  {"a.$$$", ".$$$", 17},     {"a.p", ".P..", 9},
               {"a.ani", ".ANI", 31}, {"a.icl", ".ICL", 32}};
  for (const Case& c : cases) {
    EXPECT_EQ(ExtensionKey(c.name), c.key) << c.name;
    EXPECT_EQ(ExtensionIconGroup(c.name), c.group) << c.name;
  }
}

TEST(TreeFileEntry, MaskTokensSplitAtBlanksAndCommasWithQuotes) {
  using V = std::vector<std::string>;
  // Quotes keep blanks and commas inside one token, and runs of separators yield no empty tokens.
  struct Case {
    const char* mask;
    V tokens;
  } cases[] = {{"*.ico *.cur", {"*.ico", "*.cur"}},
               {"*.ico,*.cur", {"*.ico", "*.cur"}},
               {"\"my icons*.ico\",*.cur", {"my icons*.ico", "*.cur"}},
               {"\"a,b\" c", {"a,b", "c"}},
               {" ,, ", {}},
               {"*.*", {"*.*"}}};
  for (const Case& c : cases) EXPECT_EQ(MaskTokens(c.mask), c.tokens) << c.mask;
  EXPECT_TRUE(MaskMatches("*.ICO", "logo.ico"));
  // README has no dot, so *.* has to mean every name here and not only names with an extension.
  EXPECT_TRUE(MaskMatches("*.*", "README"));
  EXPECT_FALSE(MaskMatches("*.cur", "logo.ico"));
}

TEST(TreeFileEntry, ApplyTextCaseTable) {
  // tcAuto raises the first letter after the start, a blank or either slash and lowers the rest.
  struct Case {
    const char* in;
    TspskinTreeTextCase textCase;
    const char* out;
  } cases[] = {{"my icons\\new", tcAuto, "My Icons\\New"},
               {"MY/ICONS", tcAuto, "My/Icons"},
               {"Mixed Case", tcLowerCase, "mixed case"},
               {"Mixed", tcUpperCase, "MIXED"},
               {"Mixed", tcNone, "Mixed"},
               {"  a", tcAuto, "  A"}};
  for (const Case& c : cases) EXPECT_EQ(ApplyTextCase(c.in, c.textCase), c.out) << c.in;
}

TEST(TreeFileEntry, FormatItemAndPathReadBack) {
  // In tree texts each folder part gets a G in front, and a file part gets H and 15 zeros, while
  // the text itself starts with G for both. A group number fills the first four digits of the key,
  // so 12 gives 0012 and eleven zeros. Names holding the tail's own | must still come back whole.
  struct Case {
    char kind;
    std::string name;
    bool tree;
    int groupNumber;
    std::string shown;  // text between the kind+key and the tail
    std::string key;
    char letter;
    std::string path;
    char lastKind;
  } cases[] = {
      {'H', "/d/file.ico", false, 0, "/d/file.ico", kZeros15, 'H', "/d/file.ico", 'D'},
      {'H', "/d/file.ico", false, 12, "/d/file.ico", "001200000000000", 'H', "/d/file.ico", 'D'},
      {'H', "/d/a|b\\c.ico", false, 0, "/d/a|b\\c.ico", kZeros15, 'H', "/d/a|b\\c.ico", 'D'},
      {'G', "/dir/sub/", true, 0, "/Gdir/Gsub/", kZeros15, 'G', "/dir/sub", 'G'},
      {'H', "/dir/sub/file.ext", true, 0, "/Gdir/Gsub/H" + kZeros15 + "file.ext", kZeros15, 'G', "/dir/sub/file.ext",
       'H'},
      {'H', "/f.ico", true, 0, "/H" + kZeros15 + "f.ico", kZeros15, 'G', "/f.ico", 'H'},
      {'B', "Desktop", true, 0, "Desktop/B", kZeros15, 'B', "Desktop", 'B'},
      {'D', "/", true, 0, "/", kZeros15, 'D', "/", 'D'},
      {'F', "..", false, 0, "..", kZeros15, 'F', "..", 'D'},
  };
  for (const Case& c : cases) {
    std::string text = FormatItem(c.kind, c.name, 33, 32, 123, 4567, 1, 3, c.tree, c.groupNumber);
    EXPECT_EQ(text, std::string(1, c.letter) + c.key + c.shown + Tail(33, 32, 123, 4567, 1, 3)) << c.name;
    char kind = 0;
    EXPECT_EQ(ItemTextPath(text, c.tree, &kind), c.path) << c.name;
    EXPECT_EQ(kind, c.lastKind) << c.name;
  }
  // A text too short to hold the key and the tail gives an empty path.
  EXPECT_EQ(ItemTextPath("short", false), "");
}

TEST(TreeFileEntry, TextOrderPutsKindsAndTreesInPlace) {
  auto t = [](char k, const std::string& n, bool tree) { return FormatItem(k, n, 8, 0, 0, 0, 0, 0, tree, 0); };
  // Normal view: drives, root, parent, folders, then files; case does not count.
  EXPECT_TRUE(ItemTextLess(t('D', "/", false), t('E', "\\", false)));
  EXPECT_TRUE(ItemTextLess(t('F', "..", false), t('G', "/a/Zeta", false)));
  // Compared byte by byte, Beta would come first, because capitals have lower codes.
  EXPECT_TRUE(ItemTextLess(t('G', "/a/alpha", false), t('G', "/a/Beta", false)));
  EXPECT_TRUE(ItemTextLess(t('G', "/a/zz", false), t('H', "/a/aa", false)));
  // Tree view: a folder stands directly above its contents, sub-folders before files.
  EXPECT_TRUE(ItemTextLess(t('G', "/a/", true), t('G', "/a/b/", true)));
  // The marks decide this: the texts run /Ga/Gb/ and /Ga/H..., and G sorts before H.
  EXPECT_TRUE(ItemTextLess(t('G', "/a/b/", true), t('H', "/a/file", true)));
  EXPECT_TRUE(ItemTextLess(t('H', "/a/zz", true), t('G', "/b/", true)));
}

TEST(TreeFileEntry, PackedDatesAndAttributes) {
  std::tm tm{};
  tm.tm_year = 120;
  tm.tm_mon = 5;
  tm.tm_mday = 15;
  tm.tm_hour = 13;
  tm.tm_min = 45;
  tm.tm_sec = 31;
  tm.tm_isdst = -1;
  int64_t packed = DosDateTime(std::mktime(&tm));
  // The date fills the upper 16 bits and the time the lower 16. Years count from 1980, so 2020 is
  // stored as 40, June as 6, and seconds are halved, so 31 becomes 15.
  EXPECT_EQ(packed, ((40LL << 9 | 6 << 5 | 15) << 16) | (13 << 11 | 45 << 5 | 15));
  std::string date, time;
  // The upper half is 0x0020, which is month 1 with day 0, and the lower half reads as hour 31, so
  // neither text can be formed.
  DosDateTimeTexts(0x20FFFF, date, time);
  EXPECT_EQ(date, "?");
  EXPECT_EQ(time, "?");
  DosDateTimeTexts(0x2010000, date, time);  // 1981 with month 0 is no date
  EXPECT_EQ(date, "?");
  DosDateTimeTexts(packed, date, time);
  EXPECT_NE(date, "?");
  EXPECT_NE(time, "?");
  EXPECT_EQ(AttributeLetters(faReadOnly | faHidden | faSysFile | faArchive), "RHSA");
  // The directory bit has no letter of its own.
  EXPECT_EQ(AttributeLetters(faHidden | faArchive | faDirectory), "HA");
  EXPECT_EQ(AttributeLetters(0), "");
}

}  // namespace
