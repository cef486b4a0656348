#include "editor/image_list_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "formats/ico_format.h"
#include "tests/support/test_support.h"

namespace {

// A document of `sizes.size()` square images, image i filled with colour 0xFF000000 + i + 1,
// each with a base undo step, showing image `current`.
struct Images {
  TStandaloneFormatServices services;
  Document doc;
  Images(std::vector<int> sizes, TDocKind kind, int current = 0, int colors = 16) {
    doc.SetServices(&services);
    doc.DocKind = kind;
    for (size_t i = 0; i < sizes.size(); ++i) {
      tMultiRec& r = doc.AddImage(sizes[i], sizes[i], colors);
      r.Image.Clear(Fill(int(i)));
    }
    for (int i = 0; i < doc.ImageCount(); ++i) doc.LoadImageIntoCanvas(i);
    doc.LoadImageIntoCanvas(current);
  }
  static TColor32 Fill(int i) { return 0xFF000000u + TColor32(i + 1); }
  // One stroke on the current image: pixel (0, 0) takes `value`.
  void Draw(TColor32 value) {
    doc.Canvas.SetPixel(0, 0, value);
    doc.PushUndo();
  }
  TColor32 ImagePixel(int index) const { return doc.Images.At(index)->Image.Pixel(1, 1); }
};

// Writes a three-image icon (16, 32 and 48 pixels, red, green and blue) with our own writer.
void WriteThreeImageIcon(const std::string& file) {
  TImageDocument d;
  const TColor32 colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  int side = 16;
  for (TColor32 c : colours) {
    auto r = d.MakeRecord(side, side, kColors32Bit);
    r->Image.Clear(c);
    d.Images.Append(std::move(r));
    side += 16;
  }
  d.RenumberImages();
  WriteIconFile(d, file);
}

}  // namespace

TEST(ImageListCommands, StoredSizeFollowsTheIconRule) {
  // Header, palette (none for 24- and 32-bit), XOR rows padded to 4 bytes, AND mask rows.
  struct Case {
    int w, h, colors;
    int64_t bytes;
  } cases[] = {
      {32, 32, 256, 2216}, {32, 32, 32, 40 + 4096 + 128}, {32, 32, 257, 40 + 3072 + 128}, {3, 1, 2, 40 + 8 + 4 + 4}};
  for (const Case& c : cases) EXPECT_EQ(ComputeBytesInRes(c.w, c.h, c.colors), c.bytes) << c.w << "x" << c.colors;
  Images t({16}, dkLibrary);
  tMultiRec* made = AddNewImage(t.doc, 32, 32, 256);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->BytesInRes, 2216);
}

TEST(ImageListCommands, ColourListOfASixteenColourPaletteKeepsEachItemsOwnCode) {
  EXPECT_EQ(NewIconColorItems(false),
            (std::vector<std::string>{"2", "16", "256", "16.7 Million", "16.7M (32 bit XP)"}));
  EXPECT_EQ(NewIconColorItems(true), (std::vector<std::string>{"2", "16", "16.7 Million"}));
  const int full[] = {2, 16, 256, kColors24Bit, kColors32Bit};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(NewIconColorCode(i, false), full[i]);
  const int trimmed[] = {2, 16, kColors24Bit};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(NewIconColorCode(i, true), trimmed[i]);
}

TEST(ImageListCommands, DeleteDropsTheImagesUndoStepsAndMovesTheLaterOnesDown) {
  Images t({16, 24, 32}, dkIcon, 1);
  t.Draw(0xFF111111u);  // image 1
  t.doc.SelectImage(2);
  t.Draw(0xFF222222u);  // image 2: base, then one stroke
  t.doc.SelectImage(1);
  ASSERT_TRUE(DeleteImage(t.doc, 1));
  EXPECT_EQ(t.doc.ImageCount(), 2);
  // The current index stays: the former image 2 is current and its own history is intact.
  EXPECT_EQ(t.doc.CurrentIndex(), 1);
  EXPECT_EQ(t.doc.Canvas.Width(), 32);
  EXPECT_TRUE(t.doc.Modified);
  ASSERT_TRUE(t.doc.UndoStep());
  EXPECT_EQ(t.doc.Canvas.Width(), 32);
  EXPECT_EQ(t.doc.Canvas.Pixel(0, 0), Images::Fill(2));
  EXPECT_FALSE(t.doc.UndoStep());
  for (const tUndoRec& r : t.doc.Undo.Records()) EXPECT_LT(r.ImageIndex, 2);
  EXPECT_EQ(t.ImagePixel(0), Images::Fill(0));
}

