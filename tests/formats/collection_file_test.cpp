/*
 * Checks that files appended to a program file can be found again from the end of the file, and
 * that damaged ones are refused. Each test has MakeCollection write a dummy program, the entries'
 * bytes, a directory of 58-byte records and a 416-byte trailer, in that order. Reading goes the
 * other way: the trailer gives the entry count, the count gives the start of the directory, and
 * each record gives the offset and size of its data. The tests compare raw bytes as well as values
 * read back, so an error made alike in writing and reading still shows.
 */
#include "formats/collection_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/test_support.h"

namespace {

// Writes a fake template followed by a collection of the given files.
std::string MakeCollection(const TempDir& dir, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                           const CollectionTrailer& trailer, size_t templateSize = 1000) {
  std::string path = dir.File("viewer");
  std::vector<uint8_t> program(templateSize, 0x7f);
  WriteBytes(path, program);
  BinaryFile file(path, BinaryFile::Mode::ReadWrite);
  CollectionWriter writer(file);
  // Entry data goes in the order given, straight after the template, so the first offset equals
  // templateSize.
  for (const auto& [name, bytes] : files) writer.AddEntry(name, bytes);
  // Must come after the last AddEntry, because the directory and trailer stand behind all the
  // entry data.
  writer.Finish(trailer);
  return path;
}

// Little-endian read. The top byte is widened before the shift because a byte of 0x80 or more,
// shifted by 24 as an int, would reach the sign bit.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
// Overwrites four bytes in place, low byte first; at + 4 must not exceed the size of b.
void PutU32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(CollectionFile, WritesTheLayoutAndReadsItBack) {
  TempDir dir;
  CollectionTrailer t;
  t.Title = "My icons";
  t.Date = "13/12/2026";
  t.StatusText = "Copyright";
  t.Author = "The Artist";
  t.ExportFolder = "/tmp/out";
  t.Flags = cfExport | cfPrint;
  std::string path = MakeCollection(dir, {{"Arrow.cur", {1, 2, 3}}, {"Readme.txt", {'h', 'i'}}}, t);

  std::vector<uint8_t> bytes = ReadBytes(path);
  // 1000 template bytes, 3 + 2 data bytes, two directory records and the trailer make 1537.
  ASSERT_EQ(bytes.size(), 1000u + 5 + 2 * 58 + 416);
  size_t trailer = bytes.size() - 416;
  EXPECT_EQ(bytes[trailer], 0x85);
  // 640 x 480 as the dialog's defaults store them.
  EXPECT_EQ(bytes[trailer + 408], 0x80);
  EXPECT_EQ(bytes[trailer + 409], 0x02);
  EXPECT_EQ(bytes[trailer + 410], 0xE0);
  EXPECT_EQ(bytes[trailer + 411], 0x01);
  EXPECT_EQ(U32At(bytes, trailer + 412), 2u);
  // The directory ends where the trailer begins, so its start follows from the entry count alone.
  size_t first = trailer - 2 * 58;
  EXPECT_EQ(bytes[first], 9);  // length of "Arrow.cur"
  // A record is a length byte, 49 bytes of name, the offset at 50 and the size at 54. Offsets
  // count from the start of the whole file, template included.
  EXPECT_EQ(U32At(bytes, first + 50), 1000u);
  EXPECT_EQ(U32At(bytes, first + 54), 3u);

  CollectionDirectory read = ReadCollectionDirectory(path);
  EXPECT_EQ(read.Trailer.Title, "My icons");
  EXPECT_EQ(read.Trailer.Date, "13/12/2026");
  EXPECT_EQ(read.Trailer.StatusText, "Copyright");
  EXPECT_EQ(read.Trailer.Author, "The Artist");
  EXPECT_EQ(read.Trailer.ExportFolder, "/tmp/out");
  EXPECT_EQ(read.Trailer.Flags, cfExport | cfPrint);
  EXPECT_EQ(read.Trailer.Width, 640);
  EXPECT_EQ(read.Trailer.Height, 480);
  ASSERT_EQ(read.Entries.size(), 2u);
  EXPECT_EQ(read.Entries[1].Name, "Readme.txt");
  // 1000 for the template plus the 3 bytes of the first entry.
  EXPECT_EQ(read.Entries[1].Offset, 1003u);
  EXPECT_EQ(ReadCollectionEntry(path, read.Entries[0]), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadCollectionEntry(path, read.Entries[1]), (std::vector<uint8_t>{'h', 'i'}));
}

TEST(CollectionFile, EmptyCollectionIsNotAnError) {
  TempDir dir;
  std::string path = MakeCollection(dir, {}, CollectionTrailer{});
  CollectionDirectory read = ReadCollectionDirectory(path);
  EXPECT_TRUE(read.Entries.empty());
  // With no entries the trailer directly follows the template.
  EXPECT_EQ(ReadBytes(path).size(), 1000u + 416);
}

TEST(CollectionFile, TextFieldsAreCutToTheirFields) {
  struct Case {
    std::string in;
    int max;
    std::string expected;
  } cases[] = {
      {std::string(49, 'a'), 49, std::string(49, 'a')},
      {std::string(50, 'a'), 49, std::string(49, 'a')},
      {std::string(128, 'f'), 127, std::string(127, 'f')},
      {"", 49, ""},
      // A UTF-8 character is never split: "é" is two bytes and would straddle the cut.
      {std::string(48, 'a') + "\xC3\xA9", 49, std::string(48, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(CutTextField(c.in, c.max), c.expected) << c.in;

  // A long name keeps its extension so the viewer still knows how to show it.
  std::string longName = std::string(60, 'n') + ".ico";
  std::string cut = CutEntryName(longName);
  // The name has 64 bytes; 45 of the n's and the 4 bytes of the extension fill the 49 allowed.
  EXPECT_EQ(cut.size(), 49u);
  EXPECT_EQ(cut.substr(45), ".ico");
  EXPECT_EQ(CutEntryName(std::string(49, 'x')), std::string(49, 'x'));

  TempDir dir;
  CollectionTrailer t;
  t.Title = std::string(50, 'T');
  t.ExportFolder = std::string(128, 'E');
  std::string path = MakeCollection(dir, {{longName, {9}}}, t);
  CollectionDirectory read = ReadCollectionDirectory(path);
  // Overlong texts are shortened on writing, not refused, and the length byte matches the
  // shortened text.
  EXPECT_EQ(read.Trailer.Title, std::string(49, 'T'));
  EXPECT_EQ(read.Trailer.ExportFolder, std::string(127, 'E'));
  EXPECT_EQ(read.Entries[0].Name, cut);
}

TEST(CollectionFile, HostileFilesFailCleanly) {
  TempDir dir;
  std::string good = MakeCollection(dir, {{"a.ico", {1, 2, 3, 4}}, {"b.txt", {5}}}, CollectionTrailer{}, 100);
  const std::vector<uint8_t> base = ReadBytes(good);
  // The base file has 637 bytes: template up to 100, data up to 105, directory up to 221, then the
  // trailer.
  const size_t trailer = base.size() - 416;
  const size_t dirStart = trailer - 2 * 58;

  // Each case breaks one rule. A count of 100 / 58 + 4 = 5 needs 290 directory bytes where only
  // 221 precede the trailer. In the overlap case the second entry runs from 104 to 304, inside the
  // file but beyond the directory's start at 105.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"no marker", [&](auto& b) { b[trailer] = 0x84; }},
      {"entry count far too large", [&](auto& b) { PutU32At(b, trailer + 412, 0xFFFFFFFFu); }},
      {"entry count one too large", [&](auto& b) { PutU32At(b, trailer + 412, 100 / 58 + 4); }},
      {"offset past the end", [&](auto& b) { PutU32At(b, dirStart + 50, 0x7FFFFFF0u); }},
      {"size past the end", [&](auto& b) { PutU32At(b, dirStart + 54, 0x10000u); }},
      {"offset plus size wraps",
       [&](auto& b) {
         // In 32 bits 0xFFFFFFF0 + 0x20 gives 0x10, which looks in range, so the sum alone can't
         // be relied on for the check.
         PutU32At(b, dirStart + 50, 0xFFFFFFF0u);
         PutU32At(b, dirStart + 54, 0x20u);
       }},
      {"entry data overlaps the directory", [&](auto& b) { PutU32At(b, dirStart + 58 + 54, 200); }},
      {"name length beyond its field", [&](auto& b) { b[dirStart] = 200; }},
      {"title length beyond its field", [&](auto& b) { b[trailer + 1] = 50; }},
      {"shorter than a trailer", [&](auto& b) { b.resize(300); }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one damage from hiding another.
    std::vector<uint8_t> bytes = base;
    c.damage(bytes);
    MemoryByteSource source(bytes.data(), bytes.size());
    EXPECT_THROW(ReadCollectionDirectory(source), ECollectionError) << c.what;
  }
  // The untouched file still reads.
  MemoryByteSource source(base.data(), base.size());
  // Shows that the refusals above come from the damage and not from the base file.
  EXPECT_EQ(ReadCollectionDirectory(source).Entries.size(), 2u);

  // A file that can't be opened gives the I/O error, distinct from the format error expected
  // above.
  EXPECT_THROW(ReadCollectionDirectory(dir.File("missing")), EInOutError);
}

TEST(CollectionFile, EntryReadIsCheckedAgainstTheFileOfNow) {
  TempDir dir;
  std::string path = MakeCollection(dir, {{"a.ico", {1, 2}}}, CollectionTrailer{});
  // The entry doesn't come from the directory: it starts inside the 1476-byte file but runs far
  // past its end, so the read itself has to check the range.
  CollectionEntry forged{"x", 10, 0xFFFFFF};
  EXPECT_THROW(ReadCollectionEntry(path, forged), EInOutError);
}
