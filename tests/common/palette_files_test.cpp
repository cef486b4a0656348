/*
 * Feeds palette and lookup-table files to the loaders and compares the application palette
 * afterwards. A typical test writes bytes or text to a temporary folder, loads the file and reads
 * entries back through At. The palette loader tells formats apart mainly by content: RIFF by its
 * first letter, JASC by its header line, a raw table by its length. A file cut short within its
 * entries loads what it holds and returns a note, while a malformed or empty one throws and leaves
 * the palette alone. SetUp gives each test a palette display, so entries a file does not set show
 * known system colours.
 */
#include "common/palette_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/shared_helpers.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "tests/support/test_support.h"

namespace {

// Builds a RIFF palette in memory. A declared count of 0 or more goes into the header and sizes in
// place of the true one, while the body keeps only the given entries, so a file can promise more
// than it holds.
std::vector<uint8_t> RiffPalette(const std::vector<PaletteEntry>& entries, int declared = -1) {
  int n = declared < 0 ? static_cast<int>(entries.size()) : declared;
  // The chunk counts the version and count words plus 4 bytes an entry: 16 entries give 68, the
  // RIFF size is then 80, and the file is 88 bytes with a 24-byte header.
  uint32_t chunk = 4 + 4 * static_cast<uint32_t>(n);
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  u32(4 + 8 + chunk);
  for (char c : std::string("PAL data")) b.push_back(uint8_t(c));
  u32(chunk);
  u16(0x300);
  u16(uint16_t(n));
  // The fourth byte is a non-zero flags value, so a loader that kept it would differ from the
  // expected 0.
  for (const PaletteEntry& e : entries) b.insert(b.end(), {e.red, e.green, e.blue, 0x55});
  return b;
}

class PaletteFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A palette display, so "kept the system palette's colours" is visible (white at 255).
    SetDisplayBitsPerPixel(8);
    // Default256Palette() hands out shared state by reference; it is put back to the built-in
    // table before StartAppPalette runs.
    Default256Palette() = BuiltInDefault256Palette();
    StartAppPalette();
  }
  void TearDown() override {
    // googletest runs TearDown after a failed ASSERT too, so the 8-bit display does not reach
    // other tests.
    SetDisplayBitsPerPixel(0);
    StartAppPalette();
  }
  PaletteEntry At(int i) const { return AppPalette()->entries[i]; }
  TempDir dir;
};

TEST_F(PaletteFilesTest, RawTableOfExactly768BytesWhateverTheName) {
  std::vector<uint8_t> raw(768, 0);
  WriteBytes(dir.File("zeros.txt"), raw);
  LoadPaletteFile(dir.File("zeros.txt"));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(At(i), PaletteEntry{}) << i;

  for (int i = 0; i < 256; ++i) raw[i * 3] = uint8_t(i), raw[i * 3 + 1] = uint8_t(255 - i), raw[i * 3 + 2] = 9;
  WriteBytes(dir.File("table.act"), raw);
  LoadPaletteFile(dir.File("table.act"));
  EXPECT_EQ(At(10), (PaletteEntry{10, 245, 9, 0}));
  EXPECT_EQ(At(255), (PaletteEntry{255, 0, 9, 0}));
}

TEST_F(PaletteFilesTest, AnActFileWithItsTrailerIsTextUnlessItStartsWithR) {
  // The 4 bytes after 768 make the length wrong for a raw table, and 0x11 at the start makes it
  // neither RIFF nor JASC.
  std::vector<uint8_t> act(772, 0x11);
  WriteBytes(dir.File("trailer.act"), act);
  LoadPaletteFile(dir.File("trailer.act"));
  EXPECT_EQ(At(100), ScreenSystemPalette()[100]) << "not JASC-PAL: the system palette's colours";
  EXPECT_EQ(At(0), (PaletteEntry{0, 0, 0, 0}));

  act[0] = 82;  // "R": read as RIFF; count = (0x1111 - 4) / 4, clamped to the file
  // That count comes to 1091, but (772 - 24) / 4 leaves room for 187 entries; entry 5 is among
  // them.
  WriteBytes(dir.File("r.act"), act);
  LoadPaletteFile(dir.File("r.act"));
  EXPECT_EQ(At(5), (PaletteEntry{0x11, 0x11, 0x11, 0}));
}

