/*
 * Runs FileOp on real files in a temporary folder and checks both what is on disk afterwards and
 * which alerts were recorded. The successful steps build on each other (c.txt is copied,
 * overwritten, renamed to d.txt, moved into sub and deleted there), so their order matters. The
 * failing calls come last, after a check that no alert has been raised so far.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/file_op.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

TEST(FileOp, CopyMoveRenameDeleteAndFailuresAreReported) {
  TempDir dir;
  ScriptedMessages messages;
  WriteText(dir.File("a.txt"), "A");
  WriteText(dir.File("b.txt"), "B");
  fs::create_directory(dir.File("sub"));

  EXPECT_TRUE(FileOp(dir.File("a.txt") + '\0', dir.File("c.txt") + '\0', foCopy));
  EXPECT_EQ(ReadBytes(dir.File("c.txt")), ReadBytes(dir.File("a.txt")));
  // Two files into a folder, under their own names; copying over a file does not ask.
  EXPECT_TRUE(FileOp(dir.File("a.txt") + '\0' + dir.File("b.txt") + '\0', dir.File("sub"), foCopy));
  // c.txt still holds "A" from the first copy, so reading 'B' below proves the overwrite.
  EXPECT_TRUE(FileOp(dir.File("b.txt"), dir.File("c.txt"), foCopy));
  EXPECT_EQ(ReadBytes(dir.File("c.txt")), std::vector<uint8_t>{'B'});
  EXPECT_TRUE(fs::exists(dir.File("sub/a.txt")) && fs::exists(dir.File("sub/b.txt")));
  EXPECT_TRUE(FileOp(dir.File("c.txt"), dir.File("d.txt"), foRename));
  EXPECT_TRUE(fs::exists(dir.File("d.txt")) && !fs::exists(dir.File("c.txt")));
  EXPECT_TRUE(FileOp(dir.File("d.txt"), dir.File("sub"), foMove));
  EXPECT_TRUE(fs::exists(dir.File("sub/d.txt")));
  EXPECT_TRUE(FileOp(dir.File("sub/d.txt"), "", foDelete));
  EXPECT_FALSE(fs::exists(dir.File("sub/d.txt")));
  EXPECT_TRUE(messages.alerts.empty());

  // Failures: a missing source, a target whose folder is a plain file, an unknown code.
  EXPECT_FALSE(FileOp(dir.File("missing.txt"), dir.File("x.txt"), foCopy));
  EXPECT_FALSE(FileOp(dir.File("a.txt"), dir.File("b.txt/inside.txt"), foCopy));
  EXPECT_FALSE(FileOp(dir.File("missing.txt"), "", foDelete));
  EXPECT_FALSE(FileOp(dir.File("a.txt"), dir.File("y.txt"), 9));
  // Fatal on purpose: the lines below index the list, in the order of the failing calls.
  ASSERT_EQ(messages.alerts.size(), 4u);
  EXPECT_EQ(messages.alerts[0].caption, "Copy");
  EXPECT_EQ(messages.alerts[2].caption, "Delete");
  EXPECT_TRUE(fs::exists(dir.File("a.txt")));
}
