// The palette operations of tess-paint: palette files written by python loaded and drawn,
// the editor's shift, grey and gradient operations against values worked out here, and the
// saved JASC-PAL file read back by python.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/default_palettes.h"
#include "tests/paint/tess_paint_run.h"
#include "tests/support/test_support.h"

namespace {

using namespace tess_paint_run;

// Sends a 256-entry palette through tess-paint and compares the result with tables computed here.
// SetUp has python write the input files, Drawn runs the steps and reads the palette back from the
// pixels of a picture, and ExpectTable reports the entries that differ. The saving tests let
// python parse the saved file instead, so an independent program judges the format. The patterns
// exist twice, as functions here and as lambdas in SetUp's script, and the two have to be changed
// together.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
using Table = std::array<Rgb, 256>;

// Lets a failed comparison print the colour as numbers, such as 224,12,25.
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

// The tables python writes, as formulas both sides share.
Rgb PatternA(int i) { return {i, 255 - i, (i * 7) % 256}; }
// Integer division matches python's // in the script. Entry 150 is (194, 75, 150): 450 mod 256,
// 150 / 2 and 200 - 50.
Rgb PatternB(int i) { return {(i * 3) % 256, i / 2, 200 - i % 100}; }
// Blue falls from 255 to 170, so it needs no modulo; entry 255 is (251, 245, 170).
Rgb PatternC(int i) { return {(i * 5) % 256, (i * 11) % 256, 255 - i / 3}; }
// The same four colours, in the same order, as putpalette gets in SetUp's script.
const Rgb kPngColors[4] = {{250, 10, 20}, {1, 2, 3}, {90, 180, 45}, {255, 255, 0}};

Table Make(const std::function<Rgb(int)>& f) {
  Table t;
  for (int i = 0; i < 256; ++i) t[size_t(i)] = f(i);
  return t;
}

// Taken from the program's own built-in table, so it shows that a run without a load starts from
// that palette, not which colours the table holds.
Table DefaultTable() {
  const PaletteEntries& d = BuiltInDefault256Palette();
  return Make([&](int i) { return Rgb{d[size_t(i)].red, d[size_t(i)].green, d[size_t(i)].blue}; });
}

class TessPaintPalette : public ::testing::Test {
 protected:
  // The formats order their bytes differently: a.pal is text with one entry a line, b.act holds
  // red, green and blue together for each entry, and c.lut holds all 256 reds, then the greens,
  // then the blues. d.png has a colour map of four entries, and bad.pal announces two entries but
  // has a letter in its first.
  void SetUp() override {
    const std::string script = R"(import sys, struct
from PIL import Image
d = sys.argv[1]
A = lambda i: (i, 255 - i, (i * 7) % 256)
B = lambda i: ((i * 3) % 256, i // 2, 200 - i % 100)
C = lambda i: ((i * 5) % 256, (i * 11) % 256, 255 - i // 3)
with open(d + '/a.pal', 'wb') as f:
    f.write(b'JASC-PAL\r\n0100\r\n256\r\n')
    for i in range(256):
        f.write(('%d %d %d\r\n' % A(i)).encode())
with open(d + '/b.act', 'wb') as f:
    f.write(bytes(v for i in range(256) for v in B(i)))
with open(d + '/c.lut', 'wb') as f:
    f.write(bytes(C(i)[k] for k in range(3) for i in range(256)))
im = Image.new('P', (2, 2))
im.putpalette([250, 10, 20, 1, 2, 3, 90, 180, 45, 255, 255, 0])
im.putdata([0, 1, 2, 3])
im.save(d + '/d.png')
with open(d + '/bad.pal', 'wb') as f:
    f.write(b'JASC-PAL\r\n0100\r\n2\r\n1 2 x\r\n')
)";
    WriteText(dir.File("make.py"), script);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // input files.
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + dir.File("make.py") + " " + dir.File("")), 0);
  }

  // The palette after the steps, read from a 16 x 16 picture palette-draw made.
  Table Drawn(std::vector<std::string> steps) {
    // steps is a by-value copy, so the added step does not reach the caller's list.
    steps.push_back("palette-draw");
    const ImageFrame f = Paint(dir, "new:16x16", steps);
    Table t{};
    // A picture of the wrong size gives an all-black table, which matches no expected one, and no
    // pixel outside the picture is read.
    if (f.width != 16 || f.height != 16) return t;
    for (int i = 0; i < 256; ++i) {
      // Entry 37 sits at column 5, row 2.
      const TColor32 c = f.At(i % 16, i / 16);
      EXPECT_EQ(AlphaOf(c), 255) << i;
      t[size_t(i)] = {RedOf(c), GreenOf(c), BlueOf(c)};
    }
    return t;
  }