TEST_F(PaletteFilesTest, RiffPaletteSetsItsEntriesAndKeepsTheRest) {
  std::vector<PaletteEntry> entries;
  for (int i = 0; i < 16; ++i) entries.push_back({uint8_t(i * 10), 1, 2, 0});
  WriteBytes(dir.File("p.pal"), RiffPalette(entries));
  LoadPaletteFile(dir.File("p.pal"));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(At(i), (PaletteEntry{uint8_t(i * 10), 1, 2, 0})) << "flags dropped";
  EXPECT_EQ(At(255), (PaletteEntry{255, 255, 255, 0})) << "system palette beyond the file's entries";
  EXPECT_EQ(At(16), ScreenSystemPalette()[16]);
}

TEST_F(PaletteFilesTest, HostileRiffCountsNeverReadOutsideTheFile) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"count larger than the file", RiffPalette({{1, 2, 3, 0}}, 60000)},
      {"chunk size below 4", RiffPalette({{1, 2, 3, 0}}, -1)},
  };
  // Offset 16 is the chunk size, after 4 bytes of RIFF, 4 of length and 8 of PAL data. A size of 2
  // is less than the version and count words take, so a count reckoned from it would fall below
  // zero.
  cases[1].bytes[16] = 2;
  cases[1].bytes[17] = 0;
  for (const Case& c : cases) {
    WriteBytes(dir.File("h.pal"), c.bytes);
    EXPECT_NO_THROW(LoadPaletteFile(dir.File("h.pal"))) << c.what;
    ASSERT_TRUE(AppPalette()) << c.what;
  }
  // Many entries declared in a 28-byte file: the one entry after the header is all the file
  // holds; the header's own bytes are no colours.
  std::vector<uint8_t> b = RiffPalette({{1, 2, 3, 0}}, 60000);
  // An all-zero base, so entry 1 differs from zero only if header bytes were taken for colours.
  LogPalette base{};
  const PaletteFileContents p = ParsePaletteFileContents(b, base, false);
  EXPECT_EQ(p.palette.entries[0], (PaletteEntry{1, 2, 3, 0}));
  EXPECT_EQ(p.palette.entries[1], PaletteEntry{});
  EXPECT_EQ(p.damage, "the file is cut short (1 of 256 entries read)");
}

