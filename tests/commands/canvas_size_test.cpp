// The size commands on the document: an icon changes its current image with one undo step, an
// animation or library every image with the undo chain started again, and the records hold the
// new pictures and sizes at once.

#include "commands/canvas_size.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "formats/ico_format.h"

namespace {

// Every pixel different: colour from the place, alpha from the column.
TBitmap32 Marked(int w, int h, TColor32 seed = 0) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, (TColor32(x * 7 + 10) << 24) | (TColor32(x) << 16) | (TColor32(y) << 8) | (seed & 0xFF));
  return b;
}

void Icon(Document& doc, int w, int h, int colors = 32) {
  tMultiRec& r = doc.AddImage(w, h, colors);
  r.Image.Assign(Marked(w, h));
  doc.LoadImageIntoCanvas(0);
  doc.ClearUndo();
}

// Frames of their own sizes, each marked by its index in the blue channel.
void Frames(Document& doc, TDocKind kind, const std::vector<std::pair<int, int>>& sizes, int colors = 32) {
  doc.DocKind = kind;
  for (size_t i = 0; i < sizes.size(); ++i) {
    tMultiRec& r = doc.AddImage(sizes[i].first, sizes[i].second, colors);
    r.Image.Assign(Marked(sizes[i].first, sizes[i].second, TColor32(i)));
  }
  doc.LoadImageIntoCanvas(1);
  doc.ClearUndo();
}

int UndoSteps(Document& doc) {
  int n = 0;
  while (doc.UndoStep()) ++n;
  return n;
}

TEST(CanvasSize, EnlargePlacesThePictureUnscaledOnTransparentPaper) {
  const TBitmap32 src = Marked(32, 32);
  const TColor32 paper = 0xFF123456u;
  struct Case {
    int w, h;
    bool center;
    int dx, dy;  // where the source's (0, 0) lands
  };
  for (const Case& c : {Case{48, 48, true, 8, 8}, Case{48, 48, false, 0, 0}, Case{16, 16, true, -8, -8},
                        Case{16, 40, true, -8, 4}, Case{33, 33, true, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.center ? " centred" : ""));
    const TBitmap32 out = EnlargedPicture(src, c.w, c.h, c.center, paper);
    ASSERT_EQ(out.Width(), c.w);
    ASSERT_EQ(out.Height(), c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int sx = x - c.dx, sy = y - c.dy;
        const bool inside = sx >= 0 && sy >= 0 && sx < 32 && sy < 32;
        ASSERT_EQ(out.Pixel(x, y), inside ? src.Pixel(sx, sy) : 0x00123456u) << x << "," << y;
      }
  }
}

TEST(CanvasSize, ResampleMethodsAndTheHardMask) {
  // The dialog's list names the filters in an order of its own.
  const std::pair<const char*, float> expected[] = {{"B-Spline", 2.0f}, {"Hermite", 1.0f}, {"Box", 0.5f},
                                                    {"Triangle", 1.0f}, {"Bell", 1.5f},    {"Lanczos3", 3.0f},
                                                    {"Mitchell", 2.0f}};
  for (int i = 0; i < kResampleMethodCount; ++i) {
    EXPECT_STREQ(ResampleMethodFilter(i).name, expected[i].first) << kResampleMethodNames[i];
    EXPECT_EQ(ResampleMethodFilter(i).support, expected[i].second) << kResampleMethodNames[i];
  }
  EXPECT_STREQ(ResampleMethodFilter(99).name, "B-Spline");

  // At the same size the box filter keeps every level: 30 is the last transparent level of
  // the hard mask, 31 the first opaque one; with smooth alpha the levels stay. Alpha 1 marks a
  // pixel that inverts the screen, which stays one where Resize would put it.
  TBitmap32 src(6, 1);
  const uint8_t levels[] = {0, 1, 30, 31, 200, 255};
  for (int x = 0; x < 6; ++x) src.SetPixel(x, 0, (TColor32(levels[x]) << 24) | 0x00406080u);
  const TBitmap32 hard = ResampledPicture(src, 6, 1, 2, false);
  const TBitmap32 smooth = ResampledPicture(src, 6, 1, 2, true);
  const uint8_t hardLevels[] = {0, 1, 0, 255, 255, 255};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(AlphaOf(hard.Pixel(x, 0)), hardLevels[x]) << x;
    EXPECT_EQ(AlphaOf(smooth.Pixel(x, 0)), levels[x]) << x;
    EXPECT_EQ(hard.Pixel(x, 0) & 0x00FFFFFFu, 0x00406080u);
  }
}

