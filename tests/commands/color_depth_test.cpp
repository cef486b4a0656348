// The colour depth commands on the document model: stored sizes, alpha kept exactly, the
// paper colour under clear pixels, the animation path, relabelling, the fixed 256-entry map
// and Set Palette.

#include "commands/color_depth.h"

#include <gtest/gtest.h>

#include <set>

#include "common/app_palette.h"

namespace {

// Packs the components as alpha, red, green, blue from the top byte down, although alpha is the
// last argument. Each is widened before the shift, because a uint8_t would be promoted to int and
// an alpha of 128 or more would overflow it at 24 bits.
TColor32 Color32Of(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return TColor32(a) << 24 | TColor32(r) << 16 | TColor32(g) << 8 | b;
}

// A document of one image filled with a colour gradient whose alpha varies by column.
void Gradient(TBitmap32& b) {
  // Red runs across and green runs down, so a 32 x 32 image has far more than 256 colours. Alpha
  // is 0 in columns 0 to 3, then 81, 101, 121 and 141, then 255. No value falls between 1 and 30,
  // the range the 256-colour reduction clears, so alpha can be compared exactly. The max keeps a
  // one-pixel side from dividing by zero.
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      b.SetPixel(x, y,
                 Color32Of(uint8_t(x * 255 / std::max(1, b.Width() - 1)),
                           uint8_t(y * 255 / std::max(1, b.Height() - 1)), uint8_t((x + y) * 3),
                           uint8_t(x < 4   ? 0
                                   : x < 8 ? 1 + x * 20
                                           : 255)));
}

// Draws on the canvas and then stores it, so the record and the canvas start out equal. The image
// must be loaded first, since that is what makes the canvas stand for image 0.
void MakeIcon(Document& doc, int w, int h, int32_t colors = kColors32Bit) {
  doc.AddImage(w, h, colors);
  doc.LoadImageIntoCanvas(0);
  Gradient(doc.Canvas);
  doc.StoreCurrentImage();
}

// Alpha is masked off, so pixels differing only in transparency count as one colour, while the
// colour hidden under a clear pixel still counts.
std::set<TColor32> Colours(const TBitmap32& b) {
  std::set<TColor32> out;
  for (int64_t i = 0, n = int64_t(b.Width()) * b.Height(); i < n; ++i) out.insert(b.Bits()[i] & 0x00FFFFFFu);
  return out;
}

std::vector<uint8_t> Alphas(const TBitmap32& b) {
  std::vector<uint8_t> out;
  for (int64_t i = 0, n = int64_t(b.Width()) * b.Height(); i < n; ++i) out.push_back(AlphaOf(b.Bits()[i]));
  return out;
}

// The program palette is started before each test and ended after it, so no test sees entries left
// by an earlier one.
class ColorDepthTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAppPalette(); }
  void TearDown() override { EndAppPalette(); }
};