  static void ExpectTable(const Table& got, const Table& want, const std::string& what) {
    int wrong = 0;
    // Stops after five differing entries, so a wholly wrong palette does not flood the log with
    // 256 failures.
    for (int i = 0; i < 256 && wrong < 5; ++i)
      if (got[size_t(i)] != want[size_t(i)]) {
        ADD_FAILURE() << what << ": entry " << i << " is " << got[size_t(i)] << ", expected " << want[size_t(i)];
        ++wrong;
      }
  }

  TempDir dir;
};

TEST_F(TessPaintPalette, FilesLoadByTheirExtensionAndLaterStepsSeeThePalette) {
  Table pngOverA = Make(PatternA);
  for (int i = 0; i < 4; ++i) pngOverA[size_t(i)] = kPngColors[i];
  const struct {
    std::vector<std::string> steps;
    Table want;
  } cases[] = {
      {{}, DefaultTable()},
      {{"palette-load file=" + dir.File("a.pal")}, Make(PatternA)},
      {{"palette-load file=" + dir.File("b.act")}, Make(PatternB)},
      {{"palette-load file=" + dir.File("c.lut")}, Make(PatternC)},
      // A picture's colour map covers only its own entries; the rest stay as the previous
      // step left them.
      {{"palette-load file=" + dir.File("a.pal"), "palette-load file=" + dir.File("d.png")}, pngOverA},
  };
  // The last step labels the failures. The case without steps needs its own label, since back() on
  // an empty vector is undefined.
  for (const auto& c : cases) ExpectTable(Drawn(c.steps), c.want, c.steps.empty() ? "default" : c.steps.back());
}

TEST_F(TessPaintPalette, DrawPutsEntryIAtIModWidthIDivWidth) {
  const ImageFrame f = Paint(dir, "new:300x2", {"palette-load file=" + dir.File("a.pal"), "palette-draw"});
  ASSERT_EQ(f.width, 300);
  for (int x = 0; x < 300; ++x) {
    // Meaningful for x below 256 only, as red would be 256 at x 256. Beyond the last entry, and in
    // the whole second row, the picture has to stay transparent.
    const Rgb want = PatternA(x);
    if (x < 256)
      EXPECT_EQ(f.At(x, 0), MakeColor32(uint8_t(want.r), uint8_t(want.g), uint8_t(want.b))) << x;
    else
      EXPECT_EQ(AlphaOf(f.At(x, 0)), 0) << x;
    EXPECT_EQ(AlphaOf(f.At(x, 1)), 0) << x;
  }
  // An image too small for every entry takes the first ones.
  const ImageFrame small = Paint(dir, "new:5x3", {"palette-load file=" + dir.File("b.act"), "palette-draw"});
  ASSERT_EQ(small.width, 5);
  for (int i = 0; i < 15; ++i) {
    const Rgb want = PatternB(i);
    EXPECT_EQ(small.At(i % 5, i / 5), MakeColor32(uint8_t(want.r), uint8_t(want.g), uint8_t(want.b))) << i;
  }
}

