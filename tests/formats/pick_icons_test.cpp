// The icon picker's reading and decoding, without its window.

#include "formats/pick_icons.h"

#include <gtest/gtest.h>

#include <sstream>

#include "formats/format_services.h"
#include "formats/icon_library.h"
#include "platform/messages.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/module_fixtures.h"
#include "tests/formats/picker_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Decodes icon streams, modules and icon libraries into the picker's pictures and compares pixels,
// colour codes, labels and messages with known values. Small streams built in memory go straight
// to DecodePickedIcon; whole files go through LoadPickIconList, which returns the icons with the
// largest size, a caption and any problem. The paper colour is passed to both and shows through in
// transparent pixels. ScriptedMessages stands in for the user, recording alerts and progress and
// cancelling on demand. The last test sets the pictures against what wrestool and PIL make of the
// same module.
constexpr TColor32 kPaper = 0xFF336699;
// The paper's RGB with alpha 0, 0x00336699: a transparent pixel still carries the background
// colour, so comparing alpha alone would miss a wrong one.
constexpr TColor32 kClear = kPaper & 0x00FFFFFF;

std::vector<uint8_t> Stream(const fixtures::BmpImage& bmp) { return fixtures::IconFile(1, {fixtures::MakeEntry(bmp)}); }

// Pixels and mask are given top row first, and a mask value of 1 marks a pixel the image does not
// cover. Up to 8 bits the pixels are palette indexes; above that they are colours and the palette
// stays empty. Entry i is (i, 2i, 255 - i) cut to bytes, so index 200 gives (200, 144, 55), or
// C89037, since 400 wraps to 144.
fixtures::BmpImage TwoByTwo(int bits, std::vector<uint32_t> pixels, std::vector<uint8_t> mask = {0, 0, 0, 0}) {
  fixtures::BmpImage bmp(2, 2, bits);
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) bmp.palette.push_back({uint8_t(i), uint8_t(i * 2), uint8_t(255 - i)});
  bmp.pixels = std::move(pixels);
  bmp.andBits = std::move(mask);
  return bmp;
}

TEST(DecodePickedIcon, EveryDepth) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    // A code rather than a plain count: 2, 16 and 256 are numbers of colours, 257 stands for 16
    // and 24 bits alike, and 32 for images with their own alpha, PNG included.
    int colors;
    std::vector<TColor32> expected;  // top-down
  } cases[] = {
      // A monochrome icon shows the two colours of its table (0: 0000FF, 1: 0102FE).
      {"1 bit", Stream(TwoByTwo(1, {1, 0, 0, 1})), 2, {0xFF0102FE, 0xFF0000FF, 0xFF0000FF, 0xFF0102FE}},
      // Masked: a set colour bit inverts the screen (alpha 1), a clear one is transparent.
      {"1 bit masked",
       Stream(TwoByTwo(1, {1, 0, 1, 0}, {1, 1, 0, 0})),
       2,
       {kClear | 0x01000000, kClear, 0xFF0102FE, 0xFF0000FF}},
      {"4 bit", Stream(TwoByTwo(4, {3, 15, 0, 7})), 16, {0xFF0306FC, 0xFF0F1EF0, 0xFF0000FF, 0xFF070EF8}},
      {"8 bit", Stream(TwoByTwo(8, {200, 1, 2, 255}, {0, 1, 0, 0})), 256, {0xFFC89037, kClear, 0xFF0204FD, 0xFFFFFE00}},
      {"16 bit",
       Stream(TwoByTwo(16, {0x7C00, 0x03E0, 0x001F, 0})),
       257,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000}},
      {"24 bit",
       Stream(TwoByTwo(24, {0x112233, 0xFFFFFF, 0, 0x445566}, {0, 0, 1, 0})),
       257,
       {0xFF112233, 0xFFFFFFFF, kClear, 0xFF445566}},
      // 32 bits carry their own alpha; the mask is not used.
      {"32 bit",
       Stream(TwoByTwo(32, {0x80112233, 0x00445566, 0xFF000000, 0x01020304}, {1, 1, 1, 1})),
       32,
       {0x80112233, kClear, 0xFF000000, 0x01020304}},
      {"PNG",
       [] {
         // The entry holds PNG bytes in place of a bitmap. Its second pixel, with alpha 0, must
         // come back as kClear and so take the paper's RGB, while the half-transparent third keeps
         // its colour unblended.
         fixtures::Entry e;
         e.data = fixtures::PngBytes(2, 2, {0xFF102030, 0x00000000, 0x80FFFFFF, 0xFF000000});
         return fixtures::IconFile(1, {e});
       }(),
       32,
       {0xFF102030, kClear, 0x80FFFFFF, 0xFF000000}},
  };
  for (const Case& c : cases) {
    TPickedIcon icon;
    // A throw ends the test here, since the checks below need a decoded image. The case name tells
    // which depth failed.
    ASSERT_NO_THROW(DecodePickedIcon(c.stream, kPaper, StandardPalette16(), icon)) << c.name;
    EXPECT_EQ(icon.Colors, c.colors) << c.name;
    ASSERT_EQ(icon.Width, 2) << c.name;
    ASSERT_EQ(icon.Height, 2) << c.name;
    std::vector<TColor32> got;
    // Reads row by row from the top, the order in which the expected pixels are written.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) got.push_back(icon.Image.Pixel(x, y));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(DecodePickedIcon, MonochromePaletteIsTheStandardSixteenWithTheImagesTwoColours) {
  TPickedIcon icon;
  DecodePickedIcon(Stream(TwoByTwo(1, {1, 0, 0, 1})), kPaper, StandardPalette16(), icon);
  const LogPalette standard = StandardPalette16();
  // Colour 0 of the image replaces the first of the sixteen entries and colour 1 the last, while
  // the fourteen between stay standard. The values follow TwoByTwo's formula: entry 1 is (1, 2,
  // 254).
  EXPECT_EQ(icon.Palette.entries[0], (PaletteEntry{0, 0, 255, 0}));
  for (int i = 1; i < 15; ++i) EXPECT_EQ(icon.Palette.entries[i], standard.entries[i]) << i;
  EXPECT_EQ(icon.Palette.entries[15], (PaletteEntry{1, 2, 254, 0}));
}

