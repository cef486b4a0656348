/*
 * Runs the file list widget against a real folder tree made anew for each test. The flat listing
 * is compared with what a small Python script reads from the same folder, so names, sizes, packed
 * times and order are checked by a second implementation. Other tests drive navigation, recursive
 * search, the tree view, selection and columns through Refresh, SetDirectory and Reload, then look
 * rows up by path. Options are set before one of these calls, since the tests expect their effect
 * only after the list has been filled again.
 */
#include "browse/tree_file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A small tree with hidden names, mixed case, a symlink loop and files of several types.
class TreeFileListTest : public ::testing::Test {
 protected:
  // Files with the same extension differ in size, so a total shows which of them were counted. The
  // link in alpha/deep points back at the root, so a search that followed it would meet the same
  // files again under ever longer paths.
  void SetUp() override {
    root_ = dir_.Path();
    for (const char* d : {"alpha", "Beta", ".hidden_dir", "alpha/deep"}) fs::create_directories(root_ + "/" + d);
    const std::pair<const char*, size_t> files[] = {
        {"b.ICO", 1234567},      {"a.ico", 10},           {"c.cur", 20},    {"d.txt", 5},
        {".hid.ico", 7},         {"My File.ico", 3},      {"a.ico.bak", 1}, {"alpha/x.ico", 4},
        {"alpha/deep/y.ico", 6}, {".hidden_dir/z.ico", 2}};
    for (const auto& [name, size] : files) WriteText(root_ + "/" + name, std::string(size, 'x'));
    fs::create_directory_symlink(root_, root_ + "/alpha/deep/loop");
    list_.Drives = {{"/", 2}};
  }