uint64_t CanvasPixelHash(const TBitmap32& b) {
  uint64_t h = 1469598103934665603ull;
  for (int64_t i = 0, n = int64_t(b.Width()) * b.Height(); i < n; ++i)
    for (int k = 0; k < 4; ++k) h = (h ^ ((b.Bits()[i] >> (8 * k)) & 0xFF)) * 1099511628211ull;
  return h;
}

// Colours weighted by alpha leave opaque pictures as they were: these are the pixels Resample
// gave before it weighted anything (taken again, for the kernels other than the spline, when
// each pixel's weights were made to sum to one), with the hard mask and with smooth alpha.
TEST(CanvasSize, ResamplingAnOpaquePictureKeepsItsPixels) {
  TBitmap32 src(45, 33);
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < 45; ++x)
      src.SetPixel(x, y, MakeColor32(uint8_t(x * 29 + y * 3), uint8_t((x ^ y) * 19), uint8_t(y * 41 + x * x), 255));
  struct Case {
    int method, w, h;
    bool smooth;
    uint64_t hash;
  } cases[] = {{0, 16, 12, false, 3707085027339313004ull},
               {5, 16, 12, true, 16063965594268484690ull},
               {5, 70, 50, false, 4350215826070455783ull},
               {6, 20, 40, true, 5614545240697643092ull},
               {2, 16, 16, false, 6537087255013698879ull}};
  for (const Case& c : cases)
    EXPECT_EQ(CanvasPixelHash(ResampledPicture(src, c.w, c.h, c.method, c.smooth)), c.hash)
        << kResampleMethodNames[c.method] << " " << c.w << "x" << c.h << (c.smooth ? " smooth" : " hard");
}