// A palette file that ends before the entries it names loads those it holds and says it is
// damaged; the entries it does not reach keep what the format gives them.
TEST_F(PaletteFilesTest, APaletteFileCutShortLoadsItsEntriesAndSaysSo) {
  std::vector<PaletteEntry> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back({uint8_t(100 + i), uint8_t(i), 7, 0});
  const std::vector<uint8_t> riff = RiffPalette(sixteen);
  std::string jasc = "JASC-PAL\r\n0100\r\n16\r\n";
  for (int i = 0; i < 16; ++i) jasc += std::to_string(100 + i) + " " + std::to_string(i) + " 7\r\n";
  std::vector<uint8_t> act;
  for (int i = 0; i < 256; ++i) act.insert(act.end(), {uint8_t(100 + i), uint8_t(i), 7});
  auto cut = [](const auto& whole, size_t n) { return std::vector<uint8_t>(whole.begin(), whole.begin() + n); };
  // The line of entry 10, so ten entries lie before it. Six characters more keep "110 10", that is
  // red and green without blue.
  const size_t tenJascEntries = jasc.find("110 10 7");
  // The cut at 16 takes in JASC-PAL and 0100 with their line ends, 10 + 6 bytes, and stops before
  // the count. The cut at 61 holds 20 entries of 3 bytes and one byte over, and loads under the
  // ACT name but not under the pal one.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int whole;          // entries 0..whole-1 hold the file's colours
    PaletteEntry next;  // entry `whole` afterwards
    std::string damage;
  } cases[] = {
      {"riff.pal", riff, 16, ScreenSystemPalette()[16], ""},
      // Ten entries and two bytes of the eleventh after the 24-byte header.
      {"riff.pal", cut(riff, 24 + 42), 10, ScreenSystemPalette()[10], "the file is cut short (10 of 16 entries read)"},
      {"jasc.pal", cut(jasc, jasc.size()), 16, ScreenSystemPalette()[16], ""},
      // Cut inside the eleventh line: its missing blue reads as 0.
      {"jasc.pal", cut(jasc, tenJascEntries + 6), 10, {110, 10, 0, 0}, "the file is cut short (10 of 16 entries read)"},
      {"jasc.pal", cut(jasc, 16), 0, ScreenSystemPalette()[0], "the file is cut short before its entry count"},
      {"table.ACT", act, 256, {}, ""},
      {"table.ACT", cut(act, 61), 20, ScreenSystemPalette()[20], "the file is cut short (20 of 256 entries read)"},
      // Under another name a short file of bytes is no palette: nothing loads, no damage.
      {"table.pal", cut(act, 61), 0, ScreenSystemPalette()[0], ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.bytes.size()) + " bytes");
    // Goes back to the system palette, so entries past a file's end cannot show colours of the
    // case before.
    StartAppPalette();
    WriteBytes(dir.File(c.name), c.bytes);
    const std::string note = LoadPaletteFile(dir.File(c.name));
    EXPECT_EQ(note, c.damage.empty() ? "" : std::string(c.name) + ": " + c.damage);
    for (int i = 0; i < c.whole; ++i) ASSERT_EQ(At(i), (PaletteEntry{uint8_t(100 + i), uint8_t(i), 7, 0})) << i;
    if (c.whole < 256) {
      EXPECT_EQ(At(c.whole), c.next);
    }
  }
}

TEST_F(PaletteFilesTest, JascTextInItsVariants) {
  // Only the text after an entry's third number is skipped, so one entry may run over several
  // lines. Entries declared but absent turn black, while those beyond the declared count keep the
  // system colour.
  struct Case {
    const char* what;
    std::string text;
    int index;
    PaletteEntry expected;
  } cases[] = {
      {"CR LF", "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n", 2, {7, 8, 9, 0}},
      {"LF and lower case header", "jasc-pal\n0100\n2\n10 20 30\n40 50 60\n", 1, {40, 50, 60, 0}},
      {"rest of the line skipped", "JASC-PAL\n0100\n2\n1 2 3 comment 99\n4 5 6\n", 1, {4, 5, 6, 0}},
      {"numbers across lines", "JASC-PAL\n0100\n1\n11\n12\n13\n", 0, {11, 12, 13, 0}},
      {"low byte of each number", "JASC-PAL\n0100\n1\n256 257 -1\n", 0, {0, 1, 255, 0}},
      {"file ends early: black", "JASC-PAL\n0100\n4\n9 9 9\n", 3, {0, 0, 0, 0}},
      {"beyond the count: system", "JASC-PAL\n0100\n1\n9 9 9\n", 255, {255, 255, 255, 0}},
  };
  for (const Case& c : cases) {
    WriteText(dir.File("j.pal"), c.text);
    LoadPaletteFile(dir.File("j.pal"));
    EXPECT_EQ(At(c.index), c.expected) << c.what;
  }
  // Entry 299 has red 43, so a loader that stored the surplus in the last entry would not leave
  // 255 there.
  std::string big = "JASC-PAL\n0100\n300\n";
  for (int i = 0; i < 300; ++i) big += std::to_string(i % 256) + " 0 0\n";
  WriteText(dir.File("big.pal"), big);
  LoadPaletteFile(dir.File("big.pal"));
  EXPECT_EQ(At(255), (PaletteEntry{255, 0, 0, 0})) << "entries past 255 are ignored";
}

