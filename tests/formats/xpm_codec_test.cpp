// The X pixmap codec: the writer's layout in both notations, the reader's handling of
// symbols, names, "None", sizes and palettes, and damaged text refused with the file's name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/xpm_color_names.h"
#include "formats/xpm_format.h"

namespace {

constexpr TColor32 kBlank = 0x00ABCDEFu;  // the paper colour, transparent

// Decodes from memory, passing kBlank for transparent pixels, so a test can tell them from any
// colour written in the text. The path is passed as a name, and the refusal test looks for its
// last part in the messages.
TXpmImage Decode(const std::string& text, const LogPalette& base = LogPalette{}) {
  return DecodeXpm(reinterpret_cast<const uint8_t*>(text.data()), text.size(), kBlank, base, "/tmp/t.xpm");
}

// Returns the message of whatever the decoder throws. Text that decodes without a refusal gives an
// empty string, which then fails the caller's search for the file name.
std::string Refusal(const std::string& text) {
  try {
    Decode(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The values string goes in exactly as given and is not checked against the two lists, so a test
// can announce three colours and supply one, or leave out the rows.
std::string Xpm(const std::string& values, const std::vector<std::string>& colours,
                const std::vector<std::string>& rows) {
  std::string s = "/* XPM */\nstatic char *x[] = {\n\"" + values + "\",\n";
  for (const std::string& c : colours) s += "\"" + c + "\",\n";
  for (const std::string& r : rows) s += "\"" + r + "\",\n";
  return s + "};\n";
}

TEST(XpmNames, TableOrderAndPalette) {
  EXPECT_STREQ(XpmColorNames()[0].Name, "LIGHT YELLOW");
  EXPECT_STREQ(XpmColorNames()[kXpmBlackIndex].Name, "BLACK");
  EXPECT_STREQ(XpmColorNames()[kXpmNoneIndex].Name, "NONE");
  EXPECT_EQ(XpmNamePalette().count, 256);
  EXPECT_EQ(XpmNamePalette().entries[kXpmNoneIndex], (PaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(XpmNamePalette().entries[0], (PaletteEntry{255, 255, 224, 0}));
  // Of two names with one colour the earlier is found.
  EXPECT_EQ(XpmNamePalette().NearestIndex(MakeColor32(190, 190, 190)), FindXpmColorName("gray"));
  EXPECT_LT(FindXpmColorName("navy blue"), FindXpmColorName("navy"));
  // The lookup ignores case and spaces: this finds entry 0, "LIGHT YELLOW". An unknown name gives
  // -1.
  EXPECT_EQ(FindXpmColorName("LightYellow"), 0);
  EXPECT_EQ(FindXpmColorName("no such colour"), -1);
}

TEST(XpmWriter, HexLayout) {
  TBitmap32 b(3, 2);
  b.Clear(0xFF000000u);
  b.SetPixel(1, 0, 0xFFFF0000u);
  b.SetPixel(2, 1, 0x00FF0000u);  // transparent: "None", whatever colour it hides
  // The backquote stands for black; the other colours take a, b and so on as the rows first meet
  // them. Red at (1, 0) is therefore a, and the transparent pixel at (2, 1) is b and counts among
  // the 3 colours. The whole text is compared, so a change to a comment, a comma or the closing
  // line breaks fails here.
  EXPECT_EQ(EncodeXpm(b, TXpmNotation::Hex),
            "/* XPM */\nstatic char *tessarine_xpm[] = {\n/* width height ncolors chars_per_pixel */\n"
            "\"3 2 3 1\",\n/* colors */\n\"` c #000000\",\n\"a c #FF0000\",\n\"b c None\",\n/* pixels */\n"
            "\"`a`\",\n\"``b\"\n};\n\r\n");
}

TEST(XpmWriter, NameNotationCases) {
  struct Case {
    std::vector<TColor32> pixels;
    std::vector<std::string> entries;
    std::string row;
  };
  // Black is listed even when no pixel uses it, so two blue pixels give three entries and the row
  // starts at a, not at the backquote.
  const Case cases[] = {
      // Pure blue and blue violet are two names.
      {{0xFF0000FFu, 0xFF8A2BE2u}, {"` c black", "a c blue", "b c blue violet"}, "ab"},
      // Fully transparent: the black entry and "none".
      {{0x00000000u, 0x00FFFFFFu}, {"` c black", "a c none"}, "aa"},
      // Near-black is black's backquote.
      {{0xFF010101u, 0xFFFFFFFFu}, {"` c black", "a c white"}, "`a"},
  };
  for (const Case& c : cases) {
    TBitmap32 b(static_cast<int>(c.pixels.size()), 1);
    for (size_t i = 0; i < c.pixels.size(); ++i) b.SetPixel(static_cast<int>(i), 0, c.pixels[i]);
    const std::string text = EncodeXpm(b, TXpmNotation::Names);
    for (const std::string& e : c.entries) EXPECT_NE(text.find("\"" + e + "\","), std::string::npos) << e << text;
    // Matches the end of the values string, the colour count followed by one character per pixel:
    // " 3 1" for the first case.
    EXPECT_NE(text.find(" " + std::to_string(c.entries.size()) + " 1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"" + c.row + "\"\n};"), std::string::npos) << text;
  }
}

TEST(XpmWriter, HexKeepsColoursThatShareANearestName) {
  TBitmap32 b(2, 1);
  // Two reds one step apart, which hex notation must keep as separate entries.
  b.SetPixel(0, 0, 0xFFFE0000u);
  b.SetPixel(1, 0, 0xFFFD0000u);
  const std::string text = EncodeXpm(b, TXpmNotation::Hex);
  EXPECT_NE(text.find("\"a c #FE0000\""), std::string::npos);
  EXPECT_NE(text.find("\"b c #FD0000\""), std::string::npos);
  EXPECT_NE(text.find("\"ab\"\n"), std::string::npos);
}

TEST(XpmCodec, RoundTripsManyColoursWithTwoCharactersPerPixel) {
  // 93 is the most colours that fit one character per pixel, so 93 and 94 test both sides of the
  // change to two.
  for (const int colours : {50, 93, 94, 300, 8000}) {
    // Rounds up to whole rows and adds one, so the picture has more pixels than colours and uses
    // each colour: 50 colours give 2 rows, 8000 give 81.
    const int w = 100, h = (colours + 99) / 100 + 1;
    TBitmap32 b(w, h);
    // The largest value, 7999 * 1237 = 9894763, stays below 2^24, so the colours are distinct and
    // never spill into the alpha byte. Index 0 gives black.
    for (int i = 0; i < w * h; ++i) b.Bits()[i] = 0xFF000000u | static_cast<uint32_t>((i % colours) * 1237);
    const std::string text = EncodeXpm(b, TXpmNotation::Hex);
    const TXpmImage back = Decode(text);
    ASSERT_EQ(back.Image.Width(), w);
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(back.Image.Bits()[i], b.Bits()[i]) << colours << " " << i;
    // Black is among the colours, so it takes the backquote and no entry of its own.
    EXPECT_EQ(back.Colors, colours > 256 ? 257 : 256) << colours;
    EXPECT_NE(text.find(colours > 93 ? " 2\"," : " 1\","), std::string::npos) << colours;
  }
}

// Both notations keep transparent pixels transparent, whatever colour they hide.
TEST(XpmCodec, BothNotationsRoundTripTransparency) {
  TBitmap32 b(9, 9);
  b.Clear(0x00000000u);
  b.SetPixel(3, 3, 0xFFFF0000u);
  b.SetPixel(4, 3, 0xFF000000u);
  // Hides the same red that is opaque at (3, 3), so the writer must look at alpha before it
  // matches colours.
  b.SetPixel(5, 3, 0x00FF0000u);
  for (const TXpmNotation notation : {TXpmNotation::Names, TXpmNotation::Hex}) {
    SCOPED_TRACE(notation == TXpmNotation::Hex ? "hex" : "names");
    const TXpmImage back = Decode(EncodeXpm(b, notation));
    // Transparent pixels come back as the blank colour passed to the decoder, not as the colour
    // they hid.
    EXPECT_EQ(back.Image.Pixel(0, 0), kBlank);
    EXPECT_EQ(back.Image.Pixel(5, 3), kBlank);
    EXPECT_EQ(back.Image.Pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(back.Image.Pixel(4, 3), 0xFF000000u);
    if (notation == TXpmNotation::Names) {
      EXPECT_EQ(back.Palette, XpmNamePalette());
    }
  }
}

TEST(XpmReader, SizesAreReadWholeWithAMinimumOfEight) {
  std::vector<std::string> rows(100, std::string(100, 'a'));
  TXpmImage x = Decode(Xpm("100 100 1 1", {"a c red"}, rows));
  EXPECT_EQ(x.Image.Width(), 100);
  EXPECT_EQ(x.Image.Pixel(99, 99), 0xFFFF0000u);
  // A 4 x 4 picture is enlarged to 8 x 8: its pixels stay at the top left, (3, 3) being the last
  // of them, and the added columns and rows are blank.
  x = Decode(Xpm("4 4 1 1", {"a c red"}, {"aaaa", "aaaa", "aaaa", "aaaa"}));
  EXPECT_EQ(x.Image.Width(), 8);
  EXPECT_EQ(x.Image.Height(), 8);
  EXPECT_EQ(x.Image.Pixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(x.Image.Pixel(4, 3), kBlank);
  EXPECT_EQ(x.Image.Pixel(0, 4), kBlank);
}

TEST(XpmReader, SymbolsKeepTheirCaseAndAreNotTheirColours) {
  const TXpmImage x = Decode(Xpm("4 1 4 1", {"a c red", "A c dark red", "# c #00FF00", "o c None"}, {"aA#o"}));
  EXPECT_EQ(x.Image.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(x.Image.Pixel(1, 0), 0xFF8B0000u);
  EXPECT_EQ(x.Image.Pixel(2, 0), 0xFF00FF00u);
  EXPECT_EQ(x.Image.Pixel(3, 0), kBlank);
}

TEST(XpmReader, KeysNamesAndColourForms) {
  struct Case {
    std::string entry;
    TColor32 colour;
  };
  // Three digits are doubled, so #123 is 112233; of twelve digits the high byte of each four is
  // kept, so 1020 3040 5060 gives 10 30 50. A c colour wins over an m colour, which serves when it
  // stands alone.
  const Case cases[] = {
      {"x c #102030", 0xFF102030u},     {"x c #123", 0xFF112233u},         {"x c #102030405060", 0xFF103050u},
      {"x C LightYellow", 0xFFFFFFE0u}, {"x c light yellow", 0xFFFFFFE0u}, {"x s sym c navy m black", 0xFF000080u},
      {"x m white", 0xFFFFFFFFu},       {"x c gray50", 0xFF808080u},       {"x c NONE", kBlank},
      {"x  c  #FFFFFF", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    const TXpmImage x = Decode(Xpm("1 1 1 1", {c.entry}, {"x"}));
    EXPECT_EQ(x.Image.Pixel(0, 0), c.colour) << c.entry;
  }
}

TEST(XpmReader, CommentsInTheColourListAreSkipped) {
  // The quote inside the comment must not open a string, or the colour entries after it would be
  // misread.
  const std::string text =
      "/* XPM */\nstatic char *x[] = {\n\"2 1 2 1\",\n/* colors \" with a quote */\n\"a c red\",\n"
      "/* another */\n\"b c blue\",\n/* pixels */\n\"ab\"\n};\n";
  const TXpmImage x = Decode(text);
  EXPECT_EQ(x.Image.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(x.Image.Pixel(1, 0), 0xFF0000FFu);
}

TEST(XpmReader, PaletteOfNamesOrOfTheHexColours) {
  LogPalette base;
  base.count = 256;
  // A marker in the base palette that shows whether the decoder started from it.
  base.entries[200] = {1, 2, 3, 0};
  TXpmImage x = Decode(Xpm("2 1 2 1", {"a c red", "b c dark red"}, {"ab"}), base);
  EXPECT_EQ(x.Palette, XpmNamePalette());
  // A "#" colour takes its own place, a name 17 places on; the palette is as it stood after
  // the last "#" colour.
  x = Decode(Xpm("3 1 3 1", {"a c red", "b c #010203", "c c blue"}, {"abc"}), base);
  // Red is colour 0 and a name, so it goes to 0 + 17. The hex colour is number 1 and goes to entry
  // 1. Blue would go to 2 + 17 = 19, but it follows the last hex colour, so that entry keeps the
  // base's zeros.
  EXPECT_EQ(x.Palette.entries[17], (PaletteEntry{255, 0, 0, 0}));
  EXPECT_EQ(x.Palette.entries[1], (PaletteEntry{1, 2, 3, 0}));
  EXPECT_EQ(x.Palette.entries[19], (PaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(x.Palette.entries[200], (PaletteEntry{1, 2, 3, 0}));
  // Colours past what the palette can hold still colour their pixels.
  std::vector<std::string> colours;
  std::string row;
  for (int k = 0; k < 300; ++k) {
    // Two letters count in base 26: 0 is "aa" and 299 is "ln", since 299 = 11 * 26 + 13.
    char sym[3] = {static_cast<char>('a' + k / 26), static_cast<char>('a' + k % 26), 0};
    char entry[32];
    std::snprintf(entry, sizeof entry, "%s c #%06X", sym, k);
    colours.push_back(entry);
    row += sym;
  }
  x = Decode(Xpm("300 1 300 2", colours, {row}), base);
  // 257 stands for any count above 256; the round trip of 8000 colours reports the same.
  EXPECT_EQ(x.Colors, 257);
  EXPECT_EQ(x.Image.Pixel(299, 0), 0xFF000000u | 299u);
  // Each colour's value is its number, so entry 255 still holds colour 255 and the 44 colours
  // after it have not overwritten it.
  EXPECT_EQ(x.Palette.entries[255], (PaletteEntry{0, 0, 255, 0}));
}

TEST(XpmReader, RefusesDamagedTextNamingTheFile) {
  struct Case {
    std::string text;
    std::string why;
  };
  // Most cases have no pixel rows, so the fault named must be reported before missing rows are.
  // The 60000 x 60000 picture is refused on its stated size.
  const Case cases[] = {
      {"", "no values string"},
      {Xpm("8 8 x 1", {}, {}), "not four whole numbers"},
      {Xpm("8 8 1", {}, {}), "not four whole numbers"},
      {Xpm("0 8 1 1", {"a c red"}, {}), "give no picture"},
      {Xpm("8 8 1 5", {"a c red"}, {}), "5 characters per pixel"},
      {Xpm("60000 60000 1 1", {"a c red"}, {}), "does not fit"},
      {Xpm("1 1 3 1", {"a c red"}, {}), "ends after 1 of 3"},
      {Xpm("1 1 1 1", {"a c nosuchcolour"}, {}), "\"nosuchcolour\" is not known"},
      {Xpm("1 1 1 1", {"a c #12345"}, {}), "not a colour value"},
      {Xpm("1 1 1 1", {"a c"}, {}), "gives no colour"},
      {Xpm("1 1 1 2", {"a"}, {}), "has no symbol"},
      // Bytes of the file are quoted escaped: no line break or control byte reaches a message.
      {Xpm("8 8\n\a x 1", {}, {}), "the values \"8 8\\x0a\\x07 x 1\" are not"},
      {Xpm("1 1 1 1", {"a c \x1b]0;title\a"}, {}), "\"\\x1b]0;title\\x07\" is not known"},
      {Xpm("1 1 1 1", {"a c " + std::string(300, 'q')}, {}), "\"" + std::string(80, 'q') + "...\" is not known"},
  };
  for (const Case& c : cases) {
    const std::string why = Refusal(c.text);
    EXPECT_NE(why.find("t.xpm"), std::string::npos) << c.text << ": " << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    // The cast matters where char is signed: a byte of 0x80 or more would compare as negative and
    // fail as if it were a control byte.
    for (char ch : why) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20) << why;
  }
}

}  // namespace