TEST(DecodePickedIcon, DamagedStreamsRaise) {
  const std::vector<uint8_t> good = Stream(TwoByTwo(24, {1, 2, 3, 4}));
  // An icon file starts with a 6-byte header and a 16-byte directory entry for each image. Of 60
  // bytes, 38 remain for the image, fewer than the 40 of a bitmap header.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 60);
  std::vector<uint8_t> badOffset = good;
  // Bytes 18 to 21 hold the image's offset, low byte first. Setting the lower two to FF points at
  // 65535 or beyond, far past the end of this small stream.
  badOffset[18] = 0xFF;
  badOffset[19] = 0xFF;
  for (const auto& stream : {std::vector<uint8_t>{}, cut, badOffset}) {
    TPickedIcon icon;
    EXPECT_THROW(DecodePickedIcon(stream, kPaper, StandardPalette16(), icon), Exception);
  }
}

TEST(DecodePickedIcon, ImageLargerThanSixteenBitsOfBytes) {
  // 256 x 256 at 24 bits takes 204,800 bytes: counts are not cut to 16 bits.
  fixtures::BmpImage bmp(256, 256, 24);
  bmp.pixels.assign(256 * 256, 0x00ABCDEF);
  // The last pixel differs from the rest, so the two opposite corners show that both ends of the
  // data were read and not swapped. The colours take 256 * 256 * 3 = 196,608 bytes and the mask
  // 8,192; cut to 16 bits, the total would shrink to 8,192.
  bmp.pixels.back() = 0x123456;
  TPickedIcon icon;
  DecodePickedIcon(Stream(bmp), kPaper, StandardPalette16(), icon);
  EXPECT_EQ(icon.Width, 256);
  EXPECT_EQ(icon.Image.Pixel(255, 255), 0xFF123456u);
  EXPECT_EQ(icon.Image.Pixel(0, 0), 0xFFABCDEFu);
}

// Positions count from 0 but are shown from 1, so 2 of 6 reads "Icon 3". Colour code 257 is shown
// as 16M, and the other codes tested are printed as they are. Each label starts with a space.
TEST(PickIconLabel, DescribesSizeAndColours) {
  struct Case {
    int position, count, width, height, colors;
    const char* text;
  } cases[] = {
      {0, 6, 32, 32, 256, " Icon 1 out of 6  32 x 32 x 256"}, {2, 6, 16, 16, 257, " Icon 3 out of 6  16 x 16 x 16M"},
      {5, 6, 48, 48, 32, " Icon 6 out of 6  48 x 48 x 32"},   {0, 1, 256, 256, 32, " Icon 1 out of 1  256 x 256 x 32"},
      {0, 1, 16, 16, 2, " Icon 1 out of 1  16 x 16 x 2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickIconLabel(c.position, c.count, PickIconTag(c.width, c.height, c.colors)), c.text);
}

TEST(LoadPickIconList, ModuleOfThreeGroupsOfTwoIcons) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  ScriptedMessages messages;
  const TPickIconList list = LoadPickIconList(module.dll, kPaper, StandardPalette16(), messages);
  EXPECT_TRUE(list.Problem.empty()) << list.Problem;
  ASSERT_EQ(list.Icons.size(), 6u);
  // The icons must come in the order the module was built with, as each is compared with the image
  // of the same index.
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(list.Icons[k].Width, module.images[k].width) << k;
    EXPECT_EQ(list.Icons[k].Height, module.images[k].height) << k;
    EXPECT_EQ(list.Icons[k].Colors, module.images[k].colors) << k;
    EXPECT_FALSE(list.Icons[k].Damaged) << k;
    // Every pattern leaves its top-left pixel transparent.
    EXPECT_EQ(list.Icons[k].Image.Pixel(0, 0), kClear) << k;
  }
  EXPECT_EQ(list.MaxWidth, 48);
  EXPECT_EQ(list.MaxHeight, 48);
  // The caption is the module's full path with its four-character extension replaced by ".ICL".
  EXPECT_EQ(list.Caption, module.dll.substr(0, module.dll.size() - 4) + ".ICL");
  // Progress counts groups.
  ASSERT_EQ(messages.progress.size(), 1u);
  EXPECT_EQ(messages.progress[0]->caption, "Progress");
  // Three steps for six pictures, and the last status names the third group, not the sixth icon.
  EXPECT_EQ(messages.progress[0]->maximum, 3);
  EXPECT_EQ(messages.progress[0]->position, 3);
  EXPECT_EQ(messages.progress[0]->statuses.back(), "Loading Icon 3");
  EXPECT_TRUE(HasPickableIcons(module.dll));
}

