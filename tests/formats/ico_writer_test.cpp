#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "icon_fixtures.h"
#include "tests/support/test_support.h"

using namespace fixtures;

namespace {

uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) { return U16At(b, at) | (uint32_t{U16At(b, at + 2)} << 16); }

class IcoWriterTest : public ::testing::Test {
 protected:
  tMultiRec* Add(int w, int h, int32_t colors, int seed = 1) {
    return doc.Images.Append(PatternRecord(w, h, colors, seed));
  }
  TStandaloneFormatServices services;
  TImageDocument doc{services};
};

TEST_F(IcoWriterTest, DirectoryAndHeadersOfTwoImages) {
  Add(16, 16, 16);
  Add(32, 32, 256);
  auto b = EncodeIconFile(doc);
  EXPECT_EQ(U16At(b, 0), 0);
  EXPECT_EQ(U16At(b, 2), 1);
  EXPECT_EQ(U16At(b, 4), 2);
  // Entry 1: 16 x 16, 16 colours, planes 1, 4 bits, 296 bytes at 38.
  const uint8_t first[16] = {16, 16, 16, 0, 1, 0, 4, 0, 40, 1, 0, 0, 38, 0, 0, 0};
  EXPECT_TRUE(std::equal(first, first + 16, b.begin() + 6));
  EXPECT_EQ(b[22], 32);
  EXPECT_EQ(b[24], 0);  // colour-count byte 0 for 256 colours
  EXPECT_EQ(U16At(b, 28), 8);
  EXPECT_EQ(U32At(b, 30), 2216u);
  EXPECT_EQ(U32At(b, 34), 334u);
  EXPECT_EQ(b.size(), 334u + 2216u);
  // Bitmap header of the first image.
  EXPECT_EQ(U32At(b, 38), 40u);
  EXPECT_EQ(U32At(b, 42), 16u);
  EXPECT_EQ(U32At(b, 46), 32u);
  EXPECT_EQ(U16At(b, 50), 1);
  EXPECT_EQ(U16At(b, 52), 4);
  EXPECT_EQ(U32At(b, 54), 0u);
  EXPECT_EQ(U32At(b, 58), 128u + 64u);
  for (size_t i = 62; i < 78; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(IcoWriterTest, TrueColourSizesAndTransparentPixels) {
  Add(48, 48, 257);
  auto b = EncodeIconFile(doc);
  EXPECT_EQ(U32At(b, 14), 7336u);
  EXPECT_EQ(U16At(b, 12), 24);
  EXPECT_EQ(U16At(b, 22 + 14), 24);

  TImageDocument d32(services);
  tMultiRec* r = d32.Images.Append(PatternRecord(8, 1, 32, 0));
  r->Image.SetPixel(0, 0, 0x00FFFFFF);  // transparent, white paper
  r->Image.SetPixel(1, 0, 0x80102030);
  auto c = EncodeIconFile(d32);
  EXPECT_EQ(c[8], 0);  // no colour count
  EXPECT_EQ(U32At(c, 14), 40u + 32u + 4u);
  const size_t pixels = 22 + 40;  // no palette
  EXPECT_EQ(U32At(c, pixels), 0u);
  EXPECT_EQ(U32At(c, pixels + 4), 0x80102030u);
  EXPECT_EQ(c[pixels + 32] & 0xC0, 0x80);  // AND bit for the transparent pixel only
}

TEST_F(IcoWriterTest, SingleImageTypeHotSpotAndClamp) {
  tMultiRec* r = Add(32, 32, 32);
  // A cursor carries the (clamped) hot spot; an icon planes 1 and its bit count.
  struct Case {
    const char* name;
    int x, y;
    uint16_t type, word1, word2;
    int hx, hy;
  } cases[] = {{"Arrow.cur", 7, 9, 2, 7, 9, 7, 9}, {"Arrow.ico", 7, 9, 1, 1, 32, 7, 9},
               {"a.Cur", 40, 5, 2, 0, 5, 0, 5},    {"a.CUR", 5, 40, 2, 5, 0, 5, 0},
               {"a.cur", 32, 31, 2, 0, 31, 0, 31}, {"a.cur", -1, 31, 2, 0, 31, 0, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r->HotSpotX = c.x;
    r->HotSpotY = c.y;
    std::vector<uint8_t> b;
    WriteSingleIcon(doc, c.name, r, &b);
    EXPECT_EQ(U16At(b, 2), c.type);
    EXPECT_EQ(U16At(b, 4), 1);
    EXPECT_EQ(U16At(b, 10), c.word1);
    EXPECT_EQ(U16At(b, 12), c.word2);
    EXPECT_EQ(U32At(b, 18), 22u);
    EXPECT_EQ(doc.HotSpotX, c.hx);
    EXPECT_EQ(doc.HotSpotY, c.hy);
  }
}

// The file name decides the type: several cursor images keep every hot spot in the directory,
// in the icon layout; one cursor image is written by the single-image writer.
TEST_F(IcoWriterTest, CursorFilesByNameAndImageCount) {
  tMultiRec* a = Add(16, 16, 16);
  a->HotSpotX = 3;
  a->HotSpotY = 4;
  tMultiRec* b = Add(32, 32, 32);
  b->HotSpotX = 30;
  b->HotSpotY = 1;
  const std::vector<uint8_t> icon = EncodeIconFile(doc);
  for (const char* name : {"x.ico", "x.Ico", "x.bin"}) EXPECT_EQ(EncodeIconOrCursorFile(doc, name), icon) << name;

  std::vector<uint8_t> cursor = EncodeIconOrCursorFile(doc, "x.CuR");
  ASSERT_EQ(cursor.size(), icon.size());
  EXPECT_EQ(U16At(cursor, 2), 2);
  const uint16_t hot[][2] = {{3, 4}, {30, 1}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(U16At(cursor, 6 + 16 * i + 4), hot[i][0]);
    EXPECT_EQ(U16At(cursor, 6 + 16 * i + 6), hot[i][1]);
    // Apart from the two words each entry and all image data is the icon's.
    cursor[6 + 16 * i + 4] = icon[6 + 16 * i + 4], cursor[6 + 16 * i + 5] = icon[6 + 16 * i + 5];
    cursor[6 + 16 * i + 6] = icon[6 + 16 * i + 6], cursor[6 + 16 * i + 7] = icon[6 + 16 * i + 7];
  }
  cursor[2] = 1;
  EXPECT_EQ(cursor, icon);

  doc.Images.Remove(b);
  TImageDocument single(services);
  std::vector<uint8_t> expected = EncodeSingleIcon(single, "x.cur", a);
  EXPECT_EQ(EncodeIconOrCursorFile(doc, "x.cur"), expected);
}

// The directory words the library writer takes for each colour code.
TEST(IconEntryWords, PlanesAndBitCountOfEveryCode) {
  const std::pair<int32_t, uint16_t> codes[] = {{2, 1}, {16, 4}, {256, 8}, {257, 24}, {32, 32}};
  for (auto [code, bits] : codes) {
    EXPECT_EQ(IconEntryWordsOf(code).Word1, 1) << code;
    EXPECT_EQ(IconEntryWordsOf(code).Word2, bits) << code;
  }
}

// Pixels that invert the screen: both writers keep them at every depth with a mask (in a
// monochrome image colour and mask bit set).
TEST_F(IcoWriterTest, BothWritersKeepInvertingPixels) {
  for (int32_t colors : {2, 16, 256}) {
    SCOPED_TRACE(colors);
    TImageDocument d(services);
    tMultiRec* r = d.Images.Append(PatternRecord(1, 1, colors, 1));
    r->Image.SetPixel(0, 0, 0x01FFFFFF);  // alpha 1: inverts the screen
    std::vector<uint8_t> single;
    WriteSingleIcon(d, "x.ico", r, &single);
    const std::vector<uint8_t> multi = EncodeIconFile(d);
    if (colors == 2) {
      const size_t xorAt = 22 + 40 + 8;
      for (const std::vector<uint8_t>* b : std::initializer_list<const std::vector<uint8_t>*>{&single, &multi}) {
        EXPECT_EQ((*b)[xorAt], 0x80);
        EXPECT_EQ((*b)[xorAt + 4], 0x80);
      }
    }
    // Both read back the way they were meant.
    TImageDocument s(services), m(services);
    ASSERT_FALSE(LoadIconFile(s, "s.ico", &single).Damaged);
    ASSERT_FALSE(LoadIconFile(m, "m.ico", &multi).Damaged);
    EXPECT_EQ(s.Images.Head()->Image.Pixel(0, 0), 0x01FFFFFFu);
    EXPECT_EQ(m.Images.Head()->Image.Pixel(0, 0), 0x01FFFFFFu);
  }
}

// An icon file of one image is written as the single-image writer writes it, so pixels that
// invert the screen stay so at every depth; an image still in the form it was read in (a PNG
// image, bytes unchanged since reading) keeps that form.
TEST_F(IcoWriterTest, OneImageIconFilesKeepPixelsThatInvertTheScreen) {
  for (int32_t colors : {2, 16, 256, 257}) {
    SCOPED_TRACE(colors);
    TImageDocument d(services);
    tMultiRec* r = d.Images.Append(PatternRecord(8, 8, colors, 3));
    r->Image.SetPixel(2, 3, 0x01FFFFFF);
    TImageDocument single(services);
    const std::vector<uint8_t> expected = EncodeSingleIcon(single, "x.ico", r);
    const std::vector<uint8_t> written = EncodeIconOrCursorFile(d, "x.ico");
    EXPECT_EQ(written, expected);
    TImageDocument back(services);
    ASSERT_FALSE(LoadIconFile(back, "x.ico", &written).Damaged);
    EXPECT_EQ(back.Images.Head()->Image.Pixel(2, 3), 0x01FFFFFFu);
  }

  TempDir dir;
  TImageDocument made(services);
  tMultiRec* png = made.Images.Append(PatternRecord(64, 64, 32, 2));
  png->StoredAsPng = true;
  WriteIconOrCursorFile(made, dir.File("png.ico"));
  const std::vector<uint8_t> original = ReadBytes(dir.File("png.ico"));
  ASSERT_GT(original.size(), 30u);
  EXPECT_EQ(original[23], 'P');  // the image is a PNG
  TImageDocument read(services);
  ASSERT_FALSE(LoadIconFile(read, dir.File("png.ico")).Damaged);
  WriteIconOrCursorFile(read, dir.File("again.ico"));
  EXPECT_EQ(ReadBytes(dir.File("again.ico")), original);
}

TEST_F(IcoWriterTest, RowPaddingForOddWidths) {
  tMultiRec* r = Add(5, 2, 16);
  auto b = EncodeIconFile(doc);
  // 5 pixels at 4 bits: 3 data bytes and 1 zero byte a row; 40 + 64 + 8 + 8.
  EXPECT_EQ(U32At(b, 14), 120u);
  const size_t row0 = 22 + 40 + 64;
  EXPECT_EQ(b[row0 + 3], 0);
  EXPECT_EQ(b[row0 + 2] & 0x0F, 0);
  (void)r;
}

// An image whose table lacks colours it shows (a grey picture read with the program's palette,
// an animation frame drawn over the one before) is written with a table of the colours it
// shows, or one depth up when they do not fit: 16 colours with 256, 256 as true colour. Both
// writers; pixels come back exactly.
TEST_F(IcoWriterTest, AnImageIsWrittenWithATableThatHoldsItsColours) {
  struct Case {
    int32_t colors;
    int shown;        // distinct greys the image shows
    int32_t written;  // the colour code of the image written
  } cases[] = {{16, 2, 16},
               {16, 16, 16},
               {16, 17, 256},
               {16, 200, 256},
               {256, 40, 256},
               {256, 256, 256},
               {256, 300, kColors24Bit},
               {16, 300, kColors24Bit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colors) + " colours showing " + std::to_string(c.shown));
    TImageDocument d(services);
    tMultiRec* r = d.Images.Append(PatternRecord(20, 16, c.colors, 1));
    // A table of other colours than the image shows: near reds.
    for (int i = 0; i < 256; ++i) r->Palette.entries[size_t(i)] = PaletteEntry{uint8_t(i), 9, 9, 0};
    for (int i = 0; i < 20 * 16; ++i) {
      const int k = i % c.shown;
      r->Image.Bits()[i] = 0xFF000000u | uint32_t(k % 256) << 16 | uint32_t(k / 256) << 8 | uint32_t(k % 251);
    }
    r->Image.SetPixel(0, 0, 0x00000000u);  // one transparent pixel: black must find room too
    std::vector<uint8_t> single;
    WriteSingleIcon(d, "x.ico", r, &single);
    for (const std::vector<uint8_t>& bytes : {EncodeIconFile(d), single}) {
      std::vector<uint8_t> file = bytes;
      TImageDocument back(services);
      ASSERT_FALSE(LoadIconFile(back, "x.ico", &file).Damaged);
      EXPECT_EQ(back.Images.Head()->Colors, c.written);
      EXPECT_EQ(AlphaOf(back.Images.Head()->Image.Bits()[0]), 0);
      for (int i = 1; i < 20 * 16; ++i) ASSERT_EQ(back.Images.Head()->Image.Bits()[i], r->Image.Bits()[i]) << i;
    }
  }
}

// Every colour code through both writers and the reader: pixels come back exactly.
TEST_F(IcoWriterTest, RoundTripsAtEveryColourCode) {
  const int32_t codes[] = {2, 16, 256, 257, 32};
  for (int32_t code : codes) {
    SCOPED_TRACE(code);
    TImageDocument d(services);
    tMultiRec* a = d.Images.Append(PatternRecord(13, 7, code, 3));
    d.Images.Append(PatternRecord(32, 32, code, 4));
    auto multi = EncodeIconFile(d);
    TImageDocument back(services);
    ASSERT_FALSE(LoadIconFile(back, "m.ico", &multi).Damaged);
    ASSERT_EQ(back.Images.Count(), 2);
    tMultiRec* r = back.Images.Head();
    EXPECT_EQ(r->Colors, code);
    for (tMultiRec *x = a, *y = r; x; x = x->Next, y = y->Next)
      for (int j = 0; j < x->Image.Height(); ++j)
        for (int i = 0; i < x->Image.Width(); ++i)
          ASSERT_EQ(y->Image.Pixel(i, j), x->Image.Pixel(i, j)) << i << "," << j;

    a->HotSpotX = 5;
    a->HotSpotY = 6;
    std::vector<uint8_t> single;
    WriteSingleIcon(d, "c.cur", a, &single);
    TImageDocument one(services);
    ASSERT_FALSE(LoadIconFile(one, "c.cur", &single).Damaged);
    tMultiRec* s = one.Images.Head();
    EXPECT_EQ(s->HotSpotX, 5);
    EXPECT_EQ(s->HotSpotY, 6);
    for (int j = 0; j < a->Image.Height(); ++j)
      for (int i = 0; i < a->Image.Width(); ++i) ASSERT_EQ(s->Image.Pixel(i, j), a->Image.Pixel(i, j));
    // Written again, the bytes are the same.
    std::vector<uint8_t> again;
    WriteSingleIcon(one, "c.cur", s, &again);
    EXPECT_EQ(again, single);
  }
}

TEST_F(IcoWriterTest, FilesAreReplacedOnlyWhenComplete) {
  TempDir dir;
  Add(16, 16, 32);
  doc.Modified = true;
  WriteIconFile(doc, dir.File("a.ico"));
  EXPECT_FALSE(doc.Modified);
  EXPECT_EQ(ReadBytes(dir.File("a.ico")), EncodeIconFile(doc));
  doc.Modified = true;
  EXPECT_THROW(WriteIconFile(doc, dir.File("missing/a.ico")), EInOutError);
  EXPECT_TRUE(doc.Modified);
  TImageDocument empty(services);
  EXPECT_THROW(WriteIconFile(empty, dir.File("b.ico")), EIconFormatError);
  // The program-wide palette is rebuilt after writing, by the depth of the current image.
  doc.DepthIndex = 1;
  EncodeIconFile(doc);
  EXPECT_EQ(services.AppPalette().count, 16);
}

// An unchanged image read from a large file is copied from that file when saved, and only
// while the file is as it was read: a file written to since gives its images encoded anew from the
// pixels on screen, and a file whose bytes changed behind an unchanged time fails the save and
// leaves the target as it was, rather than writing bytes that are not the picture.
TEST_F(IcoWriterTest, ImagesKeptInTheirFileAreCopiedOnlyWhileTheFileIsAsItWasRead) {
  TempDir dir;
  auto write = [&](int seed, const std::string& name) {
    TImageDocument d(services);
    d.Images.Append(PatternRecord(32, 32, 256, seed));
    tMultiRec* png = d.Images.Append(PatternRecord(64, 64, 32, seed));
    png->StoredAsPng = true;
    WriteIconFile(d, name);
  };
  auto pixelsOf = [&](TImageDocument& d) {
    std::vector<std::vector<TColor32>> all;
    for (const tMultiRec* r = d.Images.Head(); r; r = r->Next)
      all.emplace_back(r->Image.Bits(), r->Image.Bits() + size_t(r->Image.Width()) * r->Image.Height());
    return all;
  };
  const std::string source = dir.File("source.ico");
  write(1, source);
  const std::vector<uint8_t> original = ReadBytes(source);

  TImageDocument read(services);
  ASSERT_FALSE(LoadIconFileByEntries(read, source).Damaged);
  ASSERT_FALSE(read.Images.Head()->Next->Stored.Empty());
  WriteIconFile(read, dir.File("copy.ico"));
  EXPECT_EQ(ReadBytes(dir.File("copy.ico")), original);

  // Written to since: encoded again, the pictures those read at first.
  write(2, source);
  struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), later, 0), 0);
  WriteIconFile(read, dir.File("after_change.ico"));
  TImageDocument back(services);
  ASSERT_FALSE(LoadIconFile(back, dir.File("after_change.ico")).Damaged);
  EXPECT_EQ(pixelsOf(back), pixelsOf(read));

  // Bytes changed in place with the time put back: the save fails and the target stays.
  TImageDocument held(services);
  ASSERT_FALSE(LoadIconFileByEntries(held, source).Damaged);
  struct stat before {};
  ASSERT_EQ(::stat(source.c_str(), &before), 0);
  std::vector<uint8_t> tampered = ReadBytes(source);
  const tMultiRec* pngRecord = held.Images.Head()->Next;
  ASSERT_FALSE(pngRecord->Stored.Empty());
  tampered[pngRecord->Stored.Offset + pngRecord->Stored.Size - 20] ^= 0x5A;
  {
    std::FILE* f = std::fopen(source.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(tampered.data(), 1, tampered.size(), f), tampered.size());
    std::fclose(f);
  }
  const struct timespec same[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), same, 0), 0);
  const std::string target = dir.File("target.ico");
  WriteBytes(target, {1, 2, 3});
  try {
    WriteIconFile(held, target);
    ADD_FAILURE() << "the save wrote bytes the file no longer holds as they were";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("changed on disk"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(target), std::vector<uint8_t>({1, 2, 3}));
}