TEST_F(PaletteFilesTest, ABadFileLeavesThePaletteAsItWasAndReportsTheError) {
  PaletteHandle before = AppPalette();
  // The handle shows whether the palette was replaced, the copy whether it was changed in place.
  LogPalette saved = *before;
  // In the first case entry 1 2 3 is valid and the bad number comes in the second, so an error
  // midway must not leave a half-read palette.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int code;
  } cases[] = {
      {"malformed number", std::vector<uint8_t>{'J', 'A', 'S', 'C', '-', 'P',  'A', 'L', '\n', '1', '\n', '2', '\n',
                                                '1', ' ', '2', ' ', '3', '\n', 'x', 'y', ' ',  '1', ' ',  '1', '\n'},
       ioInvalidFormat},
      {"malformed count", std::vector<uint8_t>{'J', 'A', 'S', 'C', '-', 'P', 'A', 'L', '\n', '1', '\n', '#', '\n'},
       ioInvalidFormat},
      {"empty file", {}, ioReadPastEnd},
      // A RIFF palette that ends inside its header is cut short, not a palette of no colours.
      {"RIFF alone", {'R', 'I', 'F', 'F'}, ioReadPastEnd},
      {"lone R", {'R'}, ioReadPastEnd},
      {"header without the count",
       [] {
         std::vector<uint8_t> b = RiffPalette({});
         // The header with no entries is 24 bytes; 22 cuts off the count word.
         b.resize(22);
         return b;
       }(),
       ioReadPastEnd},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.File("bad.pal"), c.bytes);
    try {
      LoadPaletteFile(dir.File("bad.pal"));
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, c.code) << c.what;
    }
    EXPECT_EQ(AppPalette(), before) << c.what << ": the same palette stays";
    EXPECT_EQ(*AppPalette(), saved) << c.what;
  }
  try {
    LoadPaletteFile(dir.File("missing.pal"));
    ADD_FAILURE() << "no error for a missing file";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, ioFileNotFound);
  }
}

TEST_F(PaletteFilesTest, RawLookupTablesUseTheirLast768Bytes) {
  for (int size : {768, 800, 970}) {
    std::vector<uint8_t> b(size, 0xEE);  // the header bytes must not show
    // The table is planar, 256 reds, then 256 greens, then 256 blues, and ends with the file: 970
    // bytes put it at offset 202.
    uint8_t* planes = b.data() + size - 768;
    for (int i = 0; i < 256; ++i) planes[i] = uint8_t(i), planes[256 + i] = 7, planes[512 + i] = uint8_t(255 - i);
    WriteBytes(dir.File("t.lut"), b);
    LoadLutPaletteFile(dir.File("t.lut"));
    EXPECT_EQ(At(0), (PaletteEntry{0, 7, 255, 0})) << size;
    EXPECT_EQ(At(200), (PaletteEntry{200, 7, 55, 0})) << size;
  }
}

