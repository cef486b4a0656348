// The X bitmap, wireless bitmap and Palm icon codecs: their byte layouts, the edge cases of
// each, and damaged input refused with the file's name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/palm_icon_format.h"
#include "formats/wbmp_format.h"
#include "formats/xbm_format.h"
#include "tests/support/test_support.h"

namespace {

constexpr TColor32 kBlack = 0xFF000000u;
constexpr TColor32 kWhite = 0xFFFFFFFFu;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TBitmap32 Filled(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// A pattern with black, white, colours and transparency, so writers see every kind of pixel.
TBitmap32 Pattern(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, (x * 7 + y * 3) % 5 < 2 ? kBlack : kWhite);
  return b;
}

std::string RefusalOf(const std::function<void()>& decode) {
  try {
    decode();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// ---- XBM

TEST(XbmCodec, WritesTheRowLayoutWithBitsPastTheWidthSet) {
  TBitmap32 b = Filled(10, 1, kWhite);
  b.SetPixel(0, 0, kBlack);
  const std::string text = EncodeXbm(b, 3, 4);
  EXPECT_EQ(text,
            "/* XBM */\n#define Icon_width 10\n#define Icon_height 1\n#define Icon_x_hot 3\n#define Icon_y_hot 4\n"
            "static unsigned char Icon_bits[] = {\n0x01, 0xfc, \n};\r\n");
}

// The two black-and-white writers show a pixel black when it shows nearer black than white,
// so a dark picture stays dark; transparent and screen-inverting pixels are white paper.
struct TBlackOrWhite {
  TColor32 pixel;
  bool black;
};
constexpr TBlackOrWhite kBlackOrWhite[] = {
    {kBlack, true},       {0x00000000u, false},  // transparent black
    {0x01000000u, false},                        // inverting
    {0xFF010000u, true},  {0xFF7F7F7Fu, true},  {0xFF808080u, false}, {0xFF000080u, true},
    {0xFFFF0000u, true},  {0xFFFFFF00u, false}, {0x80101010u, true},  {kWhite, false},
};

TEST(XbmCodec, APixelNearerBlackThanWhiteIsASetBit) {
  const int n = static_cast<int>(std::size(kBlackOrWhite));
  TBitmap32 b(n, 1);
  for (int x = 0; x < n; ++x) b.SetPixel(x, 0, kBlackOrWhite[x].pixel);
  const std::string text = EncodeXbm(b, 0, 0);
  const TXbmImage back = DecodeXbm(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "x.xbm");
  for (int x = 0; x < n; ++x)
    EXPECT_EQ(back.Image.Pixel(x, 0), kBlackOrWhite[x].black ? kBlack : kWhite) << std::hex << kBlackOrWhite[x].pixel;
}

TEST(WbmpCodec, APixelNearerBlackThanWhiteIsAClearBit) {
  const int n = static_cast<int>(std::size(kBlackOrWhite));
  TBitmap32 b(n, 1);
  for (int x = 0; x < n; ++x) b.SetPixel(x, 0, kBlackOrWhite[x].pixel);
  const std::vector<uint8_t> bytes = EncodeWbmp(b);
  const TBitmap32 back = DecodeWbmp(bytes.data(), bytes.size(), "x.wbmp");
  for (int x = 0; x < n; ++x)
    EXPECT_EQ(back.Pixel(x, 0), kBlackOrWhite[x].black ? kBlack : kWhite) << std::hex << kBlackOrWhite[x].pixel;
}

TEST(XbmCodec, RoundTripsSidesOfAHundredAndMore) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {10, 3}, {100, 7}, {128, 128}, {333, 2}}) {
    const TBitmap32 b = Pattern(w, h);
    const std::string text = EncodeXbm(b, -1, 5);
    const TXbmImage back = DecodeXbm(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "x.xbm");
    ASSERT_EQ(back.Image.Width(), w);
    ASSERT_EQ(back.Image.Height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(back.Image.Pixel(x, y), b.Pixel(x, y)) << w << "x" << h << " " << x;
    EXPECT_TRUE(back.HasHotSpot);
    EXPECT_EQ(back.HotSpotX, -1);
    EXPECT_EQ(back.HotSpotY, 5);
  }
}

TEST(XbmCodec, ReadsWithoutHotSpotAndX10ShortItems) {
  const auto plain = Bytes("#define a_width 3\n#define a_height 1\nstatic char a_bits[] = { 0x05 };");
  TXbmImage x = DecodeXbm(plain.data(), plain.size(), "a.xbm");
  EXPECT_FALSE(x.HasHotSpot);
  EXPECT_EQ(x.Image.Pixel(0, 0), kBlack);
  EXPECT_EQ(x.Image.Pixel(1, 0), kWhite);
  EXPECT_EQ(x.Image.Pixel(2, 0), kBlack);
  const auto x10 = Bytes("#define b_width 18\n#define b_height 1\nstatic unsigned short b_bits[] = {0x8001, 0x0002};");
  x = DecodeXbm(x10.data(), x10.size(), "b.xbm");
  EXPECT_EQ(x.Image.Pixel(0, 0), kBlack);
  EXPECT_EQ(x.Image.Pixel(15, 0), kBlack);
  EXPECT_EQ(x.Image.Pixel(16, 0), kWhite);
  EXPECT_EQ(x.Image.Pixel(17, 0), kBlack);
}

TEST(XbmCodec, RefusesDamagedTextNamingTheFile) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"", "no pixel array"},
      {"#define a_width 8\nstatic char a_bits[] = {0x00};", "width and height"},
      {"#define a_width 0\n#define a_height 1\n{0x00}", "width and height"},
      {"#define a_width 6x\n#define a_height 1\n{0x00}", "not a number"},
      {"#define a_width 60000\n#define a_height 60000\n{0x00}", "larger than this program opens"},
      {"#define a_width 16000\n#define a_height 16000\n{0x00}", "fewer pixel bytes"},
      {"#define a_width 16\n#define a_height 2\n{0x00, 0x01, 0x02}", "3 pixel items where 4"},
      {"#define a_width 8\n#define a_height 1\n{0xZZ}", "not a pixel byte"},
      {"#define a_width 8\n#define a_height 1\n{0x100}", "not a pixel byte"},
      // Ended inside the last number, which reads as a smaller one: "0x0002" cut to "0x000".
      {"#define a_width 18\n#define a_height 1\nstatic unsigned short a_bits[] = {0x8001, 0x000",
       "the file is cut short inside its pixel array"},
      {"#define a_width 8\n#define a_height 1\n{0x0", "the file is cut short inside its pixel array"},
      // Bytes of the file are quoted escaped: no line break or control byte reaches a message.
      {"#define a_width 6\a\n#define a_height 1\n{0x00}", "\"6\\x07\" is not a number"},
      {"#define a_width 8\n#define a_height 1\n{\x1b}", "\"\\x1b\" is not a pixel byte"},
  };
  for (const Case& c : cases) {
    const auto bytes = Bytes(c.text);
    const std::string why = RefusalOf([&] { DecodeXbm(bytes.data(), bytes.size(), "/tmp/bad.xbm"); });
    EXPECT_NE(why.find("bad.xbm"), std::string::npos) << c.text << ": " << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    for (char ch : why) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20) << why;
  }
}