// A directory entry gives each side in one byte (0 for 256): a larger image is refused by
// every writer, and a file is never left with an entry that disagrees with its bitmap.
TEST_F(IcoWriterTest, ImagesLargerThan256AreRefusedAnd256IsWrittenAsZero) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  struct Case {
    int w, h;
    bool written;
  } cases[] = {{400, 300, false}, {257, 16, false}, {16, 257, false}, {256, 256, true}, {256, 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    TImageDocument one{services};
    one.Images.Append(PatternRecord(c.w, c.h, 32, 3));
    const std::string file = dir.File("big.ico");
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (!c.written) {
      EXPECT_THROW(WriteIconFile(one, file), EIconFormatError);
      EXPECT_THROW(WriteSingleIcon(one, file, one.Images.Head()), EIconFormatError);
      EXPECT_FALSE(std::filesystem::exists(file));
      continue;
    }
    WriteIconFile(one, file);
    // PIL reads the size the bitmap has, with no warning about the directory.
    std::string out;
    EXPECT_EQ(RunCommand("/usr/bin/python3 -W error::UserWarning -c \"from PIL import Image; im = Image.open('" + file +
                             "'); im.load(); print(im.size)\" 2>&1",
                         &out),
              0)
        << out;
    EXPECT_EQ(out, "(" + std::to_string(c.w) + ", " + std::to_string(c.h) + ")\n");
  }
}