TEST_F(ColorDepthTest, EveryCommandSetsCodeDepthAndStoredSize) {
  struct Case {
    DepthCommand command;
    int w, h;
    int32_t colors;
    int depth;
    int32_t bytes;
  };
  LogPalette edited;
  edited.count = 256;
  for (int i = 0; i < 256; ++i) edited.entries[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  // The last number is the size of an icon image: a 40-byte header, 4 bytes per palette entry, the
  // pixel rows and a 1-bit mask, with rows padded to 4 bytes. For 32 x 32 in 16 colours that is 40
  // + 64 + 512 + 128 = 744, and in 24 bits it is 40 + 3072 + 128 = 3240. The colour code 257
  // stands for 24-bit and 32 for 32-bit.
  const Case cases[] = {
      {DepthCommand::TwoColors, 32, 32, 2, 0, 304},       {DepthCommand::TwoColors, 16, 16, 2, 0, 176},
      {DepthCommand::Windows16, 32, 32, 16, 1, 744},      {DepthCommand::Optimized16, 32, 32, 16, 1, 744},
      {DepthCommand::Optimized256, 32, 32, 256, 2, 2216}, {DepthCommand::UserDefined256, 32, 32, 256, 2, 2216},
      {DepthCommand::TrueColor24, 32, 32, 257, 3, 3240},  {DepthCommand::TrueColor32, 32, 32, 32, 4, 4264},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DepthCommandItem(c.command));
    Document doc;
    MakeIcon(doc, c.w, c.h);
    const std::vector<uint8_t> alpha = Alphas(doc.Canvas);
    DepthOptions options;
    options.Edited = &edited;
    ASSERT_TRUE(ChangeColorDepth(doc, c.command, options).Changed);
    const tMultiRec& r = *doc.Current();
    EXPECT_EQ(r.Colors, c.colors);
    EXPECT_EQ(doc.DepthIndex, c.depth);
    EXPECT_EQ(r.BytesInRes, c.bytes);
    EXPECT_TRUE(doc.Modified);
    EXPECT_TRUE(r.Image.EqualsBitmap(&doc.Canvas));
    // Transparency survives every command; "2 Colors" alone touches the colour of alpha 0.
    EXPECT_EQ(Alphas(doc.Canvas), alpha);
    if (c.colors == 2 || c.colors == 16 || c.colors == 256) {
      // Only two colours get the extra place. With 16 or 256 the colours under clear pixels are
      // counted too, so they must also fit the limit.
      const size_t limit = c.colors == 2 ? 2 + 1 : size_t(c.colors);  // + the paper under alpha 0
      EXPECT_LE(Colours(doc.Canvas).size(), limit);
    }
  }
}

TEST_F(ColorDepthTest, TwoColorsPutsThePaperUnderClearPixelsOnly) {
  Document doc;
  MakeIcon(doc, 32, 32);
  DepthOptions options;
  options.Paper = 0xFF336699u;
  ChangeColorDepth(doc, DepthCommand::TwoColors, options);
  // Read after the command, which fills this palette. A colour is an entry exactly when its
  // nearest entry equals it, and the check below relies on that.
  const LogPalette& used = doc.Current()->Palette;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const TColor32 p = doc.Canvas.Pixel(x, y);
      if (AlphaOf(p) == 0) {
        EXPECT_EQ(p, 0x00336699u) << x << "," << y;
      } else {
        // Alpha 1 marks an inverting pixel: it keeps the reduced colour.
        EXPECT_EQ(used.Color32(used.NearestIndex(p)) & 0xFFFFFFu, p & 0xFFFFFFu);
      }
    }
}

TEST_F(ColorDepthTest, WindowsSixteenWithoutDitherTakesTheNearestStandardColour) {
  Document doc;
  MakeIcon(doc, 24, 24);
  // The command rewrites the canvas, so the expected colours have to be worked out from a copy of
  // the original pixels.
  const TBitmap32 before(doc.Canvas);
  ChangeColorDepth(doc, DepthCommand::Windows16, {});
  LogPalette standard;
  standard.count = 16;
  for (int i = 0; i < 16; ++i) standard.entries[size_t(i)] = Default16Palette()[size_t(i)];
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      EXPECT_EQ(doc.Canvas.Pixel(x, y) & 0xFFFFFFu,
                standard.Color32(standard.NearestIndex(before.Pixel(x, y))) & 0xFFFFFFu);
  // The document shows the whole default table; the program palette follows.
  EXPECT_EQ(doc.DocPalette.count, 256);
}