  // What python3 sees in the folder: one line "kind|path|size|packed" per entry, in the
  // order the list keeps (case-blind, the separator taking part in the comparison).
  std::vector<std::string> PythonListing(const std::string& folder, const std::string& masks, bool hidden) {
    // Masks arrive separated by tabs because a mask may itself contain a blank. Folders are listed
    // whatever the masks say, with size 0, and times are packed in local time with halved seconds,
    // as DosDateTime packs them. The sort compares kind and path without case and falls back to
    // the exact path, so names differing only in case keep a fixed order.
    std::string script =
        "import os, sys, fnmatch, time\n"
        "folder, masks, hidden = sys.argv[1], sys.argv[2].split('\\t'), sys.argv[3] == '1'\n"
        "def packed(t):\n"
        "  l = time.localtime(int(t))\n"
        "  return ((l.tm_year - 1980) << 25 | l.tm_mon << 21 | l.tm_mday << 16 |\n"
        "          l.tm_hour << 11 | l.tm_min << 5 | l.tm_sec // 2)\n"
        "rows = []\n"
        "for e in os.scandir(folder):\n"
        "  if e.name.startswith('.') and not hidden: continue\n"
        "  st = e.stat()\n"
        "  p = os.path.join(folder, e.name)\n"
        "  if e.is_dir():\n"
        "    rows.append(('G', p, 0, packed(st.st_mtime)))\n"
        "  elif any(m == '*.*' or fnmatch.fnmatchcase(e.name.lower(), m.lower()) for m in masks):\n"
        "    rows.append(('H', p, st.st_size, packed(st.st_mtime)))\n"
        "rows.sort(key=lambda r: ((r[0] + r[1]).lower(), r[1]))\n"
        "for r in rows: print('%s|%s|%d|%d' % r)\n";
    WriteText(scripts_.File("list.py"), script);
    std::string out;
    // The arguments stand in single quotes for the shell, so folder and masks must not contain
    // one.
    EXPECT_EQ(RunCommand("/usr/bin/python3 '" + scripts_.File("list.py") + "' '" + folder + "' '" + masks + "' " +
                             (hidden ? "1" : "0"),
                         &out),
              0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Kinds are compared as letters: D, E and F come before G, so the default drops the drive, root
  // and parent rows, which the Python listing does not have.
  std::vector<std::string> Listed(char from = 'G') {
    std::vector<std::string> lines;
    for (int i = 0; i < list_.ItemCount(); ++i) {
      const TreeFileEntry* e = list_.Entry(i);
      if (e->Kind < from) continue;
      lines.push_back(std::string(1, e->Kind) + "|" + list_.GetItemPath(i) + "|" + std::to_string(e->Size) + "|" +
                      std::to_string(e->Time));
    }
    return lines;
  }

  std::string Kinds() {
    std::string kinds;
    for (int i = 0; i < list_.ItemCount(); ++i) kinds += list_.GetItemKind(i);
    return kinds;
  }

  // Returns -1 when the path is not listed. Row numbers change whenever the list is filled, so the
  // tests look a row up again after each change instead of keeping its number.
  int Find(const std::string& path) {
    for (int i = 0; i < list_.ItemCount(); ++i)
      if (list_.GetItemPath(i) == path) return i;
    return -1;
  }

  TempDir dir_;
  // The script lives in a folder of its own, otherwise list.py would itself turn up in the listing
  // for *.*.
  TempDir scripts_;
  std::string root_;
  tspskintreefilelist list_;
};

TEST_F(TreeFileListTest, ListingMatchesPythonForMasksAndHiddenFiles) {
  struct Case {
    const char* mask;
    const char* tokens;  // as python gets them, tab-separated
    bool hidden;
  } cases[] = {{"*.*", "*.*", false},
               {"*.ico *.cur", "*.ico\t*.cur", false},
               {"*.ico,*.cur", "*.ico\t*.cur", true},
               {"\"my file*\"", "my file*", false}};
  for (const Case& c : cases) {
    list_.ShowSystemFiles = c.hidden;
    ASSERT_EQ(list_.Refresh(c.mask, root_), 0);
    EXPECT_EQ(Listed(), PythonListing(root_, c.tokens, c.hidden)) << c.mask;
    // A sub-folder offers the drive, the root and the parent entries before its folders.
    EXPECT_EQ(Kinds().substr(0, 3), "DEF");
  }
  list_.SetTextCase(tcAuto);
  // The last case left the mask "my file*" in force, so this file is still listed. Its row is
  // found by the real path, whatever letter case is shown.
  EXPECT_EQ(list_.item(Find(root_ + "/My File.ico"))->text(), "My File.ico");
}

TEST_F(TreeFileListTest, DriveRootHasNoParentEntries) {
  list_.ListDetails = ldsDrives | ldsDirectories;
  list_.SetDirectory("/");
  EXPECT_EQ(list_.Directory(), "/");
  EXPECT_EQ(Kinds().find_first_of("EF"), std::string::npos);
  list_.FreeNavigation = false;
  list_.RootFolder = "/nowhere-else";
  list_.SetDirectory(root_);
  EXPECT_EQ(Kinds().find_first_of("EF"), std::string::npos);
  list_.RootFolder = root_;
  list_.Reload();
  // DF with no E between means the root entry is missing while the parent entry is there. Dropping
  // drive changes below removes the D row too, so F moves to the front.
  EXPECT_EQ(Kinds().substr(0, 2), "DF");
  list_.AllowDriveChange = false;
  list_.Reload();
  EXPECT_EQ(Kinds()[0], 'F');
}

TEST_F(TreeFileListTest, ParentEntryGoesUpAndFocusesTheFolderLeft) {
  list_.SetDirectory(root_ + "/alpha/deep");
  list_.SetDirectory("..");
  EXPECT_EQ(list_.Directory(), root_ + "/alpha");
  ASSERT_GE(list_.currentRow(), 0);
  // Going up makes the folder just left the current row, so the user keeps their place.
  EXPECT_EQ(list_.GetItemPath(list_.currentRow()), root_ + "/alpha/deep");
  list_.SetDirectory("\\");
  EXPECT_EQ(list_.Directory(), "/");
}

TEST_F(TreeFileListTest, DuplicatesAreListedOnceAndCountedOnce) {
  // a.ico matches all three masks but may be listed once. The four files are a.ico, b.ICO, My
  // File.ico and a.ico.bak; .hid.ico stays out as hidden.
  list_.Refresh("*.ico *.ICO a.*", root_);
  int count = 0;
  for (int i = 0; i < list_.ItemCount(); ++i) count += list_.GetItemPath(i) == root_ + "/a.ico";
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list_.FileCount, 2 + 4);  // two shown folders, four distinct files
  EXPECT_EQ(list_.TotalSize, 10 + 1234567 + 3 + 1);
}

TEST_F(TreeFileListTest, InvertedOrderReversesFilesOnly) {
  list_.ListOrder = flsInverted;
  list_.Refresh("*.ico *.cur", root_);
  std::vector<std::string> python = PythonListing(root_, "*.ico\t*.cur", false);
  std::vector<std::string> folders, files;
  // Splitting keeps Python's order in both groups, so only the files need turning round: a.ico,
  // b.ICO, c.cur, My File.ico becomes My File.ico, c.cur, b.ICO, a.ico.
  for (const std::string& line : python) (line[0] == 'G' ? folders : files).push_back(line);
  std::reverse(files.begin(), files.end());
  folders.insert(folders.end(), files.begin(), files.end());
  EXPECT_EQ(Listed(), folders);
}

TEST_F(TreeFileListTest, RecursiveSearchSkipsTheSymlinkLoop) {
  list_.SearchMode = smsSubDirectories;
  list_.Refresh("*.ico", root_);
  std::vector<std::string> paths;
  for (int i = 0; i < list_.ItemCount(); ++i)
    if (list_.GetItemKind(i) == 'H') paths.push_back(list_.GetItemPath(i));
  // Sorted by bytes to leave the list's own order out of this test; capital M therefore comes
  // first. The file in .hidden_dir is not expected.
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> expected = {root_ + "/My File.ico", root_ + "/a.ico", root_ + "/alpha/deep/y.ico",
                                       root_ + "/alpha/x.ico", root_ + "/b.ICO"};
  EXPECT_EQ(paths, expected);
  // The record of a file found below the folder carries its full path.
  TspskinItemInfo info;
  ASSERT_TRUE(list_.FillItemRecord(Find(root_ + "/alpha/deep/y.ico"), info));
  EXPECT_EQ(info.Path, root_ + "/alpha/deep/y.ico");
  EXPECT_EQ(info.Name, "y.ico");
}

TEST_F(TreeFileListTest, RefreshOfAMissingFolderRollsBack) {
  list_.Refresh("*.ico", root_);
  std::vector<std::string> before = list_.ItemTexts();
  // The failure is told only by the return value: mask, folder and rows stay as they were, and
  // LastError reads 0 afterwards.
  EXPECT_NE(list_.Refresh("*.cur", root_ + "/missing"), 0);
  EXPECT_EQ(list_.FileMask(), "*.ico");
  EXPECT_EQ(list_.Directory(), root_);
  EXPECT_EQ(list_.ItemTexts(), before);
  EXPECT_EQ(list_.LastError, 0);
}

TEST_F(TreeFileListTest, TreeOpensClosesAndRebuilds) {
  list_.TreeView = true;
  list_.ListDetails = ldsDirectories | ldsFiles;
  list_.Refresh("*.ico", root_ + "/alpha/deep");
  EXPECT_EQ(list_.Directory(), root_ + "/alpha/deep");
  int alpha = Find(root_ + "/alpha");
  int deep = Find(root_ + "/alpha/deep");
  int y = Find(root_ + "/alpha/deep/y.ico");
  ASSERT_GE(alpha, 0);
  ASSERT_GE(deep, 0);
  ASSERT_GE(y, 0);
  EXPECT_LT(alpha, deep);
  EXPECT_LT(deep, y);
  EXPECT_EQ(list_.GetItemOpen(alpha), 1);
  EXPECT_EQ(list_.GetItemIconGroup(deep), 29);
  // In tree texts a file's first letter is G like a folder's, so its real kind is taken from the
  // mark before the last path part.
  EXPECT_EQ(list_.GetTreeKind(y), 'H');
  EXPECT_EQ(list_.GetItemLevel(y), list_.GetItemLevel(deep) + 1);
  // Beta is listed although it was not on the way to deep, because opening a folder shows its
  // neighbours as well.
  EXPECT_GE(Find(root_ + "/Beta"), 0);

  // Clicking the open current folder closes it and drops what was below it.
  list_.setCurrentRow(Find(root_ + "/alpha"));
  // The click is imitated by the current row together with a level one below alpha's, so both must
  // be set before SetDirectory.
  list_.TreeLevel = list_.GetItemLevel(Find(root_ + "/alpha")) + 1;
  list_.SetDirectory(root_ + "/alpha");
  EXPECT_EQ(Find(root_ + "/alpha/x.ico"), -1);
  EXPECT_EQ(Find(root_ + "/alpha/deep/y.ico"), -1);
  EXPECT_EQ(list_.GetItemOpen(Find(root_ + "/alpha")), 0);
  // The current folder was alpha/deep, which is gone from the tree, so it moves to the parent of
  // the folder that was closed.
  EXPECT_EQ(list_.Directory(), root_);

  // Clicking it again opens it and lists its contents below it.
  list_.setCurrentRow(Find(root_ + "/alpha"));
  list_.SetDirectory(root_ + "/alpha");
  EXPECT_EQ(list_.GetItemOpen(Find(root_ + "/alpha")), 1);
  EXPECT_GT(Find(root_ + "/alpha/x.ico"), Find(root_ + "/alpha"));

  // A folder that went away rebuilds only the root.
  list_.Refresh("", root_ + "/alpha/deep");
  // This removes the link itself and not the folder it points to, which is the test's root.
  fs::remove(root_ + "/alpha/deep/loop");
  fs::remove_all(root_ + "/alpha/deep");
  list_.RebuildTree();
  // alpha still exists on disk; it is missing here because the rebuilt tree reaches no deeper than
  // the top.
  EXPECT_EQ(Find(root_ + "/alpha"), -1);
  EXPECT_EQ(list_.Directory(), "/");
}

TEST_F(TreeFileListTest, NextSelectedReturnsFoldersAndFilesOnly) {
  // Multiple selection is needed for the loop below, since in single selection each newly selected
  // row would clear the one before.
  list_.setSelectionMode(QAbstractItemView::MultiSelection);
  list_.Refresh("*.ico", root_);
  for (int i = 0; i < list_.ItemCount(); ++i) list_.item(i)->setSelected(true);
  std::string kinds;
  TspskinItemInfo info;
  // NextSelected moves index on by itself, which is why the loop has no step. FileCount includes
  // folders, so it must equal the number of rows returned, and the call that finds nothing more
  // leaves Index at -1.
  for (int index = 0; list_.NextSelected(index, info);) kinds += info.Kind;
  EXPECT_EQ(kinds.find_first_of("DEF"), std::string::npos);
  EXPECT_EQ(kinds.size(), static_cast<size_t>(list_.FileCount));
  EXPECT_EQ(info.Index, -1);
}

TEST_F(TreeFileListTest, DetailTextsAndColumns) {
  list_.Refresh("*.ico", root_);
  std::vector<std::string> texts = list_.GetDetailTexts(Find(root_ + "/b.ICO"));
  // The shown name is in lower case, while the row was found by its real path ending in .ICO.
  EXPECT_EQ(texts[0], "b.ico");
  EXPECT_EQ(texts[1], "1,234,567");
  EXPECT_NE(texts[2], "?");
  EXPECT_EQ(list_.GetDetailTexts(-1), std::vector<std::string>(5));
  list_.SetColumnWidth(0, 5);
  list_.SetColumnWidth(1, -3);
  // A small positive width is raised to 30, while a negative one becomes 0.
  EXPECT_EQ(list_.GetColumnWidth(0), 30);
  EXPECT_EQ(list_.GetColumnWidth(1), 0);
  list_.SetFileDetails(fdsName | fdsDate | fdsAttr);
  // Only the columns switched on count: 30 for the name as set above, 70 for the date and 45 for
  // the attributes. The size column is off and adds nothing.
  EXPECT_EQ(list_.HorizontalExtent(), 30 + 70 + 45);
  int changes = 0;
  list_.OnChange = [&] { ++changes; };
  list_.Reload();
  // Filling many rows must still notify only once.
  EXPECT_EQ(changes, 1);
}

}  // namespace