TEST(ImageListCommands, DeleteKeepsTheLastImageAndFollowsTheEnd) {
  Images t({16, 24}, dkAnimation, 1);
  ASSERT_TRUE(DeleteImage(t.doc, 1));
  // Deleting the last image makes the new last image current.
  EXPECT_EQ(t.doc.CurrentIndex(), 0);
  EXPECT_EQ(t.doc.Canvas.Width(), 16);
  EXPECT_FALSE(DeleteImage(t.doc, 0));
  EXPECT_EQ(t.doc.ImageCount(), 1);
  EXPECT_FALSE(DeleteImage(t.doc, 5));
}

TEST(ImageListCommands, DuplicateInsertsACopyAfterTheCurrentImage) {
  for (TDocKind kind : {dkAnimation, dkLibrary}) {
    Images t({16, 16, 16}, kind, 1);
    t.doc.Images.At(1)->Delay = 33;
    t.doc.Images.At(1)->HotSpotX = 5;
    t.Draw(0xFF123456u);
    tMultiRec* copy = DuplicateAfterCurrent(t.doc);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(t.doc.ImageCount(), 4);
    EXPECT_EQ(t.doc.Images.IndexOf(copy), 2);
    EXPECT_EQ(t.doc.CurrentIndex(), 2);
    EXPECT_EQ(copy->Image.Pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(copy->Image.Pixel(1, 1), Images::Fill(1));
    EXPECT_EQ(copy->Delay, 33);
    EXPECT_EQ(copy->HotSpotX, 5);
    // The copy's history starts with the copy, not with a blank image.
    EXPECT_FALSE(t.doc.CanUndo());
    // The former image 2 moved to 3 with its history.
    EXPECT_EQ(t.ImagePixel(3), Images::Fill(2));
    t.doc.SelectImage(1);
    EXPECT_TRUE(t.doc.CanUndo());
  }
}

TEST(ImageListCommands, DuplicateOntoStretchesTheImageAndKeepsTargetsUndoable) {
  Images t({16, 32, 8}, dkIcon, 0);
  t.doc.Images.At(2)->Colors = 256;
  t.doc.Images.At(0)->Palette.entries[3] = {1, 2, 3, 0};
  t.doc.LoadImageIntoCanvas(0);
  t.doc.Canvas.Clear(0xFFABCDEFu);
  const std::vector<int> reduce = DuplicateOnto(t.doc, {0, 1, 2});
  EXPECT_EQ(reduce, std::vector<int>{2});
  EXPECT_EQ(t.doc.CurrentIndex(), 0);
  for (int i : {1, 2}) {
    EXPECT_EQ(t.ImagePixel(i), 0xFFABCDEFu);
    EXPECT_EQ(t.doc.Images.At(i)->Palette.entries[3].red, 1);
  }
  EXPECT_EQ(t.doc.Images.At(1)->Width, 32);
  t.doc.SelectImage(1);
  ASSERT_TRUE(t.doc.UndoStep());
  EXPECT_EQ(t.doc.Canvas.Pixel(1, 1), Images::Fill(1));
}

TEST(ImageListCommands, AddOffersAnIconImageOfTheSameKindForOverwriting) {
  for (bool answer : {false, true}) {
    Images t({32}, dkIcon);
    t.services.Answer = answer;
    tMultiRec* made = AddNewImage(t.doc, 32, 32, 16);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(t.services.QuestionCount, 1);
    EXPECT_NE(t.services.LastQuestion.find("Do you wish to OverWrite the existing 32x32x16 icon?"), std::string::npos);
    EXPECT_EQ(t.doc.ImageCount(), answer ? 1 : 2);
    EXPECT_EQ(AlphaOf(made->Image.Pixel(1, 1)), 0u);
  }
  Images anim({32}, dkAnimation);
  AddNewImage(anim.doc, 32, 32, 16);
  EXPECT_EQ(anim.services.QuestionCount, 0);
  // An added frame goes first and is current.
  EXPECT_EQ(anim.doc.CurrentIndex(), 0);
  EXPECT_EQ(anim.ImagePixel(1), Images::Fill(0));
}

TEST(ImageListCommands, LibraryImportAddsTheFilesImagesAsAGroupInFileOrder) {
  TempDir dir;
  const std::string ours = dir.File("ours.ico");
  WriteThreeImageIcon(ours);
  std::vector<std::string> files = {ours};
  if (HaveProgram("icotool") && HaveProgram("convert")) {
    const std::string made = dir.File("icotool.ico");
    ASSERT_EQ(RunCommand("cd '" + dir.Path() +
                         "' && convert -size 16x16 xc:red a.png && convert -size 32x32 xc:lime b.png && "
                         "convert -size 48x48 xc:blue c.png && icotool -c -o icotool.ico a.png b.png c.png"),
              0);
    files.push_back(made);
  } else if (RunningUnderCi()) {
    FAIL() << "icotool or convert missing";
  }
  for (const std::string& file : files) {
    Images t({8}, dkLibrary);
    t.doc.LargestWidth = t.doc.LargestHeight = 8;
    ASSERT_EQ(ImportIconIntoLibrary(t.doc, file, 4242), 3) << file;
    ASSERT_EQ(t.doc.ImageCount(), 4);
    const TColor32 colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int i = 0; i < 3; ++i) {
      const tMultiRec& r = *t.doc.Images.At(i);
      EXPECT_EQ(r.Width, 16 * (i + 1)) << file;
      EXPECT_EQ(r.UniqueId, 4242);
      EXPECT_EQ(r.Image.Pixel(2, 2), colours[i]) << file;
      EXPECT_EQ(r.BytesInRes, ComputeBytesInRes(r.Width, r.Height, r.Colors));
    }
    EXPECT_EQ(t.doc.Images.At(3)->Width, 8);
    EXPECT_EQ(t.doc.LargestWidth, 48);
    EXPECT_EQ(t.doc.CurrentIndex(), 0);
    // Each imported image undoes to nothing but itself.
    EXPECT_FALSE(t.doc.CanUndo());

    // An icon takes only the file's last image.
    Images icon({16}, dkIcon);
    tMultiRec* last = ImportIconIntoIcon(icon.doc, file);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(icon.doc.ImageCount(), 2);
    EXPECT_EQ(last->Width, 48);
    EXPECT_EQ(last->Image.Pixel(2, 2), 0xFF0000FFu);
  }
}