TEST(LoadPickIconList, StopKeepsThePicturesMade) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  ScriptedMessages messages;
  // One step is one group of two icons, so stopping after it leaves two pictures, and the list
  // says it was cancelled.
  messages.cancelAfterSteps = 1;
  const TPickIconList list = LoadPickIconList(module.dll, kPaper, StandardPalette16(), messages);
  EXPECT_TRUE(list.Cancelled);
  EXPECT_EQ(list.Icons.size(), 2u);
}

TEST(LoadPickIconList, Libraries) {
  TempDir dir;
  std::vector<LibraryImage> images;
  const int bits[] = {4, 24, 32};
  for (int k = 0; k < 3; ++k) {
    LibraryImage li;
    li.data = PatternBmp(16 * (k + 1), 16 * (k + 1), bits[k]).Bytes();
    li.width = li.height = 16 * (k + 1);
    // The same codes the decoder reports: 16 for 4 bits, 257 for 24 and 32 for 32.
    li.colors = bits[k] == 4 ? 16 : bits[k] == 24 ? 257 : 32;
    li.bitCount = uint16_t(bits[k]);
    // A key of its own puts each image in a separate group.
    li.groupKey = k;
    li.name = "I" + std::to_string(k);
    images.push_back(std::move(li));
  }
  const std::string lib = dir.File("set.icl");
  WriteBytes(lib, BuildDocumentLibrary(images));
  // Not an MZ file: nothing, silently. An MZ file without NE: nothing, and the user is told.
  const std::string text = dir.File("text.icl");
  WriteText(text, "just text");
  std::vector<uint8_t> mz(128, 0);
  mz[0] = 'M';
  mz[1] = 'Z';
  // The new-header offset at byte 60 points to 64, inside the 128 bytes, where zeros stand and no
  // NE signature.
  mz[60] = 64;
  const std::string program = dir.File("prog.icl");
  WriteBytes(program, mz);

  // One object serves all three loads, so its alerts add up: none may come from the library or the
  // text file, and the single one at the end must belong to the program.
  ScriptedMessages messages;
  TPickIconList list = LoadPickIconList(lib, kPaper, StandardPalette16(), messages);
  EXPECT_TRUE(list.Problem.empty()) << list.Problem;
  ASSERT_EQ(list.Icons.size(), 3u);
  EXPECT_EQ(list.Icons[0].Colors, 16);
  EXPECT_EQ(list.Icons[1].Colors, 257);
  EXPECT_EQ(list.Icons[2].Colors, 32);
  EXPECT_EQ(list.Icons[2].Width, 48);
  // Unlike a module, a library leaves the caption empty and opens no progress window.
  EXPECT_TRUE(list.Caption.empty());
  EXPECT_TRUE(messages.progress.empty());
  EXPECT_TRUE(HasPickableIcons(lib));

  list = LoadPickIconList(text, kPaper, StandardPalette16(), messages);
  EXPECT_TRUE(list.Icons.empty());
  EXPECT_TRUE(messages.alerts.empty());
  EXPECT_FALSE(HasPickableIcons(text));

  list = LoadPickIconList(program, kPaper, StandardPalette16(), messages);
  EXPECT_TRUE(list.Icons.empty());
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].text.find("prog.icl"), std::string::npos);
  EXPECT_FALSE(HasPickableIcons(program));
  // A file that does not exist counts as one without icons and raises nothing.
  EXPECT_FALSE(HasPickableIcons(dir.File("missing.icl")));
}

