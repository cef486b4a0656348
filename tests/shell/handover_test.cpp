/*
 * Checks the text form in which command-line arguments are handed over: BuildHandOverTexts ends
 * each name with "|" and puts a NUL after a "|" that belongs to a name, and SplitHandOverText
 * reads the names back. Two tests send names through both and compare them with the arguments, so
 * the two functions have to change together. The cutting functions shorten a text in place and
 * must count names as the matching splitter does. The remaining tests take arguments before that
 * step: made absolute, parted from an icon number, or read as a start switch.
 */
#include <gtest/gtest.h>

#include "shell/handover.h"

namespace {

using Texts = std::vector<std::string>;

TEST(HandOverText, BuiltFromTheArgumentsInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    Texts expected;
  };
  // Each argument is compared with the one before it, starting from the program's path, which is
  // itself not sent; that is why a second "/p" goes, while "a", "b", "a" stays whole. The last
  // text needs its length of 18, since a plain literal would end at the NUL.
  const Case cases[] = {
      {"no arguments send nothing", {"/usr/bin/tessarine"}, {}},
      {"a repeated argument is left out", {"/p", "a.ico", "a.ico", "b.ico"}, {"a.ico|b.ico|"}},
      {"the program's own path as first argument is left out", {"/p", "/p", "x.ico"}, {"x.ico|"}},
      {"only neighbours are compared", {"/p", "a", "b", "a"}, {"a|b|a|"}},
      {"the comparison is case-sensitive", {"/p", "A.ico", "a.ico"}, {"A.ico|a.ico|"}},
      {"icon numbers travel with the name", {"/p", "lib.icl,3"}, {"lib.icl,3|"}},
      {"switches travel like names", {"/p", "/r"}, {"/r|"}},
      {"a \"|\" inside a name is marked by a NUL",
       {"/p", "/d/a|b.ico", "c.ico"},
       {std::string("/d/a|\0b.ico|c.ico|", 18)}},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildHandOverTexts(c.argv), c.expected) << c.what;
}

TEST(HandOverText, LongListsAreCutBetweenNamesNeverInside) {
  std::vector<std::string> argv{"/p"};
  // Each name is 37 or 38 bytes plus its bar, 1,550 in all, so one text cannot hold the list.
  for (int i = 0; i < 40; ++i) argv.push_back("/home/user/pictures/icon-number-" + std::to_string(i) + ".ico");
  Texts texts = BuildHandOverTexts(argv);
  // With a single text the checks below would pass without any cut having been made.
  ASSERT_GT(texts.size(), 1u);
  std::vector<std::string> names;
  for (const std::string& t : texts) {
    EXPECT_LE(t.size(), kHandOverTextLimit);
    EXPECT_EQ(t.back(), '|');
    // Each text is split by itself: a name running over into the next text would lose its first
    // part, because text after the last bar is dropped.
    for (const std::string& n : SplitHandOverText(t)) names.push_back(n);
  }
  EXPECT_EQ(names, std::vector<std::string>(argv.begin() + 1, argv.end()));
}

TEST(HandOverText, ANameLongerThanTheLimitTravelsAloneAndWhole) {
  // At 305 characters the name exceeds the limit alone, so kHandOverTextLimit bounds a text only
  // while its names fit. The short neighbours get texts of their own, which keeps the order.
  std::string longName = "/" + std::string(300, 'x') + ".ico";
  Texts texts = BuildHandOverTexts({"/p", "a.ico", longName, "b.ico"});
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "a.ico|");
  EXPECT_EQ(texts[1], longName + "|");
  EXPECT_EQ(texts[2], "b.ico|");
}

TEST(HandOverText, SplitKeepsOrderAndCase) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  // In the NUL case the first two bars are each followed by a NUL and join the name, giving
  // "a||b"; the third bar ends it, and the fourth ends an empty name.
  const Case cases[] = {
      {"a.ico|b.ico|", {"a.ico", "b.ico"}},
      {"/Home/A.ico|", {"/Home/A.ico"}},
      {"a.ico|trailing", {"a.ico"}},
      {"no bar at all", {}},
      {"", {}},
      {"tessarine.ico|b.ico|", {}},  // begins with the product name: not a list
      {"Tessarine.ico|b.ico|", {"Tessarine.ico", "b.ico"}},
      {"a||b|", {"a", "", "b"}},
      {std::string("a|\0|\0b||", 8), {"a||b", ""}},  // "|" and NUL belong to the name
      {"x.icl,3|", {"x.icl,3"}},                     // not split at the comma
  };
  for (const Case& c : cases) EXPECT_EQ(SplitHandOverText(c.text), c.names) << c.text;
}

// Names holding "|" anywhere arrive whole, alone or among others, in texts cut to the limit.
TEST(HandOverText, NamesWithBarsArriveWhole) {
  // The bar may lead, trail or be the whole name. The longest name has 209 characters, 211 with
  // its NUL and closing bar, and must still fit the limit checked below. No two neighbours are
  // equal, so none is left out as a repeat.
  const std::vector<std::string> argv = {"/p", "/d/a|b.ico",   "|lead.ico", "trail|",
                                         "|",  "/d/plain.ico", "||",        "/d/" + std::string(200, 'x') + "|y.ico"};
  std::vector<std::string> names;
  for (const std::string& text : BuildHandOverTexts(argv)) {
    EXPECT_LE(text.size(), kHandOverTextLimit) << text;
    for (const std::string& n : SplitHandOverText(text)) names.push_back(n);
  }
  EXPECT_EQ(names, std::vector<std::string>(argv.begin() + 1, argv.end()));
}