// ---- WBMP

TEST(WbmpCodec, WritesTenPixelRowsInTwoBytesWithClearPadding) {
  TBitmap32 b = Filled(10, 2, kWhite);
  b.SetPixel(0, 1, kBlack);
  b.SetPixel(3, 0, 0x00000000u);  // transparent: white
  const std::vector<uint8_t> bytes = EncodeWbmp(b);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 10, 2, 0xFF, 0xC0, 0x7F, 0xC0}));
  const TBitmap32 back = DecodeWbmp(bytes.data(), bytes.size(), "x.wbmp");
  EXPECT_EQ(back.Width(), 10);
  EXPECT_EQ(back.Pixel(0, 1), kBlack);
  EXPECT_EQ(back.Pixel(3, 0), kWhite);
  EXPECT_EQ(back.Pixel(9, 1), kWhite);
}

TEST(WbmpCodec, SidesAreMultiByteIntegers) {
  struct Case {
    uint32_t value;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{0, {0}},
                        {127, {0x7F}},
                        {128, {0x81, 0x00}},
                        {200, {0x81, 0x48}},
                        {300, {0x82, 0x2C}},
                        {16384, {0x81, 0x80, 0x00}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    AppendWbmpInteger(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
  }
  const TBitmap32 b = Pattern(300, 129);
  const std::vector<uint8_t> bytes = EncodeWbmp(b);
  const TBitmap32 back = DecodeWbmp(bytes.data(), bytes.size(), "x.wbmp");
  ASSERT_EQ(back.Width(), 300);
  ASSERT_EQ(back.Height(), 129);
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(back.Pixel(x, y), b.Pixel(x, y));
}

TEST(WbmpCodec, RefusesDamagedFilesNamingTheFile) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* why;
  };
  const Case cases[] = {
      {{}, "ends inside its header"},
      {{0, 0, 8}, "ends inside its header"},
      {{1, 0, 8, 1, 0}, "type 1"},
      {{0, 0, 0, 1}, "no pixels"},
      {{0, 0, 16, 2, 0, 0, 0}, "ends before the last row"},
      {{0, 0, 0x81, 0x80, 0x80, 0x80, 0x00}, "ends inside its header"},
      {{0, 0, 0x83, 0x80, 0x00, 0x83, 0x80, 0x00}, "larger than this program opens"},
      {{0, 0, 0x81, 0x80, 0x00, 0x81, 0x80, 0x00}, "ends before the last row"},
      {{0, 0x80}, "extension headers"},
  };
  for (const Case& c : cases) {
    const std::string why = RefusalOf([&] { DecodeWbmp(c.bytes.data(), c.bytes.size(), "/tmp/bad.wbmp"); });
    EXPECT_NE(why.find("bad.wbmp"), std::string::npos) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// ---- Palm

TEST(PalmCodec, SquareSidesAndDigitCounts) {
  struct Case {
    int side;
    size_t digits;
  };
  // 22 x 22: the digits straddle the row ends.
  for (const Case& c : {Case{32, 256}, Case{22, 121}, Case{2, 1}}) {
    const TBitmap32 b = Pattern(c.side, c.side);
    const std::string text = EncodePalmIcon(b);
    ASSERT_EQ(text.size(), c.digits + 2) << c.side;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const TBitmap32 back =
        DecodePalmIcon(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0x00FFFFFFu, "p.txt").Image;
    ASSERT_EQ(back.Width(), c.side);
    ASSERT_EQ(back.Height(), c.side);
    for (int y = 0; y < c.side; ++y)
      for (int x = 0; x < c.side; ++x) ASSERT_EQ(back.Pixel(x, y), b.Pixel(x, y)) << c.side << " " << x << "," << y;
  }
}

TEST(PalmCodec, TheLastPixelsAreWrittenPaddedWithClearBits) {
  // 25 pixels: six whole digits and one for the last pixel, which reads back as the first
  // pixel of that digit (a 6 x 6 square is the smallest that holds 28 pixels).
  TBitmap32 b = Filled(5, 5, kWhite);
  b.SetPixel(4, 4, kBlack);
  const std::string text = EncodePalmIcon(b);
  EXPECT_EQ(text, "0000008\r\n");
  const TBitmap32 back =
      DecodePalmIcon(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0x00FFFFFFu, "p.txt").Image;
  ASSERT_EQ(back.Width(), 6);
  EXPECT_EQ(back.Pixel(24 % 6, 24 / 6), kBlack);
  EXPECT_EQ(back.Pixel(25 % 6, 25 / 6), kWhite);
}

TEST(PalmCodec, NameIsDroppedAndShortStreamsKeepTheBlank) {
  const std::string line = "icon=F0\r\nsecond line=FFFF\n";
  const TBitmap32 b =
      DecodePalmIcon(reinterpret_cast<const uint8_t*>(line.data()), line.size(), 0x00123456u, "p.txt").Image;
  ASSERT_EQ(b.Width(), 3);
  const TColor32 expected[9] = {kBlack, kBlack, kBlack, kBlack, kWhite, kWhite, kWhite, kWhite, 0x00123456u};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(b.Pixel(k % 3, k / 3), expected[k]) << k;
}

TEST(PalmCodec, WriterSetsBitsForEveryPixelButWhiteAndTransparent) {
  TBitmap32 b(4, 1);
  b.SetPixel(0, 0, kWhite);
  b.SetPixel(1, 0, 0x00000000u);
  b.SetPixel(2, 0, 0xFF808080u);
  b.SetPixel(3, 0, 0x80FFFFFFu);
  EXPECT_EQ(EncodePalmIcon(b), "3\r\n");
  EXPECT_EQ(EncodePalmIcon(TBitmap32()), "\r\n");
}

// A file that ends inside its icon line with fewer digits than the square read from them
// needs is cut short: the pixels it has are kept, the rest stay blank, and the damage says
// how many rows are whole.
TEST(PalmCodec, AFileCutInsideItsLineIsReadAsDamaged) {
  const TBitmap32 original = Pattern(14, 14);
  const std::string saved = EncodePalmIcon(original);  // 49 digits and the line end
  struct Case {
    std::string text;
    int side;
    std::string damage;  // empty: whole
  } cases[] = {
      {saved, 14, ""},
      {saved.substr(0, 49), 14, ""},  // the line end alone missing: every digit is there
      {saved.substr(0, 43), 14, "the file is cut short (12 of 14 rows read)"},  // 43 digits fit no 14 x 14
      {saved.substr(0, 48), 14, "the file is cut short (13 of 14 rows read)"},
      {saved.substr(0, 40), 13, "the file is cut short (12 of 13 rows read)"},
      {saved.substr(0, 40) + "\r\n", 13, ""},  // a line that ends is read as it is
      {"icon=F0", 3, ""},                      // 3 x 3 with the last pixel left out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    const TPalmIcon icon =
        DecodePalmIcon(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), 0x00123456u, "/tmp/cut.txt");
    ASSERT_EQ(icon.Image.Width(), c.side);
    ASSERT_EQ(icon.Image.Height(), c.side);
    EXPECT_EQ(icon.Damage.Damaged(), !c.damage.empty());
    if (!c.damage.empty()) {
      EXPECT_EQ(icon.Damage.Describe(), c.damage);
    }
  }
  // The 43 digits kept: 172 pixels of the stream, then the blank.
  const std::string cut = saved.substr(0, 43);
  const TBitmap32 b =
      DecodePalmIcon(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), 0x00123456u, "c.txt").Image;
  for (int k = 0; k < 196; ++k)
    ASSERT_EQ(b.Pixel(k % 14, k / 14), k < 172 ? original.Pixel(k % 14, k / 14) : 0x00123456u) << k;
}