TEST_F(IcoWriterTest, CanvasIsWrittenWithTheDocumentDepthAndHotSpot) {
  doc.Canvas.SetSize(4, 4);
  doc.Canvas.Clear(0xFF00FF00);
  doc.DepthIndex = 3;
  doc.HotSpotX = 2;
  doc.HotSpotY = 3;
  std::vector<uint8_t> b;
  WriteSingleIcon(doc, "x.cur", nullptr, &b);
  EXPECT_EQ(U16At(b, 10), 2);
  EXPECT_EQ(U16At(b, 12), 3);
  EXPECT_EQ(U16At(b, 22 + 14), 24);
  EXPECT_EQ(doc.CurrentWidth, 4);
}

}  // namespace

// Monochrome icons and cursors with transparent, black, white and screen-inverting pixels, with
// a black-and-white table and with a coloured one: read and written at their own depth, the
// file comes back byte for byte (each pixel keeps its colour and mask bits, the table its
// colours).
TEST_F(IcoWriterTest, MonochromeFilesComeBackByteForByte) {
  using Table = std::vector<std::array<uint8_t, 3>>;
  const Table tables[] = {{{0, 0, 0}, {255, 255, 255}}, {{0, 0, 0}, {200, 40, 40}}};
  // 9 x 2: a row longer than a byte; colour bit and mask bit in all four pairings.
  BmpImage b(9, 2, 1);
  b.pixels = {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1};
  b.andBits = {1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1};
  for (const Table& table : tables)
    for (const std::string name : {"m.ico", "m.cur"}) {
      SCOPED_TRACE(name + " " + std::to_string(table[1][0]));
      b.palette = table;
      const bool cursor = name == "m.cur";
      const std::vector<uint8_t> bytes = IconFile(cursor ? 2 : 1, {MakeEntry(b, cursor ? 3 : 1, 1)});
      TImageDocument d(services);
      ASSERT_FALSE(LoadIconData(d, bytes.data(), bytes.size(), nullptr, name).Damaged);
      EXPECT_EQ(EncodeIconOrCursorFile(d, name), bytes);
    }
}