TEST(HandOverText, OpenUrlMacroLinesUnchanged) {
  // Either line ending closes a name, empty lines give none, and upper and lower case are kept.
  EXPECT_EQ(SplitOpenUrlMacro("/a/One.ico\r\n/b/two.ICO\n\n"), (std::vector<std::string>{"/a/One.ico", "/b/two.ICO"}));
  EXPECT_TRUE(SplitOpenUrlMacro("").empty());
}

TEST(HandOverText, TextsAndRequestsAreCutAfterTheNamesAllowed) {
  struct Case {
    bool macro;
    std::string text;
    size_t maxNames;
    std::string kept;
    size_t names;
  };
  // For "a\n\n\r\nb\nc" with two names allowed, "a" is the first, the empty lines are passed over,
  // "b" is the second, and the cut falls after its line ending. A text that begins with the
  // product name holds no names, so it stays whole and counts 0.
  const Case cases[] = {
      {false, "a|b|c|", 2, "a|b|", 2},
      {false, "a|b|c|", 3, "a|b|c|", 3},
      {false, "a|b|tail", 2, "a|b|tail", 2},  // the tail is no name: nothing to cut
      {false, "a|b|c|", 0, "", 0},
      {false, "a||b|", 2, "a||", 2},                                        // an empty name still counts
      {false, std::string("a|\0b|c|", 7), 1, std::string("a|\0b|", 5), 1},  // "|" and NUL end no name
      {false, "tessarine|a|b|", 1, "tessarine|a|b|", 0},
      {true, "a\nb\r\nc", 2, "a\nb\r\n", 2},
      {true, "a\n\n\r\nb\nc", 2, "a\n\n\r\nb\n", 2},  // empty lines are no names
      {true, "a\nb", 5, "a\nb", 2},
      {true, "a\nb", 0, "", 0},
  };
  for (const Case& c : cases) {
    // The cut works on the string it is given, so the case's own text stays intact for the
    // messages.
    std::string text = c.text;
    const size_t names = c.macro ? CutOpenUrlMacro(text, c.maxNames) : CutHandOverText(text, c.maxNames);
    EXPECT_EQ(text, c.kept) << c.text;
    EXPECT_EQ(names, c.names) << c.text;
    // What is kept splits into exactly the names counted.
    EXPECT_EQ(c.macro ? SplitOpenUrlMacro(text).size() : SplitHandOverText(text).size(), c.names) << c.text;
  }
}

TEST(HandOverText, RelativeArgumentsBecomeAbsolute) {
  // A leading "/" marks an argument as already absolute, which also lets switches such as "/r"
  // through unchanged.
  EXPECT_EQ(AbsoluteArgument("a.ico", "/home/u"), "/home/u/a.ico");
  EXPECT_EQ(AbsoluteArgument("a.ico", "/home/u/"), "/home/u/a.ico");
  EXPECT_EQ(AbsoluteArgument("/r", "/home/u"), "/r");
  EXPECT_EQ(AbsoluteArgument("", "/home/u"), "");
}

TEST(FileArgumentTest, IconNumberAfterTheFirstComma) {
  struct Case {
    const char* argument;
    const char* file;
    int index;
  };
  // An index of -1 means no icon number. Text after the first comma that does not read as an int,
  // such as "h.icl,2" or 99999999999, leaves the whole argument as the file name.
  const Case cases[] = {
      {"a.icl,3", "a.icl", 3},
      {"b.icl", "b.icl", -1},
      {"x.ico,abc", "x.ico,abc", -1},        // not a number: the whole text
      {"c.exe,12\"", "c.exe", 12},           // trailing quote dropped before the number is read
      {"d.dll, 4", "d.dll", 4},
      {"e.icl,-1", "e.icl", -1},
      {"f.icl,", "f.icl,", -1},
      {"g,h.icl,2", "g,h.icl,2", -1},        // text after the first comma is not a number
      {"big.icl,99999999999", "big.icl,99999999999", -1},
      {"/t", "/t", -1},
  };
  for (const Case& c : cases) {
    FileArgument fa = ParseFileArgument(c.argument);
    EXPECT_EQ(fa.fileName, c.file) << c.argument;
    EXPECT_EQ(fa.iconIndex, c.index) << c.argument;
  }
}

TEST(StartSwitchTest, FirstArgumentOnlyAndExact) {
  struct Case {
    std::vector<std::string> argv;
    StartSwitch expected;
  };
  // Letter case is ignored, but a trailing space, a "-" or a place after the first argument gives
  // None.
  const Case cases[] = {
      {{"p"}, StartSwitch::None},         {{"p", "/r"}, StartSwitch::ResetSettings},
      {{"p", "/R"}, StartSwitch::ResetSettings}, {{"p", "/h"}, StartSwitch::Help},
      {{"p", "/H"}, StartSwitch::Help},   {{"p", "/b"}, StartSwitch::Bail},
      {{"p", "/B"}, StartSwitch::Bail},   {{"p", "/t"}, StartSwitch::Trace},
      {{"p", "/T"}, StartSwitch::Trace},  {{"p", "a.ico", "/r"}, StartSwitch::None},
      {{"p", "/r "}, StartSwitch::None},  {{"p", "-r"}, StartSwitch::None},
  };
  for (const Case& c : cases) EXPECT_EQ(StartSwitchOf(c.argv), c.expected) << c.argv.back();
}

}  // namespace
