// A library document holding some icons of its file, written back into that file: the other
// icons keep their bytes, an added image follows the ones read, and a file whose icons cannot
// all be read is left alone rather than rewritten without them.

#include "formats/library_write_back.h"

#include <gtest/gtest.h>

#include "formats/byte_source.h"
#include "formats/module_icons.h"
#include "platform/errors.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace {

struct Stored {
  std::vector<int> groups;
  std::vector<std::vector<uint8_t>> images;
  std::string problem;
};

Stored ReadStored(const std::string& file) {
  FileByteSource source(file);
  const LibraryLayout layout = ReadLibraryLayout(source);
  Stored s;
  s.problem = layout.problem;
  for (const LibraryImageSlot& slot : layout.slots) {
    s.groups.push_back(slot.group);
    s.images.push_back(ReadLibraryImage(source, slot));
  }
  return s;
}

// Three one-image groups of different depths.
std::string WriteThreeIconLibrary(const TempDir& dir, TFormatServices& services) {
  ScriptedMessages messages;
  TImageDocument doc(services);
  const int32_t colors[] = {16, 256, 32};
  for (int i = 0; i < 3; ++i) {
    doc.Images.Append(fixtures::PatternRecord(16 + 16 * i, 16 + 16 * i, colors[i], i));
    doc.Images.At(i)->UniqueId = 100 + i;
  }
  const std::string file = dir.File("three.icl");
  EXPECT_TRUE(WriteIconLibrary(doc, file, {}, messages));
  return file;
}

TEST(LibraryWriteBack, ChangedIconGoesBackAndAnAddedOneFollowsIt) {
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  TempDir dir;
  const std::string file = WriteThreeIconLibrary(dir, services);
  const Stored before = ReadStored(file);
  ASSERT_EQ(before.images.size(), 3u);

  TImageDocument doc(services);
  LoadIconsFromModule(doc, file, {1}, messages);
  ASSERT_EQ(doc.ImageCount(), 1);
  tMultiRec* read = doc.Images.Head();
  read->Image.SetPixel(3, 3, read->Image.Pixel(3, 3) ^ 0x00FFFFFFu);
  read->Modified = 1;
  auto added = fixtures::PatternRecord(24, 24, 16, 7);
  added->UniqueId = 555;  // an id no group of the file has
  doc.Images.Append(std::move(added));

  EXPECT_EQ(WriteLibraryImagesBack(doc, file, {1}), (std::vector<int>{1, 2}));
  const Stored after = ReadStored(file);
  EXPECT_EQ(after.problem, "");
  ASSERT_EQ(after.images.size(), 4u);
  EXPECT_EQ(after.groups, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(after.images[0], before.images[0]);
  EXPECT_NE(after.images[1], before.images[1]);
  EXPECT_EQ(after.images[3], before.images[2]);

  // Read back where the save put them, both images are the document's.
  TImageDocument back(services);
  LoadIconsFromModule(back, file, {1, 2}, messages);
  ASSERT_EQ(back.ImageCount(), 2);
  EXPECT_EQ(back.Images.At(0)->Image.Pixel(3, 3), read->Image.Pixel(3, 3));
  EXPECT_EQ(back.Images.At(1)->Width, 24);
}

TEST(LibraryWriteBack, AFileWithIconsItCannotReadStaysAsItWas) {
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  TempDir dir;
  const std::string file = WriteThreeIconLibrary(dir, services);
  TImageDocument doc(services);
  LoadIconsFromModule(doc, file, {0}, messages);
  ASSERT_EQ(doc.ImageCount(), 1);
  // The file loses the end of its last icon after it was opened.
  std::vector<uint8_t> bytes = ReadBytes(file);
  bytes.resize(bytes.size() - 200);
  WriteBytes(file, bytes);
  EXPECT_THROW(WriteLibraryImagesBack(doc, file, {0}), Exception);
  EXPECT_EQ(ReadBytes(file), bytes);
}

}  // namespace