TEST_F(PaletteFilesTest, TextLookupTables) {
  // Each group is an index followed by red, green and blue. After L the values are 16-bit and keep
  // their high byte, 32768 giving 128; after S, or with neither letter, they are taken as they
  // stand. An index keeps its low byte, 260 giving 4.
  struct Case {
    const char* what;
    std::string text;
    int index;
    PaletteEntry expected;
  } cases[] = {
      {"16-bit values", "L\n10 65535 0 32768\n", 10, {255, 0, 128, 0}},
      {"comment line ignored", "* 5 1 1 1\n5 9 8 7\n", 5, {9, 8, 7, 0}},
      {"8-bit after S", "l\ns\n3 1 2 3\n", 3, {1, 2, 3, 0}},
      {"any separator", "4,100;101:102\n", 4, {100, 101, 102, 0}},
      {"index low byte", "260 1 2 3\n", 4, {1, 2, 3, 0}},
      {"unnamed entries black", "4 1 2 3\n", 7, {0, 0, 0, 0}},
      {"a table ending on a digit keeps its last number", "6 1 2 3", 6, {1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    WriteText(dir.File("t.lut"), c.text);
    LoadLutPaletteFile(dir.File("t.lut"));
    EXPECT_EQ(At(c.index), c.expected) << c.what;
  }
}

TEST_F(PaletteFilesTest, MissingLookupTableDoesNothing) {
  PaletteEntries before = AppPalette()->entries;
  // LoadPaletteFile reports a missing file with ioFileNotFound; a missing lookup table is passed
  // over in silence.
  EXPECT_NO_THROW(LoadLutPaletteFile(dir.File("none.lut")));
  EXPECT_EQ(AppPalette()->entries, before);
}

TEST_F(PaletteFilesTest, EmptyOrSpecialLookupTablesAreRefused) {
  PaletteEntries before = AppPalette()->entries;
  WriteText(dir.File("empty.lut"), "");
  ASSERT_EQ(::mkfifo(dir.File("fifo.lut").c_str(), 0600), 0);
  // Reading /dev/zero never ends, and a plain open of a FIFO waits for a writer, so without the
  // check on the kind of file this test would hang rather than fail.
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {dir.File("empty.lut"), "Read beyond end of file"},
      {"/dev/zero", "/dev/zero: not a regular file"},
      {dir.File("fifo.lut"), dir.File("fifo.lut") + ": not a regular file"},  // never waited on
  };
  for (const Case& c : cases) {
    try {
      LoadLutPaletteFile(c.path);
      ADD_FAILURE() << c.path << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(AppPalette()->entries, before) << c.path;
  }
  ASSERT_EQ(::mkfifo(dir.File("fifo.pal").c_str(), 0600), 0);
  EXPECT_THROW(LoadPaletteFile(dir.File("fifo.pal")), EInOutError);
}

// The files of the cases the readers must handle, written by python so that the bytes do
// not come from our own writer's idea of the format.
TEST_F(PaletteFilesTest, FilesMadeByPythonLoadAsDescribed) {
  // The raw string keeps its backslashes, so \r\n reaches Python as escapes and becomes CR LF
  // there.
  const std::string script = R"PY(
import struct, sys
d = sys.argv[1]
def w(name, data):
    open(d + '/' + name, 'wb').write(data)
rows = ''.join('%d %d %d\r\n' % (i, 255 - i, 300 if i == 3 else 7) for i in range(16))
w('lower.pal', ('jasc-pal\r\n0100\r\n16\r\n' + rows).encode())
w('blank.pal', ('JASC-PAL \r\n0100\r\n16\r\n' + rows).encode())
w('raw.act', bytes((i * 3 + k) % 256 for i in range(256) for k in range(3)))
w('trailer.act', bytes([9] * 768) + struct.pack('>HH', 256, 0xFFFF))
entries = b''.join(bytes([i, 2 * i % 256, 3 * i % 256, 0]) for i in range(20))
chunk = struct.pack('<HH', 0x300, 20) + entries
w('riff.pal', b'RIFF' + struct.pack('<I', 4 + 8 + len(chunk)) + b'PAL data' + struct.pack('<I', len(chunk)) + chunk)
w('planar.lut', bytes(range(256)) + bytes(255 - i for i in range(256)) + bytes([77] * 256))
w('text.lut', b'* mixed LS comment 9 9 9 9\r\nL\r\n0 65535 32768 0\r\nS\r\n1 10 20 30\r\n2 40 50 60')
)PY";
  WriteText(dir.File("make.py"), script);
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + dir.File("make.py") + " " + dir.Path()), 0);

  PaletteEntries before = AppPalette()->entries;
  LoadPaletteFile(dir.File("lower.pal"));
  EXPECT_EQ(At(0), (PaletteEntry{0, 255, 7, 0}));
  EXPECT_EQ(At(3), (PaletteEntry{3, 252, 44, 0})) << "300 keeps its low byte";
  EXPECT_EQ(At(15), (PaletteEntry{15, 240, 7, 0}));
  EXPECT_EQ(At(16), before[16]) << "16 entries change only 0-15";

  LoadPaletteFile(dir.File("blank.pal"));
  // lower.pal has just left this very colour in entry 0, so the load must have replaced it and not
  // simply done nothing.
  EXPECT_NE(At(0), (PaletteEntry{0, 255, 7, 0})) << "a header ending in a blank is not JASC-PAL";

  LoadPaletteFile(dir.File("raw.act"));
  EXPECT_EQ(At(100), (PaletteEntry{44, 45, 46, 0}));

  LoadPaletteFile(dir.File("trailer.act"));
  EXPECT_NE(At(100), (PaletteEntry{9, 9, 9, 0})) << "772 bytes are no raw table";

  LoadPaletteFile(dir.File("riff.pal"));
  EXPECT_EQ(At(19), (PaletteEntry{19, 38, 57, 0}));

  LoadLutPaletteFile(dir.File("planar.lut"));
  EXPECT_EQ(At(10), (PaletteEntry{10, 245, 77, 0}));

  LoadLutPaletteFile(dir.File("text.lut"));
  EXPECT_EQ(At(0), (PaletteEntry{255, 128, 0, 0}));
  EXPECT_EQ(At(1), (PaletteEntry{10, 20, 30, 0}));
  EXPECT_EQ(At(2), (PaletteEntry{40, 50, 60, 0})) << "the group ending on the file's last digit";
  EXPECT_EQ(At(9), PaletteEntry{}) << "the comment names nothing";
}

