#include "platform/binary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_support.h"

TEST(BinaryFile, ErrorsCarryTheOldCodes) {
  TempDir dir;
  try {
    BinaryFile f(dir.File("missing.bin"), BinaryFile::Mode::Read);
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
  try {
    BinaryFile f(dir.File("no/such/folder/x.bin"), BinaryFile::Mode::Write);
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
  WriteBytes(dir.File("short.bin"), {1, 2, 3});
  BinaryFile f(dir.File("short.bin"), BinaryFile::Mode::Read);
  EXPECT_EQ(f.ReadU16(), 0x0201);
  try {
    f.ReadU16();
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 100);
  }
}

TEST(BinaryFile, ReadsAndWritesLittleEndian) {
  TempDir dir;
  {
    BinaryFile f(dir.File("a.bin"), BinaryFile::Mode::Write);
    f.WriteU32(0x11223344);
    f.WriteU16(0xBEEF);
    f.WriteByte(7);
  }
  EXPECT_EQ(ReadBytes(dir.File("a.bin")), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 7}));
  BinaryFile f(dir.File("a.bin"), BinaryFile::Mode::Read);
  EXPECT_EQ(f.Size(), 7);
  f.Seek(4);
  EXPECT_EQ(f.ReadU16(), 0xBEEF);
  EXPECT_EQ(f.ReadByte(), 7);
  EXPECT_TRUE(f.Eof());
}

TEST(AtomicFileWriter, ReplacesOnlyOnCommit) {
  TempDir dir;
  std::string target = dir.File("doc.ico");
  WriteText(target, "old");
  {
    AtomicFileWriter w(target);
    w.File().Write("new contents", 12);
    // dropped without Commit: a failed save
  }
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  WriteFileAtomically(target, std::vector<uint8_t>{'n', 'e', 'w'});
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  // No temporary files are left behind.
  int count = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++count;
  EXPECT_EQ(count, 1);
}