TEST_F(ColorDepthTest, FewColoursSurviveTheReductionTo256Unchanged) {
  Document doc;
  // Exactly 256 colours.
  doc.AddImage(16, 16, kColors32Bit);
  doc.LoadImageIntoCanvas(0);
  // Steps of 15 in red and green give 16 x 16 = 256 different pairs, just enough for each colour
  // to have its own entry. Alpha is x * y, from 0 to 225, so both sides of the limit of 30 occur.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      doc.Canvas.SetPixel(x, y, Color32Of(uint8_t(x * 15), uint8_t(y * 15), 7, uint8_t(x * y)));
  const TBitmap32 before(doc.Canvas);
  // Almost clear pixels (alpha up to 30) go under the mask, their colour kept; nothing else moves.
  TBitmap32 expected(before);
  // For example, pixel (5, 6) has alpha 30 and becomes clear, while (4, 8) has alpha 32 and stays
  // as it is.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (AlphaOf(expected.Pixel(x, y)) <= 30) expected.SetPixel(x, y, expected.Pixel(x, y) & 0x00FFFFFFu);
  // With an exact entry for each colour there is no error to spread, so the dither method must
  // make no difference.
  for (DitherMethod d : {DitherMethod::None, DitherMethod::FloydSteinberg, DitherMethod::Bayer}) {
    Document copy;
    copy.AddImage(16, 16, kColors32Bit);
    copy.LoadImageIntoCanvas(0);
    // The pixels go onto the canvas only and are not stored in the record, so the reduction has to
    // read the canvas to pass.
    copy.Canvas.Assign(before);
    DepthOptions options;
    options.Dither = d;
    ChangeColorDepth(copy, DepthCommand::Optimized256, options);
    EXPECT_TRUE(copy.Canvas.EqualsBitmap(&expected)) << int(d);
  }
}

TEST_F(ColorDepthTest, EachDitherRepeatsAndDiffersFromNone) {
  // Each call builds its own document, because a reduction overwrites its input. The result is
  // returned as a copy since the document ends with the call.
  auto reduce = [](DitherMethod d) {
    Document doc;
    MakeIcon(doc, 48, 48);
    DepthOptions options;
    options.Dither = d;
    ChangeColorDepth(doc, DepthCommand::Optimized16, options);
    return TBitmap32(doc.Canvas);
  };
  const TBitmap32 none = reduce(DitherMethod::None);
  for (DitherMethod d : {DitherMethod::Burkes, DitherMethod::Bayer, DitherMethod::FloydSteinberg}) {
    const TBitmap32 once = reduce(d), twice = reduce(d);
    EXPECT_TRUE(once.EqualsBitmap(&twice)) << int(d);
    EXPECT_FALSE(once.EqualsBitmap(&none)) << int(d);
  }
}

TEST_F(ColorDepthTest, AnimationReducesEveryFrameAndRestartsUndo) {
  Document doc;
  doc.DocKind = dkAnimation;
  for (int i = 0; i < 5; ++i) {
    tMultiRec& r = doc.AddImage(32, 32, kColors32Bit);
    Gradient(r.Image);
    r.Image.SetPixel(0, 0, Color32Of(uint8_t(i * 50), 9, 9, 255));
    // These sizes are markers that no real 32 x 32 image here would have, so a frame whose size
    // was recomputed stands out.
    r.BytesInRes = 1000 + i;
  }
  doc.LoadImageIntoCanvas(2);
  // Two steps are pushed so that the single step found afterwards proves the history was
  // restarted. That remaining step is the starting state, which is why CanUndo is false.
  doc.PushUndo();
  doc.PushUndo();
  ChangeColorDepth(doc, DepthCommand::Optimized256, {});
  for (int i = 0; i < 5; ++i) {
    const tMultiRec& r = *doc.Images.At(i);
    EXPECT_EQ(r.Colors, 256) << i;
    EXPECT_GT(r.Palette.count, 0) << i;
    // Only the current frame's stored size is recomputed.
    EXPECT_EQ(r.BytesInRes, i == 2 ? 2216 : 1000 + i) << i;
  }
  EXPECT_TRUE(doc.Canvas.EqualsBitmap(&doc.Images.At(2)->Image));
  EXPECT_EQ(doc.DepthIndex, 2);
  EXPECT_EQ(doc.Undo.UndoSteps(2), 1);
  EXPECT_FALSE(doc.CanUndo());
  // The document palette holds the current frame's entries.
  EXPECT_EQ(doc.DocPalette, doc.Images.At(2)->Palette);
}