TEST(LoadPickIconList, DamagedImageKeepsItsPlace) {
  TempDir dir;
  std::vector<LibraryImage> images;
  for (int k = 0; k < 3; ++k) {
    LibraryImage li;
    li.data = PatternBmp(16, 16, 8).Bytes();
    // Only the bitmap header inside the data is changed; the library's own record still says 8
    // bits. The damage therefore comes to light when the image is decoded, not when the library is
    // listed.
    if (k == 1) li.data[14] = 7;  // a bit count no bitmap has
    li.width = li.height = 16;
    li.colors = 256;
    li.bitCount = 8;
    li.groupKey = k;
    images.push_back(std::move(li));
  }
  const std::string lib = dir.File("bad.icl");
  WriteBytes(lib, BuildDocumentLibrary(images));
  ScriptedMessages messages;
  const TPickIconList list = LoadPickIconList(lib, kPaper, StandardPalette16(), messages);
  // Three, not two: the damaged image stays as a flagged placeholder filled with transparent
  // paper, so the icons after it keep their index.
  ASSERT_EQ(list.Icons.size(), 3u);
  EXPECT_FALSE(list.Icons[0].Damaged);
  EXPECT_TRUE(list.Icons[1].Damaged);
  EXPECT_EQ(list.Icons[1].Image.Pixel(5, 5), kClear);
  EXPECT_FALSE(list.Icons[2].Damaged);
}

}  // namespace

namespace {

// What the picker shows of each image equals what PIL reads from the groups wrestool extracts.
TEST(LoadPickIconList, PicturesMatchWrestoolExtractionsReadByPil) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  TempDir dir;
  // Type 14 is the icon group, so each extracted file holds all images of one group.
  ASSERT_EQ(RunCommand("wrestool -x --type=14 -o '" + dir.Path() + "' '" + module.dll + "'"), 0);
  // Prints a line for each image: width, height, then the pixels as RRGGBBAA. The files are sorted
  // by the number that ends their name, since as text 10 would come before 2. The data offset of
  // image i stands at 6 + 16 * i + 12, which is 34 for i = 1, and finds the matching PIL frame.
  WriteText(dir.File("dump.py"), R"(
import glob, struct, sys
from PIL import Image
names = glob.glob(sys.argv[1] + "/*_14_*.ico")
for name in sorted(names, key=lambda n: int(n.rsplit("_", 1)[1][:-4])):
    data = open(name, "rb").read()
    im = Image.open(name)
    offsets = [e["offset"] if isinstance(e, dict) else e.offset for e in im.ico.entry]
    # In directory order, as the picker shows them (PIL sorts its entries by size).
    for i in range(struct.unpack_from("<H", data, 4)[0]):
        at = struct.unpack_from("<I", data, 6 + 16 * i + 12)[0]
        f = im.ico.frame(offsets.index(at)).convert("RGBA")
        print(f.size[0], f.size[1], " ".join("%02x%02x%02x%02x" % p for p in f.getdata()))
)");
  std::string out;
  ASSERT_EQ(RunCommand(std::string(kPython) + " '" + dir.File("dump.py") + "' '" + dir.Path() + "' 2>&1", &out), 0)
      << out;
  ScriptedMessages messages;
  const TPickIconList list = LoadPickIconList(module.dll, kPaper, StandardPalette16(), messages);
  std::istringstream lines(out);
  std::string line;
  size_t k = 0;
  for (; std::getline(lines, line); ++k) {
    // Guards the index below in case the extraction yields more images than the picker does.
    ASSERT_LT(k, list.Icons.size());
    std::istringstream words(line);
    int w = 0, h = 0;
    words >> w >> h;
    const TPickedIcon& icon = list.Icons[k];
    ASSERT_EQ(w, icon.Width) << k;
    ASSERT_EQ(h, icon.Height) << k;
    int mismatches = 0;
    for (int i = 0; i < w * h; ++i) {
      std::string rgba;
      words >> rgba;
      const uint32_t v = uint32_t(std::stoul(rgba, nullptr, 16));
      // Pixels are printed row by row, so i splits into column i % w and row i / w.
      const TColor32 ours = icon.Image.Pixel(i % w, i / w);
      const uint32_t alpha = v & 255;
      // Monochrome images are black and white here whatever their colour table says.
      const bool mono = icon.Colors == 2;
      // PIL's value has alpha in the low byte and ours in the high one, hence the shift: 102030ff
      // matches FF102030. Where PIL sees full transparency only the alpha is compared, as our RGB
      // is then the paper's.
      const bool same =
          alpha == 0 ? AlphaOf(ours) == 0 : AlphaOf(ours) == alpha && (mono || (ours & 0xFFFFFF) == (v >> 8));
      if (!same) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << "image " << k;
  }
  // Without this count, a script that printed too few lines, or none, would pass.
  EXPECT_EQ(k, 6u);
}

}  // namespace