TEST_F(TessPaintPalette, ShiftGrayAndGradientChangeTheEntriesAsTheEditorDoes) {
  const std::string load = "palette-load file=" + dir.File("a.pal");
  const Table a = Make(PatternA);

  Table shifted10 = a;  // 10 stays, 10..254 move up one, the old 255 is gone
  // Reads from a, not from the table being written, or entry 10 would spread to every later one.
  // Entries 10 and 11 end up equal.
  for (int i = 11; i < 256; ++i) shifted10[size_t(i)] = a[size_t(i - 1)];
  Table shifted0 = a;
  for (int i = 1; i < 256; ++i) shifted0[size_t(i)] = a[size_t(i - 1)];

  const Table gray = Make([](int i) { return Rgb{i, i, i}; });
  // The standard colours with silver before grey.
  const Rgb standard[16] = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
                            {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
                            {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  // With 4 columns the 16 standard colours replace the first entries and the grey ramp goes on
  // from entry 16; with 16 columns the ramp covers them all.
  Table gray4 = gray;
  for (int i = 0; i < 16; ++i) gray4[size_t(i)] = standard[i];

  // From index 100 to 92: the From colour lands on the lower index, each channel stepping
  // |from - to| / 8 toward the To colour and truncated.
  Table graded = a;
  {
    const double from[3] = {255, 0, 0}, to[3] = {10, 100, 200};
    double ch[3] = {from[0], from[1], from[2]};
    // Nine entries make eight steps of 30.625, 12.5 and 25. These are exact in binary, so entry
    // 100 lands on the To colour without rounding. Entry 94 is (193, 25, 50), from 193.75, 25 and
    // 50.
    for (int i = 92; i <= 100; ++i) {
      graded[size_t(i)] = {int(std::trunc(ch[0])), int(std::trunc(ch[1])), int(std::trunc(ch[2]))};
      for (int k = 0; k < 3; ++k) {
        const double step = std::fabs(from[k] - to[k]) / 8;
        ch[k] += ch[k] < to[k] ? step : (ch[k] > to[k] ? -step : 0);
      }
    }
  }
  EXPECT_EQ(graded[93], (Rgb{224, 12, 25}));  // 255 - 30.625 truncated
  EXPECT_EQ(graded[100], (Rgb{10, 100, 200}));
  Table single = a;
  // With both ends on one index there is no distance to step over, and the entry takes the first
  // colour; the second has no effect.
  single[5] = {1, 2, 3};
  // Without colours the ends' own entries: 0 is (0,255,0), 8 is (8,247,56).
  Table ownEnds = a;
  // Each entry steps by 1, -1 and 7, so entry 3 is (3, 252, 21), the same as pattern A has there.
  for (int i = 0; i <= 8; ++i) ownEnds[size_t(i)] = {i, 255 - i, 7 * i};

  const struct {
    std::string step;
    Table want;
  } cases[] = {
      {"palette-shift index=10", shifted10},
      {"palette-shift index=0", shifted0},
      {"palette-shift index=255", a},
      {"palette-gray columns=16", gray},
      {"palette-gray columns=4", gray4},
      {"palette-gradient from=100 to=92 color=#ff0000 color2=#0a64c8", graded},
      {"palette-gradient from=5 to=5 color=#010203 color2=#ffffff", single},
      {"palette-gradient from=0 to=8", ownEnds},
  };
  // Every case loads a.pal again, so none depends on the one before it.
  for (const auto& c : cases) ExpectTable(Drawn({load, c.step}), c.want, c.step);
}

TEST_F(TessPaintPalette, SavedPaletteIsJascPalThatPythonReadsBack) {
  const std::string saved = dir.File("saved.pal");
  const std::vector<std::string> steps = {"palette-load file=" + dir.File("b.act"), "palette-shift index=3",
                                          "palette-save file=" + saved};
  const Table drawn = Drawn(steps);
  // A failed assert makes python exit with an error, which the ASSERT_EQ on RunCommand catches.
  // The split leaves an empty piece after the final CR LF, which [:-1] drops; 3 header lines and
  // 256 entries then make 259.
  const std::string reader = R"(import sys
data = open(sys.argv[1], 'rb').read()
assert data.endswith(b'\r\n') and data.count(b'\n') == data.count(b'\r\n'), 'lines end in CR LF'
lines = data.split(b'\r\n')[:-1]
assert lines[:3] == [b'JASC-PAL', b'0100', b'256'], lines[:3]
assert len(lines) == 259, len(lines)
for line in lines[3:]:
    r, g, b = (int(v) for v in line.split(b' '))
    assert all(0 <= v <= 255 for v in (r, g, b))
    print(r, g, b)
)";
  WriteText(dir.File("read.py"), reader);
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + dir.File("read.py") + " " + saved, &out), 0) << out;
  Table read{};
  std::istringstream lines(out);
  for (Rgb& c : read) lines >> c.r >> c.g >> c.b;
  Table want = Make(PatternB);
  // The shift at 3 keeps entry 3 and copies it to 4, and the old entry 255 drops out.
  for (int i = 4; i < 256; ++i) want[size_t(i)] = PatternB(i - 1);
  ExpectTable(read, want, "python's reading");
  ExpectTable(drawn, want, "drawn after saving");
  // What was saved loads back as it was.
  ExpectTable(Drawn({"palette-load file=" + saved}), want, "loaded back");
}

