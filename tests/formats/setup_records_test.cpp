/*
 * Pins down the bytes that setup records are stored as, and the two larger structures around them:
 * a block of message texts and a whole setup data file. Golden rebuilds a record's expected bytes
 * by hand, in stored order, so the encoders are held against a separate description. The message
 * and setup data tests write a temporary file, read its bytes back and compare the decoded values.
 * The rejection checks alter such bytes or write an inconsistent file and expect
 * ESetupLayoutError. Readers take a position that they advance through the buffer, so a test sets
 * it to 0 before reading again.
 */
#include "formats/setup_records.h"

#include <gtest/gtest.h>

#include "platform/byte_order.h"
#include "tests/support/test_support.h"

namespace {

// A golden record built from the field table: count, (length, text) per text, fixed fields.
struct Golden {
  // Starts with four placeholder bytes for the count, which Done fills in once the length is
  // known.
  std::vector<uint8_t> b = std::vector<uint8_t>(4);
  // The length is the byte count without a terminator, and the bytes follow as they are, embedded
  // zeros included: "App" gives 03 00 00 00 and then three letters.
  Golden& T(const std::string& s) {
    AppendLE32(b, static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Golden& U8(uint8_t v) { return b.push_back(v), *this; }
  Golden& U16(uint16_t v) { return AppendLE16(b, v), *this; }
  Golden& U32(uint32_t v) { return AppendLE32(b, v), *this; }
  // The count covers what follows it and not its own four bytes: one empty text and a U32 make b
  // 12 bytes long and the count 8.
  std::vector<uint8_t> Done() {
    PutLE32(b.data(), static_cast<uint32_t>(b.size() - 4));
    return b;
  }
};

// Gives every message its own text ("m0", "m1" and so on), so that a text read back into the wrong
// place shows as a difference.
std::vector<std::string> Messages(const std::string& prefix = "m") {
  std::vector<std::string> m;
  for (int i = 0; i < kSetupMessageCount; ++i) m.push_back(prefix + std::to_string(i));
  return m;
}

}  // namespace

TEST(SetupRecords, EmptyRecordsAreCountZeroLengthsAndFixedFields) {
  // Here texts is the number of length-prefixed strings and fixed the bytes of all the other
  // fields. A field added to a record changes one of them.
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int texts, fixed;
  } cases[] = {
      {"header", EncodeEntry(TInstallHeader{}), 7, 80},     {"dir", EncodeEntry(TInstallDirEntry{}), 1, 9},
      {"file", EncodeEntry(TInstallFileEntry{}), 3, 24},    {"icon", EncodeEntry(TInstallIconEntry{}), 6, 13},
      {"ini", EncodeEntry(TInstallIniEntry{}), 4, 9},       {"registry", EncodeEntry(TInstallRegistryEntry{}), 3, 14},
      {"delete", EncodeEntry(TInstallDeleteEntry{}), 1, 9}, {"run", EncodeEntry(TInstallRunEntry{}), 3, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For the header this is 4 + 4 * 7 + 80 = 112 bytes, with a count of 108. It has to be an
    // ASSERT, because the reads below rely on the buffer being that long.
    ASSERT_EQ(c.bytes.size(), size_t(4 + 4 * c.texts + c.fixed));
    EXPECT_EQ(GetLE32(c.bytes.data()), uint32_t(4 * c.texts + c.fixed));
    // Empty texts take no bytes of their own, so their lengths lie side by side and the one for
    // text i is at 4 + 4 * i.
    for (int i = 0; i < c.texts; ++i) EXPECT_EQ(GetLE32(c.bytes.data() + 4 + 4 * i), 0u);
  }
}

TEST(SetupRecords, FilledRecordsMatchTheFieldTables) {
  TInstallFileEntry f;
  f.SourceText = "{src}\\a.txt";
  f.DestName = "{app}\\a.txt";
  f.FontInstall = "Font (TrueType)";
  // The second argument becomes the high half: the pair is stored as 0x0400040A, as the golden
  // record below shows.
  f.MinVersion = MakeVersionPair(0x040A, 0x0400);
  f.OnlyBelowVersion = 0;
  f.LocationIndex = -1;
  f.Attribs = 5;
  f.CopyMode = 3;
  f.Flags = 0x0482;
  f.FileType = 2;
  // The zero after the 5 is a field the test leaves unset. Five U32, a U8, a U16 and a U8 make the
  // 24 fixed bytes counted for the empty file record.
  EXPECT_EQ(EncodeEntry(f), Golden()
                                .T("{src}\\a.txt")
                                .T("{app}\\a.txt")
                                .T("Font (TrueType)")
                                .U32(0x0400040A)
                                .U32(0)
                                .U32(0xFFFFFFFF)
                                .U32(5)
                                .U32(0)
                                .U8(3)
                                .U16(0x0482)
                                .U8(2)
                                .Done());

  // The value data holds zero bytes, so its length of 4 is given explicitly; built from the
  // literal alone, the string would end after the first byte.
  TInstallRegistryEntry r{.Subkey = "Software\\X",
                          .ValueName = "",
                          .ValueData = std::string("\x01\x00\x00\x00", 4),
                          .MinVersion = 0x04000400,
                          .OnlyBelowVersion = 0x05000500,
                          .Root = 0x80000002,
                          .ValueType = 3,
                          .Flags = 0x21};
  EXPECT_EQ(EncodeEntry(r), Golden()
                                .T("Software\\X")
                                .T("")
                                .T(std::string("\x01\x00\x00\x00", 4))
                                .U32(0x04000400)
                                .U32(0x05000500)
                                .U32(0x80000002)
                                .U8(3)
                                .U8(0x21)
                                .Done());

  TInstallIconEntry i{.Name = "{group}\\A",
                      .Filename = "{app}\\a.exe",
                      .Parameters = "-x",
                      .WorkingDir = "{app}",
                      .IconFilename = "i.ico",
                      .Comment = "c",
                      .MinVersion = 1,
                      .OnlyBelowVersion = 2,
                      .IconIndex = -3,
                      .Flags = 9};
  // The negative icon index is stored as its 32-bit two's complement, so -3 becomes 0xFFFFFFFD.
  EXPECT_EQ(EncodeEntry(i), Golden()
                                .T("{group}\\A")
                                .T("{app}\\a.exe")
                                .T("-x")
                                .T("{app}")
                                .T("i.ico")
                                .T("c")
                                .U32(1)
                                .U32(2)
                                .U32(0xFFFFFFFD)
                                .U8(9)
                                .Done());

  TInstallHeader h;
  h.AppName = "App";
  h.BaseFilename = "setup";
  h.DirectoryCount = 1;
  h.UninstallRunCount = 10;
  h.InfoAfterTextSize = 13;
  h.MinVersion = 0x04000400;
  h.BackColor = 0xFF0000;
  h.WizardImageBackColor = 0x808000;
  h.PasswordCrc = 0xCBF43926;
  h.ExtraDiskSpaceRequired = 7;
  h.Options = 0x103C06;
  Golden g;
  // Seven texts, with only the first and the last filled, so a text written out of order would
  // show.
  g.T("App").T("").T("").T("").T("").T("").T("setup");
  g.U32(1);
  // The eight words between the first count and the uninstall run count were left unset. With them
  // the header has 20 words after its texts, the 80 bytes expected of an empty one.
  for (int k = 0; k < 8; ++k) g.U32(0);
  g.U32(10)
      .U32(0)
      .U32(0)
      .U32(13)
      .U32(0x04000400)
      .U32(0)
      .U32(0xFF0000)
      .U32(0x808000)
      .U32(0xCBF43926)
      .U32(7)
      .U32(0x103C06);
  EXPECT_EQ(EncodeEntry(h), g.Done());

  TDataLocationEntry loc{.FirstDisk = 1,
                         .LastDisk = 2,
                         .StartOffset = 12,
                         .UncompressedSize = 100,
                         .CompressedSize = 50,
                         .Adler = 0xA1B2C3D4,
                         .Date = 0x0123456789ABCDEFull,
                         .FileVersionMS = 0x00010002,
                         .FileVersionLS = 0x00030004,
                         .VersionState = 1};
  // A location has a fixed size and no count in front: ten 32-bit words and one byte make 41.
  uint8_t raw[41];
  EncodeLocation(loc, raw);
  // Takes b itself and not Done, since there is no count to fill in; the four placeholder bytes
  // are skipped in the comparison. The 64-bit date is stored with its low word first.
  std::vector<uint8_t> want = Golden()
                                  .U32(1)
                                  .U32(2)
                                  .U32(12)
                                  .U32(100)
                                  .U32(50)
                                  .U32(0xA1B2C3D4)
                                  .U32(0x89ABCDEF)
                                  .U32(0x01234567)
                                  .U32(0x00010002)
                                  .U32(0x00030004)
                                  .U8(1)
                                  .b;
  EXPECT_EQ(std::vector<uint8_t>(raw, raw + 41), std::vector<uint8_t>(want.begin() + 4, want.end()));
  EXPECT_EQ(DecodeLocation(raw).Date, loc.Date);
}

TEST(SetupRecords, MessagesBlockPadsEveryTextToFourBytes) {
  TempDir dir;
  std::vector<std::string> messages = Messages();
  messages[0] = "abc";   // 3 characters and the terminator: 4 bytes
  messages[1] = "abcd";  // 4 characters: 8 bytes
  messages[2] = "";      // the terminator alone: 4 bytes
  {
    // The inner scope destroys the writer before the file is read back.
    BinaryFile file(dir.File("msg"), BinaryFile::Mode::Write);
    WriteMessagesBlock(file, messages, 0);
  }
  std::vector<uint8_t> b = ReadBytes(dir.File("msg"));
  size_t pos = 0;
  std::vector<uint8_t> payload;
  {
    // Reads from a copy with its own position, so b stays as written for ReadBlock here and for
    // the damage done further down.
    std::vector<uint8_t> copy = b;
    size_t p = 0;
    EXPECT_EQ(ReadMessagesBlock(copy.data(), copy.size(), p), messages);
    // Stored: the payload follows the 12-byte header in chunks of 4096 (one chunk here).
    payload = ReadBlock(b.data(), b.size(), pos);
  }
  ASSERT_EQ(std::string(payload.begin(), payload.begin() + 12), std::string("m1.2.0-----\x1a"));
  // The 12-byte signature is followed by a 24-byte header, so the length table starts at payload
  // offset 36.
  const uint8_t* h = payload.data() + 12;
  // The texts start at 328: 36 + 145 lengths of 2 bytes is 326, rounded up to a multiple of four.
  uint32_t total = 328;
  // Adds the terminator and rounds up to four: 3 characters give 7 / 4 * 4 = 4, and 4 characters
  // give 8.
  for (const std::string& m : messages) total += (m.size() + 4) / 4 * 4;
  EXPECT_EQ(GetLE32(h), 145u);
  EXPECT_EQ(GetLE32(h + 4), total);
  EXPECT_EQ(payload.size(), total);
  // The total is stored a second time with its bits inverted.
  EXPECT_EQ(GetLE32(h + 8), ~total);
  EXPECT_EQ(GetLE32(h + 12), 2u);
  const uint8_t* table = h + 24;
  EXPECT_EQ(GetLE16(table), 4);
  EXPECT_EQ(GetLE16(table + 2), 8);
  EXPECT_EQ(GetLE16(table + 4), 4);
  // The checksum covers the length table's 145 * 2 = 290 bytes, starting from 1.
  EXPECT_EQ(GetLE32(h + 16), Adler32(1, table, 290));
  EXPECT_EQ(std::string(payload.begin() + 328, payload.begin() + 344), std::string("abc\0abcd\0\0\0\0\0\0\0\0", 16));

  // A text changed behind the checksum is caught.
  std::vector<std::string> compressed = Messages("long message text ");
  {
    BinaryFile file(dir.File("msg7"), BinaryFile::Mode::Write);
    WriteMessagesBlock(file, compressed, 7);
  }
  std::vector<uint8_t> c = ReadBytes(dir.File("msg7"));
  pos = 0;
  EXPECT_EQ(ReadMessagesBlock(c.data(), c.size(), pos), compressed);
  // Past the 12-byte block header and the 4-byte chunk checksum, payload offset 330 is the third
  // letter of the first text, so "abc" becomes "abb".
  b[12 + 4 + 330] ^= 1;  // a text byte in the stored payload
  // The chunk checksum is computed again over the altered bytes, so the block itself still passes
  // and the error has to come from the check on the messages.
  PutLE32(b.data() + 12, Crc32(b.data() + 16, b.size() - 16 < 4096 ? b.size() - 16 : 4096));
  pos = 0;
  EXPECT_THROW(ReadMessagesBlock(b.data(), b.size(), pos), ESetupLayoutError);
}

TEST(SetupRecords, SetupDataRoundTripsAndRewritesToTheSameBytes) {
  TempDir dir;
  TSetupData d;
  d.Header.AppName = "Icons";
  d.Header.Options = 0x103C06;
  d.LicenseText = "Licence";
  d.InfoAfterText = "After";
  // At 20,000 bytes the image is larger than one 4,096-byte chunk, so the stored level has to
  // split it.
  d.WizardImage = std::vector<uint8_t>(20000, 0x42);
  d.Dirs.resize(1);
  d.Dirs[0].Name = "{app}\\x";
  d.Dirs[0].Flags = 1;
  d.Files.resize(2);
  d.Files[0].DestName = "{app}\\a";
  d.Files[1].DestName = "{app}\\b";
  // Both files share the single location; an index must lie within the location list for the file
  // to read back.
  d.Files[0].LocationIndex = d.Files[1].LocationIndex = 0;
  d.Icons.resize(1);
  d.Icons[0].Name = "{group}\\A";
  d.UninstallDeletes.resize(1);
  d.UninstallDeletes[0].Name = "{app}\\*.tmp";
  d.UninstallRuns.resize(1);
  d.UninstallRuns[0].Filename = "x";
  d.UninstallRuns[0].Wait = 1;
  d.Locations.resize(1);
  d.Locations[0].FirstDisk = d.Locations[0].LastDisk = 1;
  d.Locations[0].StartOffset = 12;
  for (int level : {0, 7}) {
    SCOPED_TRACE(level);
    int64_t sizes[2];
    // Writing the same data twice must give the same bytes, and the returned size must be the
    // file's real size.
    for (int pass = 0; pass < 2; ++pass) {
      BinaryFile file(dir.File("d" + std::to_string(pass)), BinaryFile::Mode::Write);
      sizes[pass] = WriteSetupData(file, d, level, true);
      EXPECT_EQ(sizes[pass], file.Size());
    }
    std::vector<uint8_t> first = ReadBytes(dir.File("d0"));
    EXPECT_EQ(first, ReadBytes(dir.File("d1")));

    // The stored location block keeps its size when disk numbers and offsets change.
    TSetupData moved = d;
    // The fields not named here go back to their defaults, so more than the disk numbers and
    // offset change. The size must still match at level 7, where a compressed list could change
    // length with its contents.
    moved.Locations[0] = {.FirstDisk = 3, .LastDisk = 4, .StartOffset = 123456};
    {
      BinaryFile file(dir.File("moved"), BinaryFile::Mode::Write);
      EXPECT_EQ(WriteSetupData(file, moved, level, true), sizes[0]);
    }

    size_t pos = 0;
    TSetupData back = ReadSetupData(first.data(), first.size(), pos);
    EXPECT_EQ(pos, first.size());
    EXPECT_EQ(back.Header.AppName, "Icons");
    // The test never set this count or the licence size below; they come from the two entries in
    // Files and the 7 letters of "Licence".
    EXPECT_EQ(back.Header.FileCount, 2u);
    EXPECT_EQ(back.Header.LicenseTextSize, 7u);
    EXPECT_EQ(back.InfoAfterText, "After");
    EXPECT_EQ(back.WizardImage, d.WizardImage);
    EXPECT_EQ(back.Files[1].DestName, "{app}\\b");
    EXPECT_EQ(back.UninstallRuns[0].Wait, 1);
    ASSERT_EQ(back.Locations.size(), 1u);
    EXPECT_EQ(back.Locations[0].StartOffset, 12u);
  }
}

TEST(SetupRecords, DamagedSetupDataIsRejected) {
  TempDir dir;
  TSetupData d;
  d.Files.resize(1);
  // Writing accepts this index with no locations present; it is the reader that compares the two.
  d.Files[0].LocationIndex = 0;
  {
    BinaryFile file(dir.File("d"), BinaryFile::Mode::Write);
    WriteSetupData(file, d, 0, true);  // the index points past the (empty) location list
  }
  std::vector<uint8_t> b = ReadBytes(dir.File("d"));
  size_t pos = 0;
  EXPECT_THROW(ReadSetupData(b.data(), b.size(), pos), ESetupLayoutError);
  b[0] = 'x';
  pos = 0;
  EXPECT_THROW(ReadSetupData(b.data(), b.size(), pos), ESetupLayoutError);
}