// While an animation is built frame by frame, each reduction takes the frame just added and
// leaves the ones before it as they are, whatever the command.
TEST_F(ColorDepthTest, AnAnimationBeingBuiltReducesOnlyItsCurrentFrame) {
  for (DepthCommand command :
       {DepthCommand::TwoColors, DepthCommand::Windows16, DepthCommand::Optimized16, DepthCommand::Optimized256}) {
    SCOPED_TRACE(DepthCommandItem(command));
    Document doc;
    doc.DocKind = dkAnimation;
    for (int i = 0; i < 3; ++i) {
      tMultiRec& r = doc.AddImage(32, 32, kColors32Bit);
      Gradient(r.Image);
      r.Image.SetPixel(0, 0, Color32Of(uint8_t(i * 50), 9, 9, 255));
    }
    std::vector<TBitmap32> before(3);
    for (int i = 0; i < 3; ++i) before[size_t(i)].Assign(doc.Images.At(i)->Image);
    // The middle frame is made current so that there is an untouched neighbour on each side.
    // Without the flag set next, the command would reduce all frames, as in the test above.
    doc.LoadImageIntoCanvas(1);
    doc.ReducesCurrentFrameOnly = true;
    ChangeColorDepth(doc, command, {});
    for (int i : {0, 2}) {
      EXPECT_TRUE(doc.Images.At(i)->Image.EqualsBitmap(&before[size_t(i)])) << i;
      EXPECT_EQ(doc.Images.At(i)->Colors, kColors32Bit) << i;
    }
    EXPECT_FALSE(doc.Images.At(1)->Image.EqualsBitmap(&before[1]));
    // Clear pixels take the paper colour at 2 colours: only the shown ones count.
    std::set<TColor32> shown;
    const TBitmap32& reduced = doc.Images.At(1)->Image;
    for (int64_t k = 0, n = int64_t(reduced.Width()) * reduced.Height(); k < n; ++k)
      if (AlphaOf(reduced.Bits()[k]) != 0) shown.insert(reduced.Bits()[k] & 0x00FFFFFFu);
    EXPECT_LE(shown.size(), size_t(doc.Images.At(1)->Colors));
    EXPECT_TRUE(doc.Canvas.EqualsBitmap(&doc.Images.At(1)->Image));
  }
}

TEST_F(ColorDepthTest, RelabellingChangesNoPixelNorPalette) {
  Document doc;
  MakeIcon(doc, 32, 32, 256);
  ChangeColorDepth(doc, DepthCommand::Optimized256, {});
  const TBitmap32 before(doc.Canvas);
  const LogPalette palette = doc.Current()->Palette;
  // Only the label and the size derived from it change. The 256-colour palette stays with the
  // record even though 24-bit images do not need one.
  ChangeColorDepth(doc, DepthCommand::TrueColor24, {});
  EXPECT_TRUE(doc.Canvas.EqualsBitmap(&before));
  EXPECT_EQ(doc.Current()->Palette, palette);
  EXPECT_EQ(doc.Current()->Colors, 257);
  EXPECT_EQ(doc.Current()->BytesInRes, 3240);
  EXPECT_EQ(doc.DepthIndex, 3);
}