TEST(CanvasSize, AnIconChangesItsCurrentImageAndItsRecordAtOnce) {
  struct Case {
    const char* name;
    std::function<void(Document&)> run;
    int w, h;
  };
  const Case cases[] = {
      {"enlarge",
       [](Document& d) {
         ChangeCanvasSize(d, CanvasSizeChange::Enlarge, {48, 48, true, 0});
       },
       48, 48},
      {"shrink",
       [](Document& d) {
         ChangeCanvasSize(d, CanvasSizeChange::Enlarge, {16, 16, true, 0});
       },
       16, 16},
      {"resize",
       [](Document& d) {
         ChangeCanvasSize(d, CanvasSizeChange::Resize, {64, 40, false, 0});
       },
       64, 40},
      {"resample",
       [](Document& d) {
         ChangeCanvasSize(d, CanvasSizeChange::Resample, {24, 24, false, 5});
       },
       24, 24},
      {"magnify", [](Document& d) { MagnifyDocument(d, 2, true, 0xFF0000FFu, 0xFFFFFFFFu); }, 65, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    Icon(doc, 32, 32, 16);
    doc.AddImage(16, 16, 256);               // another size of the same icon keeps its own
    doc.Canvas.SetPixel(3, 3, 0xFFABCDEFu);  // drawn, not yet stored
    doc.PushUndo();
    c.run(doc);
    ASSERT_EQ(doc.Canvas.Width(), c.w);
    ASSERT_EQ(doc.Canvas.Height(), c.h);
    EXPECT_TRUE(doc.Modified);
    // The record holds the new picture and size, so the strip and Save see them.
    const tMultiRec& r = *doc.Current();
    EXPECT_EQ(r.Width, c.w);
    EXPECT_EQ(r.Height, c.h);
    EXPECT_TRUE(r.Image.EqualsBitmap(&doc.Canvas));
    EXPECT_EQ(r.BytesInRes, ComputeBytesInRes(c.w, c.h, 16));
    EXPECT_EQ(doc.Images.At(1)->Width, 16);
    const std::vector<uint8_t> file = EncodeIconFile(doc);
    ASSERT_GT(file.size(), 22u);
    EXPECT_EQ(file[6], c.w);
    uint32_t stored = 0;
    std::memcpy(&stored, file.data() + 14, 4);
    // The drawn colour is not among the 16 of the table: the image goes out one depth up, its
    // directory entry giving the size at that depth.
    const int32_t written = ColorCountFromBitCount(file[12] | file[13] << 8);
    EXPECT_EQ(int64_t(stored), ComputeBytesInRes(c.w, c.h, written));
    // One undo step gives the old picture back, record included.
    ASSERT_TRUE(doc.UndoStep());
    EXPECT_EQ(doc.Canvas.Width(), 32);
    EXPECT_EQ(doc.Current()->Width, 32);
    EXPECT_EQ(doc.Canvas.Pixel(3, 3), 0xFFABCDEFu);
  }
}

TEST(CanvasSize, AnimationsAndLibrariesChangeEveryImageWithOneUndoStep) {
  struct Case {
    TDocKind kind;
    CanvasSizeChange change;
  };
  for (const Case& c : {Case{dkAnimation, CanvasSizeChange::Enlarge}, Case{dkAnimation, CanvasSizeChange::Resize},
                        Case{dkAnimation, CanvasSizeChange::Resample}, Case{dkLibrary, CanvasSizeChange::Enlarge},
                        Case{dkLibrary, CanvasSizeChange::Resample}}) {
    SCOPED_TRACE(int(c.kind) * 10 + int(c.change));
    Document doc;
    Frames(doc, c.kind, {{32, 32}, {20, 10}, {16, 16}});
    doc.Canvas.SetPixel(5, 5, 0xFF00FF00u);  // the current frame's unstored edit
    doc.PushUndo();
    doc.Canvas.SetPixel(6, 5, 0xFF00FF00u);
    const TBitmap32 current = doc.Canvas;
    ASSERT_TRUE(ChangeCanvasSize(doc, c.change, {40, 36, true, 5, 0xFFFFFFFFu}));
    for (int i = 0; i < 3; ++i) {
      const tMultiRec& r = *doc.Images.At(i);
      EXPECT_EQ(r.Image.Width(), 40);
      EXPECT_EQ(r.Height, 36);
      EXPECT_EQ(r.BytesInRes, ComputeBytesInRes(40, 36, 32));
    }
    // Enlarge centres each image by its own old size.
    if (c.change == CanvasSizeChange::Enlarge) {
      EXPECT_EQ(doc.Images.At(0)->Image.Pixel(4, 2), Marked(32, 32, 0).Pixel(0, 0));
      EXPECT_EQ(doc.Images.At(1)->Image.Pixel(10, 13), current.Pixel(0, 0));
      EXPECT_EQ(doc.Images.At(1)->Image.Pixel(16, 18), 0xFF00FF00u);
      EXPECT_EQ(doc.Images.At(2)->Image.Pixel(12, 10), Marked(16, 16, 2).Pixel(0, 0));
    }
    EXPECT_EQ(doc.CurrentIndex(), 1);
    EXPECT_TRUE(doc.Canvas.EqualsBitmap(&doc.Images.At(1)->Image));
    EXPECT_TRUE(doc.Modified);
    if (c.kind == dkLibrary) EXPECT_EQ(doc.LargestWidth, 40);
    // The chain starts again: nothing to undo.
    EXPECT_EQ(UndoSteps(doc), 0);
  }
}

TEST(CanvasSize, EachListImageKeepsItsOwnTransparencyRule) {
  Document doc;
  doc.DocKind = dkLibrary;
  for (int colors : {32, 16}) {
    tMultiRec& r = doc.AddImage(32, 32, colors);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) r.Image.SetPixel(x, y, (TColor32(x * 8) << 24) | 0x00336699u);
  }
  doc.LoadImageIntoCanvas(0);
  ChangeCanvasSize(doc, CanvasSizeChange::Resample, {20, 20, false, 5, 0xFFFFFFFFu});
  std::set<int> smooth, hard;
  for (int x = 0; x < 20; ++x) {
    smooth.insert(AlphaOf(doc.Images.At(0)->Image.Pixel(x, 10)));
    hard.insert(AlphaOf(doc.Images.At(1)->Image.Pixel(x, 10)));
  }
  EXPECT_GT(smooth.size(), 10u);
  EXPECT_EQ(hard, (std::set<int>{0, 255}));
}