TEST_F(PaletteFilesTest, OurJascFileReadsBackHereAndInPython) {
  PaletteEntries entries{};
  // i * 7 wraps in a byte: 200 * 7 = 1400 gives 120, the value Python prints for entry 200 below.
  for (int i = 0; i < 256; ++i) entries[i] = PaletteEntry{uint8_t(i), uint8_t(i * 7), uint8_t(255 - i), 0};
  const std::string file = dir.File("out.pal");
  SavePaletteFile(file, entries);

  const std::vector<uint8_t> bytes = ReadBytes(file);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 28), "JASC-PAL\r\n0100\r\n256\r\n0 0 255");
  EXPECT_EQ(text.substr(text.size() - 11), "255 249 0\r\n");

  std::string out;
  // Splitting at CR LF gives 3 header lines, 256 entries and an empty last piece, number 259,
  // which shows that the file ends with a line end.
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \""
                       "import sys\n"
                       "lines = open(sys.argv[1], 'rb').read().split(b'\\r\\n')\n"
                       "assert lines[:3] == [b'JASC-PAL', b'0100', b'256'] and lines[259] == b''\n"
                       "e = [tuple(map(int, l.split(b' '))) for l in lines[3:259]]\n"
                       "print(len(e), e[1], e[200])\" " +
                           file,
                       &out),
            0);
  EXPECT_EQ(out, "256 (1, 7, 254) (200, 120, 55)\n");

  StartAppPalette();
  LoadPaletteFile(file);
  EXPECT_EQ(AppPalette()->entries, entries);
}

TEST_F(PaletteFilesTest, AFailedSaveLeavesTheOldFile) {
  const std::string file = dir.File("keep.pal");
  WriteText(file, "old");
  PaletteEntries entries{};
  EXPECT_THROW(SavePaletteFile(dir.File("no/such/folder/x.pal"), entries), EInOutError);
  EXPECT_EQ(ReadBytes(file), std::vector<uint8_t>({'o', 'l', 'd'}));
}

TEST_F(PaletteFilesTest, TheUsersDefaultPaletteComesBeforeTheProgramsOwn) {
  const std::string program = dir.File("program");
  ASSERT_EQ(RunCommand("mkdir -p " + program), 0);
  // Holds only while no user's file exists, which is why the one written below has to be removed
  // at the end.
  EXPECT_EQ(DefaultPaletteFileToLoad(program), "");
  WriteText(program + "/Default.pal", "JASC-PAL\r\n0100\r\n0\r\n");
  EXPECT_EQ(DefaultPaletteFileToLoad(program), program + "/Default.pal");
  const std::string user = UserDefaultPaletteFile();
  EXPECT_EQ(user, JoinFsPath(DataFolder(), "Marrowfine/Tessarine/Default.pal"));
  ASSERT_EQ(RunCommand("mkdir -p '" + DataFolder() + "/Marrowfine/Tessarine'"), 0);
  // Both files exist from here on, so the result shows which comes first. Their colours play no
  // part, as only paths are compared.
  WriteText(user, "JASC-PAL\r\n0100\r\n0\r\n");
  EXPECT_EQ(DefaultPaletteFileToLoad(program), user);
  std::remove(user.c_str());
}

}  // namespace