// Files that list fewer entries than 256, or none, change only what they list: the rest of
// the palette saved afterwards is the default palette, as python reads the saved file.
TEST_F(TessPaintPalette, FilesListingFewEntriesLeaveTheOthersAsTheyWere) {
  // eight.pal is the binary RIFF form: a version and a count of 8, then four bytes an entry, the
  // fourth not being a colour. Its data chunk is 4 + 32 = 36 bytes, so the RIFF size is 4 + 8 + 36
  // = 48. refused.pal has a space after JASC-PAL; it still has to load with exit code 0 but change
  // no entry, unlike bad.pal, which is an error.
  const std::string script = R"(import sys, struct
d = sys.argv[1]
with open(d + '/sixteen.pal', 'wb') as f:
    f.write(b'JASC-PAL\r\n0100\r\n16\r\n' + b''.join(b'%d %d %d\r\n' % (i, 2 * i, 3 * i) for i in range(16)))
entries = b''.join(bytes([200 - i, i, 7, 0]) for i in range(8))
chunk = struct.pack('<HH', 0x300, 8) + entries
with open(d + '/eight.pal', 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(chunk)) + b'PAL data' + struct.pack('<I', len(chunk)) + chunk)
with open(d + '/refused.pal', 'wb') as f:
    f.write(b'JASC-PAL \r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n')
)";
  WriteText(dir.File("few.py"), script);
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + dir.File("few.py") + " " + dir.Path()), 0);
  const std::string reader = R"(import sys
for line in open(sys.argv[1], 'rb').read().split(b'\r\n')[3:259]:
    print(line.decode())
)";
  WriteText(dir.File("read.py"), reader);

  const Table defaults = DefaultTable();
  Table sixteen = defaults, eight = defaults;
  for (int i = 0; i < 16; ++i) sixteen[size_t(i)] = {i, 2 * i, 3 * i};
  for (int i = 0; i < 8; ++i) eight[size_t(i)] = {200 - i, i, 7};
  const struct {
    const char* file;
    Table want;
  } cases[] = {{"sixteen.pal", sixteen}, {"eight.pal", eight}, {"refused.pal", defaults}};
  for (const auto& c : cases) {
    const std::string saved = dir.File(std::string("saved-") + c.file);
    // No palette-draw here: the saved file alone shows the palette after the load.
    const ToolRun r = RunTessPaint(
        dir, {"new:4x4", dir.File("out.png"), "palette-load file=" + dir.File(c.file), "palette-save file=" + saved});
    ASSERT_EQ(r.exitCode, 0) << c.file << ": " << r.err;
    std::string out;
    ASSERT_EQ(RunCommand("/usr/bin/python3 " + dir.File("read.py") + " " + saved, &out), 0) << out;
    Table read{};
    std::istringstream lines(out);
    for (Rgb& e : read) lines >> e.r >> e.g >> e.b;
    ExpectTable(read, c.want, c.file);
  }
}

// A read-only palette file stays as it was, also for the super-user who could write it.
TEST_F(TessPaintPalette, SavingOverAReadOnlyPaletteIsRefused) {
  const std::string locked = dir.File("two.pal");
  WriteText(locked, "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  const std::vector<uint8_t> before = ReadBytes(locked);
  const ToolRun r = RunTessPaint(dir, {"new:4x4", dir.File("out.png"), "palette-save file=" + locked});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("two.pal"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  // Together with the mode check at the end, this shows that the refused save neither rewrote the
  // file nor put a new one in its place.
  EXPECT_EQ(ReadBytes(locked), before);
  // Python still counts the two entries the file had.
  std::string count;
  // C++ turns each double backslash into one, and the shell keeps a backslash before r or n inside
  // double quotes, so python gets the escapes for CR LF. Piece 2 of the split is the count line,
  // and print adds the newline expected below.
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; print(open(sys.argv[1], 'rb').read().split(b'\\r\\n')[2]."
                       "decode())\" " +
                           locked,
                       &count),
            0);
  EXPECT_EQ(count, "2\n");
  struct stat st {};
  ASSERT_EQ(::stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(TessPaintPalette, BadFilesAndKeysAreErrors) {
  // named is a piece of text that the error has to contain: the key at fault or the file's name.
  // Index 256 and from -1 lie just outside 0 to 255, and 8 is neither of the column counts used
  // above, 4 and 16.
  const struct {
    std::string step, named;
  } cases[] = {
      {"palette-load", "file"},
      {"palette-load file=" + dir.File("missing.pal"), "missing.pal"},
      {"palette-load file=" + dir.File("bad.pal"), "bad.pal"},
      {"palette-save file=" + dir.File("no/such/folder.pal"), "folder.pal"},
      {"palette-shift index=256", "index"},
      {"palette-gray columns=8", "columns"},
      {"palette-gradient from=-1", "from"},
      {"palette-gradient color=red", "color"},
  };
  for (const auto& c : cases) {
    const ToolRun r = RunTessPaint(dir, {"new:4x4", dir.File("out.png"), c.step});
    EXPECT_EQ(r.exitCode, 1) << c.step;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.step << ": " << r.err;
  }
}

}  // namespace
