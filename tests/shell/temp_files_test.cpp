/*
 * Checks small file helpers against folders made for each test: clearing old temporary files,
 * pulling one cursor out of a library and gathering save folders. The cursor code is tested twice,
 * first on a hand-made library whose bytes are known in advance, then on one that is built,
 * written to disk and opened again. Cursors are numbered from 0 straight through the groups, so
 * index 3 falls in the second group both times.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/temp_files.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The names that go have eight digits beginning with 000 and a .bmp, .avi or .$$$ ending, whatever
// its letter case. 12345678.bmp has the digits but not the zeros, so it stays.
TEST(TempFiles, OnlyTheProgramsNumberedFilesAreDeleted) {
  TempDir temp, viewers;
  struct Case {
    const char* name;
    bool deleted;
  };
  const Case cases[] = {
      {"00000007.bmp", true},  {"00000012.$$$", true}, {"00099991.bmp", true}, {"00000001.BMP", true},
      {"00000002.Avi", true},  {"12345678.bmp", false}, {"000.bmp", false},    {"000 holiday.bmp", false},
      {"0000001a.bmp", false}, {"00000003.png", false}, {"00000004.bmp.keep", false},
  };
  for (const Case& c : cases) WriteText(temp.File(c.name), "x");
  // A folder whose name matches is left alone and does not stop the pass.
  fs::create_directory(temp.File("00000005.bmp"));
  WriteText(viewers.File("Collection.Exe"), "x");
  WriteText(viewers.File("other.exe"), "x");
  WriteText(viewers.File("notes.txt"), "x");

  int deleted = DeleteOldTempFiles(temp.Path(), viewers.Path());
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(temp.File(c.name)), c.deleted) << c.name;
  EXPECT_TRUE(fs::is_directory(temp.File("00000005.bmp")));
  EXPECT_FALSE(fs::exists(viewers.File("Collection.Exe")));
  EXPECT_FALSE(fs::exists(viewers.File("other.exe")));
  EXPECT_TRUE(fs::exists(viewers.File("notes.txt")));
  // Five files from the table plus the two programs in the viewers folder.
  EXPECT_EQ(deleted, 7);
}

TEST(TempFiles, MissingFoldersAndLinksAreHarmless) {
  EXPECT_EQ(DeleteOldTempFiles("/nonexistent/tessarine", ""), 0);
  TempDir temp, elsewhere;
  WriteText(elsewhere.File("precious.bmp"), "keep");
  fs::create_symlink(elsewhere.File("precious.bmp"), temp.File("00000009.bmp"));
  DeleteOldTempFiles(temp.Path(), "");
  // symlink_status looks at the link itself; plain exists would follow it and answer for
  // precious.bmp instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp.File("00000009.bmp"))));
  EXPECT_TRUE(fs::exists(elsewhere.File("precious.bmp")));  // a link goes, never its target
}

// Two groups: three cursors, then one.
class FakeLibrary : public CursorLibrary {
 public:
  int GroupCount() const override { return 2; }
  std::vector<LibraryGroupEntry> GroupEntries(int group) const override {
    std::vector<LibraryGroupEntry> entries;
    int count = group == 0 ? 3 : 1;
    for (int i = 0; i < count; ++i) {
      LibraryGroupEntry e;
      // Ids run 1, 2, 3 in group 0 and 11 in group 1, so the first image byte tells which entry
      // was looked up.
      uint16_t id = static_cast<uint16_t>(group * 10 + i + 1);
      e.bytes[0] = 32;
      e.bytes[1] = 32;
      e.bytes[4] = 5;  // hot spot x in a cursor
      e.bytes[6] = 7;  // hot spot y
      e.bytes[8] = 4;  // byte count (low 16 bits used)
      e.bytes[10] = 1; // high bits ignored
      e.bytes[12] = static_cast<uint8_t>(id);
      entries.push_back(e);
    }
    return entries;
  }
  std::vector<uint8_t> ImageData(uint16_t id) const override {
    return {static_cast<uint8_t>(id), 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
  }
};

TEST(LibraryCursor, CountedAcrossGroups) {
  FakeLibrary lib;
  std::vector<uint8_t> third = LibraryCursorBytes(lib, 3);
  // 22 header bytes plus the 4 image bytes the entry asks for; the last two that ImageData returns
  // are dropped.
  ASSERT_EQ(third.size(), 26u);
  // The entry's first 12 bytes are carried over as they stand, so the size field still reads 4, 0,
  // 1, 0. The id that followed them gives way to the image offset, 22.
  const std::vector<uint8_t> header{0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 5, 0, 7, 0, 4, 0, 1, 0, 22, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(third.begin(), third.begin() + 22), header);
  EXPECT_EQ(third[22], 11);  // the second group's image
  EXPECT_EQ(LibraryCursorBytes(lib, 0)[22], 1);
  EXPECT_TRUE(LibraryCursorBytes(lib, 4).empty());
  EXPECT_TRUE(LibraryCursorBytes(lib, -1).empty());

  TempDir dir;
  EXPECT_TRUE(ExtractLibraryCursor(lib, dir.File("c.cur"), 2));
  EXPECT_EQ(ReadBytes(dir.File("c.cur")), LibraryCursorBytes(lib, 2));
  EXPECT_FALSE(ExtractLibraryCursor(lib, dir.File("none.cur"), 4));
  EXPECT_FALSE(fs::exists(dir.File("none.cur")));
}

TEST(UserTools, NameWithoutTheAccelerator) {
  EXPECT_EQ(UserToolName("&Notes"), "Notes");
  EXPECT_EQ(UserToolName("Notes"), "Notes");
  EXPECT_EQ(UserToolName("&&x"), "&x");
  EXPECT_EQ(UserToolName(""), "");
  EXPECT_FALSE(StartUserProgram(""));
  EXPECT_FALSE(StartUserProgram("/nonexistent/tool"));
}

}  // namespace

#include "formats/icon_library.h"

namespace {

// Builds a 16 by 16 image of 1128 bytes: 40 of header, 1024 of colour and 64 of mask. Each mask
// row takes 4 bytes because its 16 bits are padded to 32.
std::vector<uint8_t> ImageBytes(uint8_t shade) {
  std::vector<uint8_t> b(40, 0);
  b[0] = 40;
  b[4] = 16;   // width
  b[8] = 32;   // height of colour rows and mask
  b[12] = 1;   // planes
  b[14] = 32;  // bits
  for (int i = 0; i < 16 * 16; ++i) b.insert(b.end(), {shade, shade, shade, 0xFF});
  b.insert(b.end(), 64, 0);
  return b;
}

// A real icon library: a first group of three images, a second of one.
TEST(LibraryCursor, ReadFromAnIconLibrary) {
  std::vector<LibraryImage> images;
  for (int i = 0; i < 4; ++i) {
    LibraryImage img;
    // Shades 10 to 13 make the images differ, so comparing bytes also proves the right one was
    // found.
    img.data = ImageBytes(static_cast<uint8_t>(10 + i));
    img.width = img.height = 16;
    img.colors = 32;
    img.bitCount = 32;
    img.groupKey = i < 3 ? 1 : 2;
    img.name = i < 3 ? "First" : "Second";
    images.push_back(img);
  }
  TempDir dir;
  WriteBytes(dir.File("interface.cul"), BuildDocumentLibrary(images));
  std::unique_ptr<CursorLibrary> lib = OpenCursorLibrary(dir.File("interface.cul"));
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->GroupCount(), 2);
  std::vector<uint8_t> fourth = LibraryCursorBytes(*lib, 3);
  ASSERT_EQ(fourth.size(), 22u + images[3].data.size());
  EXPECT_EQ(fourth[2], 1);
  EXPECT_EQ(fourth[18], 22);
  EXPECT_EQ(std::vector<uint8_t>(fourth.begin() + 22, fourth.end()), images[3].data);
  std::vector<uint8_t> first = LibraryCursorBytes(*lib, 0);
  // Ends the test if the result is too short, since stepping 22 past the start of a shorter vector
  // is undefined.
  ASSERT_GT(first.size(), 22u);
  EXPECT_EQ(std::vector<uint8_t>(first.begin() + 22, first.end()), images[0].data);
  EXPECT_TRUE(LibraryCursorBytes(*lib, 4).empty());

  // A file that is not a library is reported, not read wild.
  WriteText(dir.File("bad.cul"), "not a library at all");
  EXPECT_ANY_THROW(OpenCursorLibrary(dir.File("bad.cul")));
}

}  // namespace

// Order is that of first appearance: /a and /b come from the recent files, then /c is added. The
// second /a and /b, the empty string and plain.ico, which has no folder part, add nothing.
TEST(KnownSaveFolders, RecentFilesFoldersThenTheGivenOnesEachOnce) {
  EXPECT_EQ(KnownSaveFolders({"/a/x.ico", "/b/y.icl", "/a/z.ico", "plain.ico"}, {"/c", "", "/b"}),
            (std::vector<std::string>{"/a", "/b", "/c"}));
  EXPECT_TRUE(KnownSaveFolders({}, {""}).empty());
}