// A line that holds anything but hexadecimal digits after its name is no icon: refused with
// the character and the line, not read as white pixels.
TEST(PalmCodec, ALineOfOtherCharactersIsRefusedWithTheLine) {
  struct Case {
    std::string text;
    std::string named;  // in the refusal; empty: read
  } cases[] = {
      {"icon=ZZZQ\r\n", "character 1 of the icon digits is \"Z\", not a hexadecimal digit, in the line \"icon=ZZZQ\""},
      {"F0F0G\r\n", "character 5 of the icon digits is \"G\""},
      {"icon=F0 F0\r\n", "character 3 of the icon digits is \" \""},
      {"Hello, world\n", "in the line \"Hello, world\""},
      {"icon=f0a9\r\n", ""},
  };
  for (const Case& c : cases) {
    const std::string why = RefusalOf(
        [&] { DecodePalmIcon(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), 0, "/tmp/words.txt"); });
    if (c.named.empty()) {
      EXPECT_EQ(why, "") << c.text;
      continue;
    }
    EXPECT_EQ(why.rfind("Unable to open words.txt: ", 0), 0u) << why;
    EXPECT_NE(why.find(c.named), std::string::npos) << why;
  }
}

TEST(PalmCodec, AnOverlongLineIsRefused) {
  std::string line(static_cast<size_t>(kMaxPalmLine) + 1, 'F');
  const std::string why = RefusalOf(
      [&] { DecodePalmIcon(reinterpret_cast<const uint8_t*>(line.data()), line.size(), 0, "/tmp/huge.txt"); });
  EXPECT_NE(why.find("huge.txt"), std::string::npos) << why;
  EXPECT_NE(why.find("characters"), std::string::npos) << why;
}