// A monochrome image is written with its own two colours only when its visible pixels are all
// of them; otherwise (a palette its reader never meant for it, or pixels recoloured since) in
// black and white, white the set bit, the colours of the pixels kept where black and white hold
// them. The table may be the two entries of a picture reader or the 16 of the icon reader.
TEST_F(IcoWriterTest, MonochromePaletteIsKeptOnlyWhenItHoldsThePixels) {
  constexpr TColor32 kRed = 0xFFC82828, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
  const PaletteEntry black{0, 0, 0, 0}, white{255, 255, 255, 0}, red{200, 40, 40, 0}, yellow{255, 255, 224, 0};
  auto table = [](PaletteEntry unset, PaletteEntry set) {
    LogPalette p;
    p.count = 2;
    p.entries[0] = unset;
    p.entries[1] = set;
    return p;
  };
  LogPalette sixteen = StandardPalette16();
  sixteen.entries[15] = red;
  struct Case {
    const char* name;
    LogPalette palette;
    std::vector<TColor32> pixels;
    PaletteEntry written0, written1;
    uint8_t bits;  // the row's first byte
  } cases[] = {
      {"black and red kept", table(black, red), {kRed, kBlack, kRed}, black, red, 0xA0},
      {"red at 15 of 16", sixteen, {kRed, kBlack, kRed}, black, red, 0xA0},
      {"reversed table, black and white pixels", table(white, black), {kBlack, kWhite, kBlack}, black, white, 0x40},
      {"table of other colours", table(yellow, red), {kBlack, kWhite, kWhite}, black, white, 0x60},
      {"a pixel the table lacks", table(black, red), {kRed, kWhite, kBlack}, black, white, 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageDocument d(services);
    tMultiRec* r = d.Images.Append(PatternRecord(3, 1, 2, 1));
    r->Palette = c.palette;
    for (int x = 0; x < 3; ++x) r->Image.SetPixel(x, 0, c.pixels[static_cast<size_t>(x)]);
    std::vector<uint8_t> single;
    WriteSingleIcon(d, "s.cur", r, &single);
    for (const std::vector<uint8_t>& b : {EncodeIconFile(d), single}) {
      const size_t at = 22 + 40;
      EXPECT_EQ((PaletteEntry{b[at + 2], b[at + 1], b[at], 0}), c.written0);
      EXPECT_EQ((PaletteEntry{b[at + 6], b[at + 5], b[at + 4], 0}), c.written1);
      EXPECT_EQ(b[at + 8], c.bits);
    }
  }
}

// A 16-colour image whose own colours miss those of its pixels is written with the 16 standard
// colours when they hold every pixel: both writers then keep each pixel's colour.
TEST_F(IcoWriterTest, SixteenColourImageTakesTheStandardColoursWhenItsOwnMissItsPixels) {
  tMultiRec* r = Add(3, 1, 16);
  for (int i = 0; i < 16; ++i) r->Palette.entries[i] = PaletteEntry{uint8_t(100 + i), 100, 100, 0};
  const TColor32 pixels[] = {0xFF000000, 0xFFFF0000, 0xFF008080};
  for (int x = 0; x < 3; ++x) r->Image.SetPixel(x, 0, pixels[x]);
  std::vector<uint8_t> single;
  WriteSingleIcon(doc, "s.ico", r, &single);
  for (const std::vector<uint8_t>& b : {EncodeIconFile(doc), single}) {
    TImageDocument back(services);
    ASSERT_FALSE(LoadIconFile(back, "b.ico", &b).Damaged);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.Images.Head()->Image.Pixel(x, 0), pixels[x]) << x;
  }
}
