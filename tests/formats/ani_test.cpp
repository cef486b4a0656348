/*
 * Checks that animated cursors are written to the right bytes and read back, even from damaged
 * files. Small helpers build RIFF files chunk by chunk, so the reader is tested on input the
 * writer would not produce, while the writer's output is checked at fixed offsets and by loading
 * it again. Reading goes into a TImageDocument whose image list holds one record for each step of
 * the sequence, not for each stored frame. A damaged file is reported in the result, and the steps
 * read before the damage stay in the document.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/ani_format.h"
#include "formats/format_services.h"
#include "icon_fixtures.h"
#include "tests/support/test_support.h"

using namespace fixtures;

namespace {

// Puts four bytes together with the lowest first. The top byte is widened to unsigned before the
// shift, so a value of 0x80 or more does not run into the sign bit of an int.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
std::string IdAt(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// Chunks built by hand for the reader cases.
std::vector<uint8_t> Chunk(const std::string& id, const std::vector<uint8_t>& data, bool pad = true) {
  // The size field counts the data alone, without the 8 header bytes or the pad byte: 3 bytes of
  // data store the size 3 but take up 8 + 3 + 1 = 12 bytes.
  std::vector<uint8_t> out(id.begin(), id.end());
  PutU32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (pad && (data.size() & 1)) out.push_back(0);
  return out;
}
std::vector<uint8_t> Dwords(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t v : values) PutU32(out, v);
  return out;
}
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The four letters of the list type belong to the data, so the stored size is the body's length
// plus 4.
std::vector<uint8_t> List(const std::string& type, const std::vector<uint8_t>& body) {
  return Chunk("LIST", Cat({std::vector<uint8_t>(type.begin(), type.end()), body}));
}
std::vector<uint8_t> Riff(const std::vector<uint8_t>& body) {
  return Chunk("RIFF", Cat({std::vector<uint8_t>{'A', 'C', 'O', 'N'}, body}));
}
// Nine numbers of four bytes make the 36 that the first one states. The rate, in eighth place, is
// the delay used for steps when the file has no rate chunk.
std::vector<uint8_t> Anih(uint32_t frames, uint32_t steps, uint32_t rate = 10) {
  return Chunk("anih", Dwords({36, frames, steps, 0, 0, 0, 0, rate, 1}));
}
// A one-image cursor whose pixels are all one colour.
std::vector<uint8_t> Frame(uint32_t argb, uint16_t hx = 0, uint16_t hy = 0, int side = 4) {
  // One solid colour lets a test recognise a frame from a single pixel. The 2 given to IconFile
  // marks the file as a cursor, which is what gives the hot spot its meaning.
  BmpImage b(side, side, 32);
  b.pixels.assign(static_cast<size_t>(side * side), argb);
  return IconFile(2, {MakeEntry(b, hx, hy)});
}
std::vector<uint8_t> Frames(std::initializer_list<uint32_t> colors) {
  std::vector<uint8_t> body;
  for (uint32_t c : colors) {
    auto f = Chunk("icon", Frame(c));
    body.insert(body.end(), f.begin(), f.end());
  }
  return List("fram", body);
}

// The services are declared before the document, which is built on them and so must be destroyed
// first.
class AniTest : public ::testing::Test {
 protected:
  TIconReadResult Read(const std::vector<uint8_t>& bytes) {
    return LoadAniData(doc, bytes.data(), bytes.size(), "a.ani");
  }
  TStandaloneFormatServices services;
  TImageDocument doc{services};
};

TEST_F(AniTest, WrittenLayoutWithTitle) {
  // The three delays are 5, 6 and 7; the rate chunk checked below has to hold them in this order.
  for (int i = 0; i < 3; ++i) doc.Images.Append(PatternRecord(16, 16, 16, i))->Delay = 5 + i;
  doc.AnimTitle = "Cat";
  auto b = EncodeAniFile(doc);
  EXPECT_EQ(IdAt(b, 0), "RIFF");
  // The outer size leaves out its own 8 header bytes.
  EXPECT_EQ(U32At(b, 4), b.size() - 8);
  EXPECT_EQ(IdAt(b, 8), "ACON");
  EXPECT_EQ(IdAt(b, 12), "LIST");
  // 4 for the list type, 8 for the INAM header and 6 for the text: "Cat" is filled up with zero
  // bytes to 6.
  EXPECT_EQ(U32At(b, 16), 18u);
  EXPECT_EQ(IdAt(b, 20), "INFO");
  EXPECT_EQ(IdAt(b, 24), "INAM");
  EXPECT_EQ(U32At(b, 28), 6u);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 32, b.begin() + 38), (std::vector<uint8_t>{'C', 'a', 't', 0, 0, 0}));
  EXPECT_EQ(IdAt(b, 38), "anih");
  EXPECT_EQ(U32At(b, 42), 36u);
  const uint32_t header[9] = {36, 3, 3, 0, 0, 0, 0, 10, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(U32At(b, 46 + 4 * i), header[i]) << i;
  EXPECT_EQ(IdAt(b, 82), "rate");
  EXPECT_EQ(U32At(b, 86), 12u);
  EXPECT_EQ(U32At(b, 90), 5u);
  EXPECT_EQ(U32At(b, 98), 7u);
  EXPECT_EQ(IdAt(b, 102), "LIST");
  // The frame list's data starts at 110 and runs to the end of the file.
  EXPECT_EQ(U32At(b, 106), b.size() - 110);
  EXPECT_EQ(IdAt(b, 110), "fram");
  EXPECT_EQ(IdAt(b, 114), "icon");
  const uint32_t iconSize = U32At(b, 118);
  // 22 bytes are the 6-byte file header and one 16-byte entry. The image takes 40 for its header,
  // 64 for 16 colours, 128 for 16 x 16 pixels at half a byte each and 64 for the mask, 296 in all.
  EXPECT_EQ(iconSize, 22u + 296u);
  EXPECT_EQ(b[122 + 2], 2);  // frames are cursors
  // 318 is even, so no pad bytes stand between the frames: 4 + 3 x (8 + 318) = 982.
  EXPECT_EQ(4 + 3 * (8 + iconSize), U32At(b, 106));
}

TEST_F(AniTest, TextLengths) {
  // n = 2 * floor((L + 1) / 2) + 2, the text and one or two zero bytes, also for long texts.
  const std::pair<size_t, uint32_t> cases[] = {{0, 2}, {3, 6},     {4, 6},     {5, 8},
                                               {6, 8}, {253, 256}, {254, 256}, {300, 302}};
  // Length 5 gives 2 x 3 + 2 = 8, and 300 gives 2 x 150 + 2 = 302.
  for (auto [l, n] : cases) EXPECT_EQ(AniTextLength(l), n) << l;
}

TEST_F(AniTest, RoundTripKeepsRatesHotSpotsTextsAndPixels) {
  // One record for each colour code, so the file mixes frames of different depths.
  const int32_t codes[] = {2, 16, 256, 257, 32};
  int seed = 0;
  for (int32_t code : codes) {
    tMultiRec* r = doc.Images.Append(PatternRecord(32, 32, code, seed++));
    // The seed has already been raised by the line above: the first record gets delay 4 and hot
    // spot (1, 30), the last one delay 8 and (5, 26). Different values in each record reveal
    // mixed-up frames.
    r->Delay = 3 + seed;
    r->HotSpotX = seed;
    r->HotSpotY = 31 - seed;
  }
  doc.AnimTitle = std::string(300, 't');  // beyond what an 8-bit length could hold
  doc.AnimAuthor = "An author";
  auto bytes = EncodeAniFile(doc);
  TImageDocument back(services);
  TIconReadResult res = LoadAniData(back, bytes.data(), bytes.size(), "x.ani");
  ASSERT_FALSE(res.Damaged) << res.Error;
  EXPECT_EQ(back.DocKind, dkAnimation);
  EXPECT_EQ(back.AnimTitle, doc.AnimTitle);
  EXPECT_EQ(back.AnimAuthor, "An author");
  ASSERT_EQ(back.Images.Count(), 5);
  int i = 0;
  // Both lists are walked together. The count was asserted before, so b does not run out while a
  // still has records.
  for (tMultiRec *a = doc.Images.Head(), *b = back.Images.Head(); a; a = a->Next, b = b->Next, ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b->Delay, a->Delay);
    EXPECT_EQ(b->HotSpotX, a->HotSpotX);
    EXPECT_EQ(b->HotSpotY, a->HotSpotY);
    EXPECT_EQ(b->Colors, a->Colors);
    // The sequence index counts from 0 and the position from 1.
    EXPECT_EQ(b->SeqIndex, i);
    EXPECT_EQ(b->Position, i + 1);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(b->Image.Pixel(x, y), a->Image.Pixel(x, y));
  }
  // Written again: the same bytes.
  EXPECT_EQ(EncodeAniFile(back), bytes);
}

// The rate chunk goes by step and not by frame. In "rate then seq" frame B is shown at steps 1 and
// 3, with delays 2 and 4. The last case puts the header at the end, so the reader cannot depend on
// having seen it first.
TEST_F(AniTest, ReaderCases) {
  const uint32_t A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<uint32_t> colors;
    std::vector<int32_t> delays;
  };
  const std::vector<Case> cases = {
      {"no info list, rate",
       Riff(Cat({Anih(3, 3), Chunk("rate", Dwords({4, 5, 6})), Frames({A, B, C})})),
       {A, B, C},
       {4, 5, 6}},
      {"rate then seq",
       Riff(Cat(
           {Anih(3, 4), Chunk("rate", Dwords({1, 2, 3, 4})), Chunk("seq ", Dwords({0, 1, 2, 1})), Frames({A, B, C})})),
       {A, B, C, B},
       {1, 2, 3, 4}},
      {"seq only: header rate",
       Riff(Cat({Anih(2, 3, 6), Chunk("seq ", Dwords({1, 0, 1})), Frames({A, B})})),
       {B, A, B},
       {6, 6, 6}},
      {"neither: one frame a step", Riff(Cat({Anih(3, 3), Frames({A, B, C})})), {A, B, C}, {10, 10, 10}},
      {"chunks in another order",
       Riff(Cat({Frames({A, B}), Chunk("seq ", Dwords({1, 1})), Chunk("rate", Dwords({7, 8})), Anih(2, 2)})),
       {B, B},
       {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each case, so records from the one before cannot add to the list.
    TImageDocument d(services);
    TIconReadResult r = LoadAniData(d, c.file.data(), c.file.size(), "a.ani");
    EXPECT_FALSE(r.Damaged) << r.Error;
    std::vector<uint32_t> colors;
    std::vector<int32_t> delays;
    for (tMultiRec* s = d.Images.Head(); s; s = s->Next) {
      colors.push_back(s->Image.Pixel(0, 0));
      delays.push_back(s->Delay);
    }
    EXPECT_EQ(colors, c.colors);
    EXPECT_EQ(delays, c.delays);
    EXPECT_EQ(d.AnimTitle, "");
  }
}

TEST_F(AniTest, InfoTextsOddChunksAndMultiImageFrames) {
  BmpImage big(8, 8, 32), small(4, 4, 32);
  big.pixels.assign(64, 0xFF111111);
  small.pixels.assign(16, 0xFF222222);
  auto multi = IconFile(2, {MakeEntry(big, 3, 4), MakeEntry(small)});
  // An odd INAM ("Odd", stored without a terminator) followed by its pad byte.
  auto info = List("INFO", Cat({Chunk("INAM", {'O', 'd', 'd'}), Chunk("IART", {'M', 'e', 0, 0})}));
  auto file = Riff(Cat({info, Anih(1, 1), List("fram", Chunk("icon", multi))}));
  ASSERT_FALSE(Read(file).Damaged);
  EXPECT_EQ(doc.AnimTitle, "Odd");
  EXPECT_EQ(doc.AnimAuthor, "Me");
  ASSERT_EQ(doc.Images.Count(), 1);
  tMultiRec* s = doc.Images.Head();
  // Of several images in one frame only the first becomes the step; the 4 x 4 one leaves no
  // record.
  EXPECT_EQ(s->Width, 8);  // the first image of the frame
  EXPECT_EQ(s->HotSpotX, 3);
  EXPECT_EQ(s->HotSpotY, 4);
  // The size is that of the whole icon chunk, with both images in it, and not of the chosen image
  // alone.
  EXPECT_EQ(s->BytesInRes, static_cast<int32_t>(multi.size()));
  // The document takes its frame size and hot spot from the step that was read.
  EXPECT_EQ(doc.FrameWidth, 8);
  EXPECT_EQ(doc.HotSpotY, 4);
}

TEST_F(AniTest, HostileFilesAreRefusedCleanly) {
  const uint32_t A = 0xFF0000AA;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    // How many steps survive the damage; they must be both reported and left in the document.
    int read;
  };
  auto good = Riff(Cat({Anih(2, 2), Chunk("rate", Dwords({1, 2})), Frames({A, A})}));
  // Steps are kept up to the first one that fails. The sequence 0, 5 keeps step 0 and stops at 5,
  // and nine steps with two frames keep two. A step count of 0xFFFFFFF0 must likewise end after
  // the one frame present.
  const std::vector<Case> cases = {
      {"not riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'A', 'C', 'O', 'N'}, 0},
      {"no header", Riff(Frames({A})), 0},
      {"sequence past the frames", Riff(Cat({Anih(1, 2), Chunk("seq ", Dwords({0, 5})), Frames({A})})), 1},
      {"negative sequence", Riff(Cat({Anih(1, 1), Chunk("seq ", Dwords({0xFFFFFFFF})), Frames({A})})), 0},
      {"more steps than frames", Riff(Cat({Anih(9, 9), Frames({A, A})})), 2},
      {"huge step count", Riff(Cat({Anih(1, 0xFFFFFFF0u), Frames({A})})), 1},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 30), 1},
      {"RIFF size below its form type",
       Cat({std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N'}, Anih(1, 1), Frames({A})}), 0},
      {"bad frame", Riff(Cat({Anih(1, 1), List("fram", Chunk("icon", {1, 2, 3}))})), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageDocument d(services);
    TIconReadResult r = LoadAniData(d, c.file.data(), c.file.size(), "a.ani");
    EXPECT_TRUE(r.Damaged);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_EQ(r.ImagesRead, c.read);
    EXPECT_EQ(d.Images.Count(), c.read);
  }
}

// A chunk cut short is named in the message; bytes of its id that are no printable text (and
// the quote and backslash) are shown escaped, so the message reads clearly and carries no
// control bytes.
TEST_F(AniTest, CutChunkIdsAreShownAsText) {
  const uint32_t A = 0xFF0000AA;
  struct Case {
    std::vector<uint8_t> id;
    const char* shown;
  } cases[] = {
      {{'r', 'a', 't', 'e'}, "rate"},           {{'i', 'c', 0, 1}, "ic\\x00\\x01"},
      {{0xFF, 0xFE, 'a', 'b'}, "\\xff\\xfeab"}, {{'L', '"', '\\', '\n'}, "L\\x22\\x5c\\x0a"},
      {{' ', '~', 0x7F, 0x80}, " ~\\x7f\\x80"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> cut = c.id;
    // The outer RIFF size is still right, since Riff counts the bytes really there. Only this
    // inner chunk claims 100 bytes while 4 follow.
    PutU32(cut, 100);  // claims more than follows
    cut.insert(cut.end(), {1, 2, 3, 4});
    const std::vector<uint8_t> file = Riff(Cat({Anih(1, 1), Frames({A}), cut}));
    SCOPED_TRACE(c.shown);
    TImageDocument d(services);
    const TIconReadResult r = LoadAniData(d, file.data(), file.size(), "a.ani");
    EXPECT_TRUE(r.Damaged);
    // The cut chunk stands after the frame list, so the frame before it is still read.
    EXPECT_EQ(r.ImagesRead, 1);
    EXPECT_EQ(r.Error, std::string("chunk \"") + c.shown + "\" cut short");
  }
}

TEST_F(AniTest, FileWriteAndRead) {
  TempDir dir;
  doc.Images.Append(PatternRecord(16, 16, 32, 1));
  doc.Modified = true;
  WriteAniFile(doc, dir.File("a.ani"));
  // Writing the file counts as saving, so the changed mark is cleared.
  EXPECT_FALSE(doc.Modified);
  TImageDocument back(services);
  EXPECT_FALSE(LoadAniFile(back, dir.File("a.ani")).Damaged);
  EXPECT_EQ(back.FileName, dir.File("a.ani"));
  // A file that cannot be opened throws, unlike one with bad content, which is reported in the
  // result.
  EXPECT_THROW(LoadAniFile(back, dir.File("none.ani")), EInOutError);
  TImageDocument empty(services);
  // An animation needs at least one image; an empty document is refused.
  EXPECT_THROW(WriteAniFile(empty, dir.File("b.ani")), EIconFormatError);
}

}  // namespace

// Frames of one bit per pixel show the two colours of their table, and an animation written
// again carries each frame as it was.
TEST_F(AniTest, MonochromeFramesKeepTheirColours) {
  BmpImage b(8, 2, 1);
  // Colour 1 is a red and not white, so a reader that took one-bit frames as plain black and white
  // would fail.
  b.palette = {{0, 0, 0}, {200, 40, 40}};
  // Indices into the table, top row first: the upper row is four red pixels and then four black
  // ones, the lower row the reverse.
  b.pixels = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<uint8_t> frame = IconFile(2, {MakeEntry(b, 2, 1)});
  ASSERT_FALSE(Read(Riff(Cat({Anih(1, 1), List("fram", Chunk("icon", frame))}))).Damaged);
  ASSERT_EQ(doc.Images.Count(), 1);
  EXPECT_EQ(doc.Images.Head()->Image.Pixel(0, 0), MakeColor32(200, 40, 40));
  EXPECT_EQ(doc.Images.Head()->Image.Pixel(7, 0), MakeColor32(0, 0, 0));
  const std::vector<uint8_t> written = EncodeAniFile(doc);
  // The complete bytes of the original frame must appear in the new file, so its depth, colour
  // table and hot spot were carried over unchanged.
  EXPECT_NE(std::search(written.begin(), written.end(), frame.begin(), frame.end()), written.end());
}
