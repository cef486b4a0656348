/*
 * Checks text parsing, path handling, folder creation, numbered file names and waiting, mostly
 * through tables of input and expected result. The file tests work in a TempDir and put real files
 * or folders in the way to force collisions and failures. Two tests run many threads against one
 * helper and look at the outcome only after joining them. The display depth is shared by the whole
 * process, so the test that changes it ends by setting it to 0.
 */
#include "common/shared_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <filesystem>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/folders.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

TEST(SharedHelpers, TextRoutines) {
  // 999 and 1000 lie on either side of the first separator, and 1234567 needs two.
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
  EXPECT_EQ(FormatThousands(0), "0");

  // Spaces are dropped even between digits, so "1 2" is 12, but one foreign character makes the
  // whole text 0: "12a" does not give 12. Hex is taken as a 32-bit pattern, so $FFFFFFFF is -1,
  // while decimal 2147483648 is one past the largest int and gives 0.
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {{"1 2", 12}, {"12a", 0}, {"", 0}, {"-34", -34}, {"$1F", 31}, {"$FFFFFFFF", -1},
              {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483648", -2147483647 - 1}, {"  7 ", 7}, {"-", 0}};
  for (const auto& c : ints) EXPECT_EQ(StrToIntSafe(c.text), c.value) << c.text;

  EXPECT_TRUE(HasWildcards("*.ico"));
  EXPECT_TRUE(HasWildcards("a?.bmp"));
  EXPECT_FALSE(HasWildcards("a.bmp"));
}

TEST(SharedHelpers, GetFieldTable) {
  // Fields count from 1, and an index of 0 or past the end gives the default. A run of separators
  // counts as one, so field 2 of "a,,b" is "b". Quotes protect spaces and commas, yet an empty
  // quoted field still gives the default.
  struct Case {
    const char* list;
    int n;
    const char* expected;
  } cases[] = {
      {"0,0,800,600", 3, "800"},  {"0,0,800,600", 5, "def"}, {"a,,b", 2, "b"},
      {"x \"a b,c\" y", 2, "a b,c"}, {"  a   b ", 2, "b"},    {"", 1, "def"},
      {"a,b", 0, "def"},          {"\"\",b", 1, "def"},       {"1, 2 ,3", 3, "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetField(c.list, c.n, "def"), c.expected) << c.list << " #" << c.n;
  // Lists longer than 255 characters still work.
  std::string longList(300, 'a');
  longList += ",z";
  EXPECT_EQ(GetField(longList, 2, ""), "z");
}

TEST(SharedHelpers, SplitBarText) {
  // The starting values are markers: "keep" must be cleared when there is no bar, while
  // "untouched" must survive until a second bar gives the third part something to hold.
  std::string first = "keep", second, rest = "untouched";
  SplitBarText("no bars", first, second, rest);
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "no bars");
  EXPECT_EQ(rest, "untouched");

  SplitBarText("Icons|*.ico", first, second, rest);
  EXPECT_EQ(first, "Icons");
  EXPECT_EQ(second, "*.ico");
  EXPECT_EQ(rest, "untouched");

  // Only the first two bars split, so the third stays inside the remainder.
  SplitBarText("a|b|c|d", first, second, rest);
  EXPECT_EQ(first, "a");
  EXPECT_EQ(second, "b");
  EXPECT_EQ(rest, "c|d");
}

TEST(SharedHelpers, PathTable) {
  // A slash is added only when the folder is not empty and does not already end in one.
  struct JoinCase {
    const char* folder;
    const char* name;
    const char* expected;
  } joins[] = {{"", "a.bmp", "a.bmp"}, {"/", "a.bmp", "/a.bmp"}, {"/T", "a.bmp", "/T/a.bmp"}, {"/T/", "a.bmp", "/T/a.bmp"}};
  for (const auto& c : joins) EXPECT_EQ(JoinPath(c.folder, c.name), c.expected);

  // The trailing slash goes, except for the root, where it is the whole folder. A bare file name
  // gives an empty text, not ".".
  struct FolderCase {
    const char* file;
    const char* expected;
  } folders[] = {{"/x.bmp", "/"}, {"/A/x.bmp", "/A"}, {"/A/B/x.bmp", "/A/B"}, {"x.bmp", ""}, {"rel/x.bmp", "rel"}};
  for (const auto& c : folders) EXPECT_EQ(ExtractFolder(c.file), c.expected) << c.file;
}

TEST(SharedHelpers, FolderAndPathTests) {
  TempDir dir;
  WriteText(dir.File("file.txt"), "x");
  EXPECT_TRUE(FolderExists(dir.Path()));
  EXPECT_TRUE(FolderExists(dir.Path() + "/"));
  EXPECT_TRUE(FolderExists(dir.Path() + "/*.txt"));  // wildcards test the folder part
  EXPECT_FALSE(FolderExists(dir.File("file.txt")));
  EXPECT_FALSE(FolderExists(""));
  EXPECT_TRUE(FolderExists("/"));
  EXPECT_TRUE(PathExists(dir.File("file.txt")));
  // Either spelling may match, so the test does not fix whether wildcards respect letter case.
  EXPECT_TRUE(PathExists(dir.Path() + "/*.TXT") || PathExists(dir.Path() + "/*.txt"));
  EXPECT_FALSE(PathExists(dir.Path() + "/*.bmp"));
  EXPECT_TRUE(DriveExists('/'));
  EXPECT_FALSE(DriveExists('C'));
}

TEST(SharedHelpers, ForceFolderMakesParentsAndHonoursTheErrorCode) {
  TempDir dir;
  int32_t code = 0;
  ForceFolder(dir.File("a/b/c/"), code);
  EXPECT_TRUE(fs::is_directory(dir.File("a/b/c")));
  EXPECT_EQ(code, 0);

  // A nonzero code on entry turns the call into a no-op: no folder is made and the 5 stays, so an
  // earlier error is not overwritten.
  int32_t pending = 5;
  ForceFolder(dir.File("skipped"), pending);
  EXPECT_FALSE(fs::exists(dir.File("skipped")));
  EXPECT_EQ(pending, 5);

  WriteText(dir.File("plain"), "x");
  // The code starts at 0, so the call does try; a file stands where a parent folder is needed, and
  // that is thrown.
  int32_t c2 = 0;
  EXPECT_THROW(ForceFolder(dir.File("plain/sub"), c2), EInOutError);
}

TEST(SharedHelpers, ForceFolderCountsARaceAsSuccess) {
  TempDir dir;
  std::string target = dir.File("deep/one/two/three");
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      // The exception must be caught inside the thread, because one that leaves a thread function
      // ends the whole program.
      try {
        int32_t code = 0;
        ForceFolder(target, code);
      } catch (...) {
        ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(fs::is_directory(target));
}

TEST(NumberedFileName, ReservesConsecutiveNames) {
  TempDir dir;
  std::string folder = dir.File("tmp");  // made on demand
  std::string name;
  ASSERT_TRUE(NumberedFileName(folder, "bmp", name));
  // The empty file made here is the reservation itself, which is why the next call moves on to 2.
  EXPECT_EQ(name, folder + "/00000001.bmp");
  EXPECT_TRUE(fs::exists(name));
  EXPECT_EQ(fs::file_size(name), 0u);
  ASSERT_TRUE(NumberedFileName(folder, "bmp", name));
  EXPECT_EQ(name, folder + "/00000002.bmp");

  // A folder of the candidate's name also counts as taken.
  fs::create_directory(folder + "/00000003.bmp");
  ASSERT_TRUE(NumberedFileName(folder, "bmp", name));
  EXPECT_EQ(name, folder + "/00000004.bmp");

  // The last argument is the number before the first candidate: 10 gives 11, although 5 is still
  // free.
  ASSERT_TRUE(NumberedFileNameFrom(folder, "bmp", name, 10));
  EXPECT_EQ(name, folder + "/00000011.bmp");

  // The counter goes in as the last number used and comes back as the one reserved. Numbers are
  // taken per extension, so this starts at 1 beside the existing .bmp files.
  int counter = 0;
  ASSERT_TRUE(NextNumberedFileName(folder, "$$$", name, counter));
  EXPECT_EQ(counter, 1);
  ASSERT_TRUE(NextNumberedFileName(folder, "$$$", name, counter));
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(name, folder + "/00000002.$$$");
}

TEST(NumberedFileName, NeverHandsOutTheSameNameTwice) {
  // Many threads at once stand in for several processes: every name must be unique and
  // no reserved file may be truncated by a later reservation.
  TempDir dir;
  std::vector<std::string> names(64);
  std::vector<std::thread> threads;
  for (int i = 0; i < 64; ++i)
    threads.emplace_back([&, i] {
      std::string n;
      // Each thread writes only its own slot, so no lock is needed. A failed reservation leaves an
      // empty text, which sorts to the front and is caught by the last check.
      if (NumberedFileName(dir.Path(), "tmp", n)) names[i] = n;
    });
  for (auto& t : threads) t.join();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  EXPECT_FALSE(names.front().empty());
}

TEST(NumberedFileName, EndsWhenTheNumbersRunOut) {
  TempDir dir;
  std::string name;
  // No int follows 2147483647, so the call must report failure instead of wrapping round.
  EXPECT_FALSE(NumberedFileNameFrom(dir.Path(), "bmp", name, 2147483647));
  WriteText(dir.File("99999999.bmp"), "");
  // 99999999 is the next number but is taken, so the result is 100000000: eight digits are a
  // minimum width, not a limit.
  int counter = 99999998;
  ASSERT_TRUE(NextNumberedFileName(dir.Path(), "bmp", name, counter));
  EXPECT_EQ(counter, 100000000);
  EXPECT_EQ(name, dir.File("100000000.bmp"));
}

TEST(NumberedFileName, UnwritableFolderFallsBackToTheUserTempFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  std::string locked = dir.File("locked");
  fs::create_directory(locked);
  ::chmod(locked.c_str(), 0500);
  std::string name;
  ASSERT_TRUE(NumberedFileName(locked, "bmp", name));
  EXPECT_EQ(ExtractFolder(name), UserTempFolder());
  // The fallback file lies outside the TempDir, so it has to be removed here.
  fs::remove(name);
  int counter = 0;
  // This variant has no fallback folder and throws instead.
  EXPECT_THROW(NextNumberedFileName(locked, "bmp", name, counter), EInOutError);
}

TEST(NumberedFileName, AFileInPlaceOfTheFolderFallsBack) {
  // Works for root too: the folder cannot be made because a file has its name.
  TempDir dir;
  WriteText(dir.File("notafolder"), "x");
  std::string name;
  ASSERT_TRUE(NumberedFileName(dir.File("notafolder/sub"), "bmp", name));
  EXPECT_EQ(ExtractFolder(name), UserTempFolder());
  fs::remove(name);
}

TEST(SharedHelpers, DisplayColorCountFollowsTheDepth) {
  // Up to 8 bits the count is two to the power of the depth; from 16 bits on it is 16777216, so 16
  // bits does not give 65536.
  struct Case {
    int bits;
    int colors;
  } cases[] = {{1, 2}, {4, 16}, {8, 256}, {16, 16777216}, {24, 16777216}, {32, 16777216}};
  for (const auto& c : cases) {
    SetDisplayBitsPerPixel(c.bits);
    EXPECT_EQ(DisplayColorCount(), c.colors) << c.bits;
  }
  SetDisplayBitsPerPixel(0);
}

TEST(SharedHelpers, DelayLetsEventsRunAndBusyWaitDoesNot) {
  bool fired = false;
  // A zero timer is due at once but fires only when events are processed, so it tells the two
  // kinds of waiting apart.
  QTimer::singleShot(0, [&] { fired = true; });
  BusyWait(5);
  EXPECT_FALSE(fired);
  Delay(5);
  EXPECT_TRUE(fired);
}