TEST_F(ColorDepthTest, WindowsMapAfter256PutsTheStandardColoursFirst) {
  Document doc;
  MakeIcon(doc, 32, 32);
  DepthResult r = ChangeColorDepth(doc, DepthCommand::Optimized256, {});
  // Copied by value, because the mapping below changes the canvas but must leave the record alone.
  // The two may therefore differ afterwards.
  const tMultiRec record = *doc.Current();
  r = MapOntoWindowsPalette(doc, false, r.AppPalette, DitherMethod::None);
  ASSERT_TRUE(r.Changed);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.AppPalette.entries[size_t(i)], Windows16Colors()[size_t(i)]) << i;
  EXPECT_EQ(r.AppPalette.Color32(7) & 0xFFFFFFu, 0xC0C0C0u);  // silver before gray
  EXPECT_EQ(r.AppPalette.Color32(8) & 0xFFFFFFu, 0x808080u);
  // Every pixel is now an entry of that palette; the record stays as the 256 step left it.
  for (int64_t i = 0; i < 32 * 32; ++i) {
    const TColor32 p = doc.Canvas.Bits()[i];
    EXPECT_EQ(r.AppPalette.Color32(r.AppPalette.NearestIndex(p)) & 0xFFFFFFu, p & 0xFFFFFFu);
  }
  EXPECT_EQ(doc.Current()->Palette, record.Palette);
  EXPECT_TRUE(doc.Current()->Image.EqualsBitmap(&record.Image));
}

TEST_F(ColorDepthTest, SetPaletteOnSixteenColoursUsesTheFirstSixteenEntries) {
  Document doc;
  MakeIcon(doc, 32, 32, 16);
  ChangeColorDepth(doc, DepthCommand::Optimized16, {});
  const int32_t bytes = doc.Current()->BytesInRes;
  LogPalette edited;
  edited.count = 256;
  // The first sixteen entries have reds 0, 16 and so on up to 240. Red wraps to 0 at entry 16, but
  // green goes on counting, so later entries are still different colours and using one would be
  // noticed.
  for (int i = 0; i < 256; ++i) edited.entries[size_t(i)] = {uint8_t(i * 16), uint8_t(i), uint8_t(255 - i), 0};
  const std::vector<uint8_t> alpha = Alphas(doc.Canvas);
  DepthResult r = SetPaletteOnto(doc, edited, DitherMethod::None);
  std::set<TColor32> allowed;
  for (int i = 0; i < 16; ++i) allowed.insert(edited.Color32(i) & 0xFFFFFFu);
  for (TColor32 c : Colours(doc.Canvas)) EXPECT_TRUE(allowed.count(c)) << std::hex << c;
  EXPECT_EQ(Alphas(doc.Canvas), alpha);
  // The full 256-entry palette is kept in all three places, although the pixels of a 16-colour
  // image may use only its first sixteen entries.
  EXPECT_EQ(r.AppPalette, edited);
  EXPECT_EQ(doc.DocPalette, edited);
  EXPECT_EQ(doc.Current()->Palette, edited);
  EXPECT_EQ(doc.DepthIndex, 1);
  EXPECT_EQ(doc.Current()->Colors, 16);
  EXPECT_EQ(doc.Current()->BytesInRes, bytes);
  EXPECT_TRUE(doc.Current()->Image.EqualsBitmap(&doc.Canvas));
}

TEST_F(ColorDepthTest, MenuItemsAndDitherSettingsRoundTrip) {
  for (DepthCommand c :
       {DepthCommand::TwoColors, DepthCommand::Windows16, DepthCommand::Optimized16, DepthCommand::Optimized256,
        DepthCommand::UserDefined256, DepthCommand::TrueColor24, DepthCommand::TrueColor32}) {
    DepthCommand back;
    ASSERT_TRUE(DepthCommandOfItem(DepthCommandItem(c), back));
    EXPECT_EQ(back, c);
  }
  // SetPalette1 is a palette command but not a depth command, so the lookup must refuse it.
  // Further down, a dither setting outside the known range, such as 99, falls back to no
  // dithering.
  DepthCommand unused;
  EXPECT_FALSE(DepthCommandOfItem("SetPalette1", unused));
  EXPECT_EQ(DitherOfSetting(0), DitherMethod::None);
  EXPECT_EQ(DitherOfSetting(3), DitherMethod::FloydSteinberg);
  EXPECT_EQ(DitherOfSetting(4), DitherMethod::MedianCut);
  EXPECT_EQ(DitherOfSetting(99), DitherMethod::None);
}

}  // namespace