TEST(ImageListCommands, ImportOfOneImageKeepsItsOwnIdAndBadFilesRaise) {
  TempDir dir;
  TImageDocument d;
  auto r = d.MakeRecord(16, 16, 16);
  d.Images.Append(std::move(r));
  WriteIconFile(d, dir.File("one.ico"));
  Images t({8}, dkLibrary);
  ASSERT_EQ(ImportIconIntoLibrary(t.doc, dir.File("one.ico"), 4242), 1);
  EXPECT_NE(t.doc.Images.At(0)->UniqueId, 4242);

  // A directory claiming more images than it holds: only those that are there come in.
  std::vector<uint8_t> bytes = ReadBytes(dir.File("one.ico"));
  bytes[4] = 0x10;
  bytes[5] = 0x01;
  WriteBytes(dir.File("claims.ico"), bytes);
  Images claim({8}, dkLibrary);
  EXPECT_EQ(ImportIconIntoLibrary(claim.doc, dir.File("claims.ico"), 1), 1);
  EXPECT_EQ(claim.doc.ImageCount(), 2);

  WriteText(dir.File("bad.ico"), "not an icon");
  Images bad({8}, dkLibrary);
  EXPECT_ANY_THROW(ImportIconIntoLibrary(bad.doc, dir.File("bad.ico"), 1));
  EXPECT_EQ(bad.doc.ImageCount(), 1);

  EXPECT_TRUE(IsLibraryImportFile("/a/b.cur"));
  EXPECT_TRUE(IsIconImportFile("/a/B.Ico"));
  EXPECT_FALSE(IsIconImportFile("/a/b.cur"));
  EXPECT_FALSE(IsLibraryImportFile("/a.ico/b"));
}