TEST(CanvasSize, SizesOutsideTheCapsChangeNothing) {
  Document doc;
  Icon(doc, 32, 32);
  const TBitmap32 before = doc.Canvas;
  EXPECT_FALSE(ChangeCanvasSize(doc, CanvasSizeChange::Resize, {0, 32, false, 0}));
  EXPECT_THROW(ChangeCanvasSize(doc, CanvasSizeChange::Enlarge, {70000, 32, false, 0}), Exception);
  EXPECT_THROW(ChangeCanvasSize(doc, CanvasSizeChange::Resample, {60000, 60000, false, 0}), Exception);
  // The caps are checked before the 256 MiB picture would be allocated.
  EXPECT_TRUE(MagnifyFits(65, 1, 1000));         // 65001 x 1001
  EXPECT_FALSE(MagnifyFits(66, 1, 1000));        // a side of 66001
  EXPECT_TRUE(MagnifyFits(4000, 4000, 2));       // 8001 square, just below 256 MiB
  EXPECT_FALSE(MagnifyFits(4100, 4100, 2));      // 8201 square, above
  EXPECT_FALSE(MagnifyFits(1000, 1000, 65530));  // no overflow
  EXPECT_EQ(MagnifyDocument(doc, 4000, false, 0, 0), MagnifyOutcome::TooLarge);
  EXPECT_TRUE(doc.Canvas.EqualsBitmap(&before));
  EXPECT_FALSE(doc.Modified);
  EXPECT_EQ(UndoSteps(doc), 0);

  Document animation;
  Frames(animation, dkAnimation, {{8, 8}, {8, 8}});
  EXPECT_EQ(MagnifyDocument(animation, 2, false, 0, 0), MagnifyOutcome::NotAnIcon);
  EXPECT_EQ(animation.Canvas.Width(), 8);
}

TEST(CanvasSize, MagnifyDrawsCellsAndGridLines) {
  const TBitmap32 src = Marked(5, 3);
  const TColor32 grid = 0xFF0000FFu, paper = 0x00FFFFFFu;
  const TBitmap32 out = MagnifiedPicture(src, 4, true, grid, paper);
  ASSERT_EQ(out.Width(), 21);
  ASSERT_EQ(out.Height(), 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 21; ++x) {
      const TColor32 want = (x % 4 == 0 || y % 4 == 0) ? grid : src.Pixel(x / 4, y / 4);
      ASSERT_EQ(out.Pixel(x, y), want) << x << "," << y;
    }
  // Without the grid the picture covers the whole canvas; the paper under it is opaque.
  const TBitmap32 plain = MagnifiedPicture(src, 4, false, grid, paper);
  EXPECT_EQ(plain.Width(), 21);
  EXPECT_EQ(plain.Pixel(0, 0), src.Pixel(0, 0));
  EXPECT_EQ(plain.Pixel(20, 12), src.Pixel(4, 2));
}

}  // namespace