// ---- Palettes of the black-and-white readers

// Each reader gives the image the two colours its format means, the colour of a clear bit
// first; the pixel of a set bit has the second colour.
TEST(BlackAndWhiteReaders, PaletteInTheOrderOfTheFormat) {
  const PaletteEntry black{0, 0, 0, 0}, white{255, 255, 255, 0};
  // A raw fax line of 10 white, 10 black and 1708 white pixels, and the end-of-page mark.
  const std::string eol = "000000000001";
  std::string faxBits = eol +
                        "00111"
                        "0000100"
                        "011000"
                        "00101101";
  for (int i = 0; i < 6; ++i) faxBits += eol;
  std::string fax((faxBits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < faxBits.size(); ++i)
    if (faxBits[i] == '1') fax[i / 8] = static_cast<char>(fax[i / 8] | (0x80 >> (i % 8)));
  struct Case {
    const char* name;
    std::string bytes;  // a picture whose first row starts with a clear bit, the set one at setX
    int setX;
    PaletteEntry clear, set;
  } cases[] = {
      {"a.wbmp", std::string("\0\0\2\1\x40", 5), 1, black, white},
      {"a.xbm", "#define a_width 2\n#define a_height 1\nstatic char a_bits[] = { 0x02 };\n", 1, white, black},
      {"a.txt", "4\r\n", 1, white, black},
      {"a.pbm", "P1\n2 1\n0 1\n", 1, white, black},
      {"a.fax", fax, 10, white, black},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    WriteBytes(path, Bytes(c.bytes));
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    TFormatRegistry::Instance().Read(*TFormatRegistry::Instance().ForFile(path), doc, path, {});
    ASSERT_EQ(doc.ImageCount(), 1);
    const tMultiRec& r = *doc.Images[0];
    EXPECT_EQ(r.Colors, 2);
    EXPECT_EQ(r.Palette.count, 2);
    EXPECT_EQ(r.Palette.entries[0], c.clear);
    EXPECT_EQ(r.Palette.entries[1], c.set);
    EXPECT_EQ(r.Image.Pixel(c.setX, 0) & 0x00FFFFFF, r.Palette.Color32(1) & 0x00FFFFFF);
    EXPECT_EQ(r.Image.Pixel(0, 0) & 0x00FFFFFF, r.Palette.Color32(0) & 0x00FFFFFF);
  }
}

}  // namespace