TEST(ImageListCommands, ScalingCutsTheAlphaOrSamplesTheNearestPixel) {
  TBitmap32 src(4, 4);
  src.Clear(0x00000000u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) src.SetPixel(x, y, 0xFF204060u);
  const TBitmap32 smooth = ScaleIconImage(src, 8, 8, true, 0xFFFFFFFFu);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t a = AlphaOf(smooth.Pixel(x, y));
      EXPECT_TRUE(a == 0 || a == 255) << x << "," << y;
    }
  EXPECT_EQ(AlphaOf(smooth.Pixel(0, 4)), 255u);
  EXPECT_EQ(AlphaOf(smooth.Pixel(7, 4)), 0u);
  const TBitmap32 nearest = ScaleIconImage(src, 8, 8, false, 0xFFFFFFFFu);
  EXPECT_EQ(nearest.Pixel(3, 0), 0xFF204060u);
  EXPECT_EQ(nearest.Pixel(4, 0), 0x00FFFFFFu);
  EXPECT_EQ(ScaleIconImage(TBitmap32(), 2, 2, true, 0).Width(), 2);
}

// Smooth scaling weights colours by alpha: the pixels a soft blue edge makes opaque stay blue
// instead of taking in the black hidden under the transparent pixels around it. (Within 3
// levels: the opaque middle keeps the filter's plain sums, whose weights are not normalised.)
TEST(ImageListCommands, SmoothScalingKeepsTheColourOfSoftEdges) {
  TBitmap32 src(96, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      const double cover = std::clamp(40.5 - std::hypot(x - 47.5, y - 47.5), 0.0, 4.0) / 4.0;
      const uint8_t a = uint8_t(std::lround(255 * cover));
      src.SetPixel(x, y, a ? MakeColor32(30, 120, 220, a) : 0u);
    }
  const TBitmap32 out = ScaleIconImage(src, 16, 16, true, 0xFFFFFFFFu);
  int opaque = 0;
  for (int i = 0; i < 16 * 16; ++i) {
    const TColor32 c = out.Bits()[i];
    if (AlphaOf(c) == 0) continue;
    ++opaque;
    EXPECT_NEAR(RedOf(c), 30, 3) << i;
    EXPECT_NEAR(GreenOf(c), 120, 3) << i;
    EXPECT_NEAR(BlueOf(c), 220, 3) << i;
  }
  EXPECT_GT(opaque, 50);
}

// Colours weighted by alpha leave opaque pictures as they were: these are the pixels the
// smooth scaling gave before it weighted anything (taken again when each pixel's weights were
// made to sum to one).
TEST(ImageListCommands, SmoothScalingOfAnOpaquePictureKeepsItsPixels) {
  TBitmap32 src(50, 41);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 50; ++x)
      src.SetPixel(x, y, MakeColor32(uint8_t(x * 29 + y * 3), uint8_t((x ^ y) * 19), uint8_t(y * 41 + x * x), 255));
  struct Case {
    int w, h;
    uint64_t hash;
  } cases[] = {{16, 16, 1569305754058403015ull}, {32, 32, 1285894207247646986ull}, {64, 48, 2376593507395052414ull}};
  for (const Case& c : cases) {
    const TBitmap32 out = ScaleIconImage(src, c.w, c.h, true, 0xFFFFFFFFu);
    uint64_t h = 1469598103934665603ull;
    for (int64_t i = 0, n = int64_t(c.w) * c.h; i < n; ++i)
      for (int k = 0; k < 4; ++k) h = (h ^ ((out.Bits()[i] >> (8 * k)) & 0xFF)) * 1099511628211ull;
    EXPECT_EQ(h, c.hash) << c.w << "x" << c.h;
  }
}

TEST(ImageListCommands, SizeMenuActsOnOneImageOrALibrary) {
  struct Case {
    std::vector<int> sizes;
    TDocKind kind;
    bool acts;
  } cases[] = {
      {{32}, dkIcon, true}, {{32, 16}, dkIcon, false}, {{32, 16}, dkAnimation, false}, {{32, 16}, dkLibrary, true}};
  for (const Case& c : cases) {
    Images t(c.sizes, c.kind);
    EXPECT_EQ(ResizeFromSizeMenu(t.doc, 48, true, 0xFFFFFFFFu), c.acts);
    EXPECT_EQ(t.doc.Images.At(0)->Width, c.acts ? 48 : 32);
    EXPECT_EQ(t.doc.Canvas.Width(), c.acts ? 48 : 32);
    if (c.acts) {
      EXPECT_TRUE(t.doc.CanUndo());
      ASSERT_TRUE(t.doc.UndoStep());
      EXPECT_EQ(t.doc.Canvas.Width(), 32);
    }
  }
}
