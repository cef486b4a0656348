#include <gtest/gtest.h>

#include "editor/document.h"

namespace {

// A document with a 16 x 16 and a 32 x 32 image whose canvas shows image `current`.
struct TwoImages {
  Document doc;
  explicit TwoImages(int current = 1) {
    doc.AddImage(16, 16, 16);
    doc.AddImage(32, 32, 32);
    doc.LoadImageIntoCanvas(current);
  }
  // One "stroke": paint pixel (0, 0) with a value and record it.
  void Draw(TColor32 value) {
    doc.Canvas.SetPixel(0, 0, value);
    doc.PushUndo();
  }
  TColor32 Pixel() const { return doc.Canvas.Pixel(0, 0); }
};

}  // namespace

TEST(UndoChain, LevelsBoundTheStepsOfAnImage) {
  TwoImages t;
  // The base state plus nine strokes: ten pushes, at most UndoLevels + 1 = 9 kept.
  for (TColor32 v = 1; v <= 9; ++v) t.Draw(v);
  EXPECT_EQ(t.doc.Undo.UndoSteps(1), 9);
  int undos = 0;
  while (t.doc.UndoStep()) ++undos;
  EXPECT_EQ(undos, 8);
  EXPECT_EQ(t.Pixel(), 1u);  // the base state (0) was dropped by the tenth push
  EXPECT_FALSE(t.doc.CanUndo());
  EXPECT_TRUE(t.doc.CanRedo());
}

TEST(UndoChain, LoweringTheLevelsDropsOneOldStepPerPush) {
  TwoImages t;
  for (TColor32 v = 1; v <= 5; ++v) t.Draw(v);
  ASSERT_EQ(t.doc.Undo.UndoSteps(1), 6);
  t.doc.UndoLevels = 2;
  t.Draw(6);
  EXPECT_EQ(t.doc.Undo.UndoSteps(1), 6);  // seven steps, one dropped
  t.Draw(7);
  EXPECT_EQ(t.doc.Undo.UndoSteps(1), 6);
}

TEST(UndoChain, UndoRedoRestoreStatesInOrder) {
  TwoImages t;
  t.Draw(1);
  t.Draw(2);
  t.Draw(3);
  ASSERT_TRUE(t.doc.UndoStep());
  EXPECT_EQ(t.Pixel(), 2u);
  ASSERT_TRUE(t.doc.UndoStep());
  EXPECT_EQ(t.Pixel(), 1u);
  EXPECT_TRUE(t.doc.Modified);
  ASSERT_TRUE(t.doc.RedoStep());
  EXPECT_EQ(t.Pixel(), 2u);  // the older undone state comes back first
  ASSERT_TRUE(t.doc.RedoStep());
  EXPECT_EQ(t.Pixel(), 3u);
  EXPECT_FALSE(t.doc.RedoStep());
  EXPECT_FALSE(t.doc.CanRedo());
  // The restored canvas went back into the image record.
  EXPECT_EQ(t.doc.Images[1]->Image.Pixel(0, 0), 3u);
}

TEST(UndoChain, PushAfterUndoReusesTheFirstRedoStepAndDropsTheRest) {
  TwoImages t;
  t.Draw(1);
  t.Draw(2);
  t.Draw(3);
  t.doc.UndoStep();
  t.doc.UndoStep();
  size_t before = t.doc.Undo.Size();
  t.Draw(9);
  EXPECT_EQ(t.doc.Undo.Size(), before - 1);
  EXPECT_FALSE(t.doc.CanRedo());
  EXPECT_EQ(t.doc.Undo.UndoSteps(1), 3);  // base, 1, 9
  t.doc.UndoStep();
  EXPECT_EQ(t.Pixel(), 1u);
}

TEST(UndoChain, ImagesKeepTheirOwnStepsInTheOneChain) {
  TwoImages t;
  t.Draw(5);
  t.doc.SelectImage(0);  // records the 16 x 16 image's base state
  EXPECT_FALSE(t.doc.CanUndo());
  t.Draw(7);
  t.Draw(8);
  t.doc.UndoStep();
  EXPECT_EQ(t.Pixel(), 7u);
  t.doc.SelectImage(1);
  EXPECT_EQ(t.doc.Canvas.Width(), 32);
  EXPECT_EQ(t.Pixel(), 5u);
  EXPECT_TRUE(t.doc.CanUndo());
  EXPECT_FALSE(t.doc.CanRedo());
  t.doc.UndoStep();
  EXPECT_EQ(t.Pixel(), 0x00FFFFFFu);
  t.doc.SelectImage(0);
  EXPECT_TRUE(t.doc.CanRedo());  // image 0's redo step is untouched
}

TEST(UndoChain, RecordingOffMarksModifiedAndRecordsNothing) {
  TwoImages t;
  t.doc.Images[1]->Modified = false;
  t.doc.UndoOn = false;
  size_t before = t.doc.Undo.Size();
  t.Draw(4);
  EXPECT_EQ(t.doc.Undo.Size(), before);
  EXPECT_TRUE(t.doc.Images[1]->Modified);
}

TEST(UndoChain, UndoBringsBackSizeDepthAndPalette) {
  TwoImages t;
  // A command that resizes and reduces the image, then records.
  t.doc.Canvas.SetSize(8, 8);
  t.doc.DepthIndex = 2;
  t.doc.DocPalette.entries[5] = {1, 2, 3, 0};
  t.doc.PushUndo();
  t.doc.StoreCurrentImage();
  ASSERT_TRUE(t.doc.UndoStep());
  EXPECT_EQ(t.doc.Canvas.Width(), 32);
  EXPECT_EQ(t.doc.DepthIndex, 4);
  EXPECT_EQ(t.doc.Images[1]->Colors, 32);
  EXPECT_EQ(t.doc.Images[1]->Width, 32);
  EXPECT_EQ(t.doc.DocPalette.entries[5], PaletteEntry{});
  ASSERT_TRUE(t.doc.RedoStep());
  EXPECT_EQ(t.doc.Canvas.Width(), 8);
  EXPECT_EQ(t.doc.Images[1]->Colors, 256);
  EXPECT_EQ(t.doc.DocPalette.entries[5], (PaletteEntry{1, 2, 3, 0}));
}

TEST(UndoChain, SnapshotsFollowTheirImagesWhenImagesMove) {
  Document doc;
  doc.AddImage(16, 16, 16);
  doc.AddImage(24, 24, 16);
  doc.AddImage(32, 32, 16);
  doc.LoadImageIntoCanvas(0);
  doc.Canvas.SetPixel(0, 0, 11);
  doc.PushUndo();
  // Drag the first image below the third.
  ASSERT_TRUE(doc.MoveImage(0, 2));
  EXPECT_EQ(doc.Images[0]->Width, 24);
  EXPECT_EQ(doc.Images[2]->Width, 16);
  EXPECT_EQ(doc.Images[2]->Position, 3);
  EXPECT_EQ(doc.CurrentIndex(), 2);
  EXPECT_TRUE(doc.CanUndo());
  doc.UndoStep();
  EXPECT_EQ(doc.Canvas.Width(), 16);
  EXPECT_EQ(doc.Canvas.Pixel(0, 0), 0x00FFFFFFu);
  EXPECT_FALSE(doc.MoveImage(1, 1));  // onto itself: nothing
}

TEST(UndoChain, InsertingAnImageShiftsTheSnapshotsOfLaterImages) {
  TwoImages t;
  t.Draw(3);
  t.doc.AddImage(48, 48, 32, 0);
  EXPECT_EQ(t.doc.CurrentIndex(), 2);
  EXPECT_EQ(t.doc.Undo.UndoSteps(2), 2);
  EXPECT_EQ(t.doc.Undo.UndoSteps(1), 0);
}

TEST(UndoChain, DroppedImagesTakeTheirSnapshotsAlong) {
  UndoChain chain;
  TBitmap32 canvas(2, 2);
  LogPalette pal;
  for (int index : {0, 1, 0, 1}) chain.Push({&canvas, index, 4, &pal}, 8);
  chain.RemapImageIndices({-1, 0});
  EXPECT_EQ(chain.Size(), 2u);
  EXPECT_EQ(chain.UndoSteps(0), 2);
  EXPECT_EQ(chain.Positions(0, false), (std::vector<int>{0, 1}));
}

// An image the user added in one step goes again with one Undo; the image current before comes
// back with its own history, wherever later moves of the list put both.
TEST(UndoChain, UndoingAnAddedImageTakesItAwayAndReturnsToTheImageBefore) {
  struct Case {
    const char* what;
    int addAt;             // where the new image goes
    int currentThen;       // the image current before the add (index before the add)
    int moveFrom, moveTo;  // a move of the list after the add (-1: none)
  } cases[] = {
      {"added at the head", 0, 1, -1, -1},
      {"added at the end", 2, 0, -1, -1},
      {"added between, then moved to the end", 1, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoImages t(c.currentThen);
    t.Draw(0xFF000001u);
    t.Draw(0xFF000002u);
    const TBitmap32 before(t.doc.Canvas);
    t.doc.StoreCurrentImage();
    tMultiRec& added = t.doc.AddImage(16, 16, 32, c.addAt);
    added.Image.SetPixel(0, 0, 0xFF00FF00u);
    int index = t.doc.Images.IndexOf(&added);
    const int returnTo = c.currentThen >= c.addAt ? c.currentThen + 1 : c.currentThen;
    t.doc.StartAddedImageHistory(index, returnTo);
    EXPECT_EQ(t.doc.CurrentIndex(), index);
    EXPECT_EQ(t.Pixel(), 0xFF00FF00u);
    if (c.moveFrom >= 0) {
      ASSERT_TRUE(t.doc.MoveImage(c.moveFrom, c.moveTo));
      index = c.moveTo;
    }
    ASSERT_TRUE(t.doc.CanUndo());
    ASSERT_TRUE(t.doc.UndoStep());
    ASSERT_EQ(t.doc.ImageCount(), 2);
    // The added image is gone (its record freed): no image left holds its green pixel.
    for (int i = 0; i < t.doc.ImageCount(); ++i) EXPECT_NE(t.doc.Images.At(i)->Image.Pixel(0, 0), 0xFF00FF00u) << i;
    EXPECT_EQ(t.doc.CurrentIndex(), c.currentThen);
    EXPECT_TRUE(t.doc.Canvas.EqualsBitmap(&before));
    // The image's own history is its own again, not the added image's.
    ASSERT_TRUE(t.doc.UndoStep());
    EXPECT_EQ(t.Pixel(), 0xFF000001u);
    EXPECT_EQ(t.doc.Undo.UndoSteps(2), 0) << "no step is left for an image that is gone";
  }
}

// The only image left cannot be taken away: Undo gives it back the blank it was made as.
TEST(UndoChain, UndoingTheOnlyImageLeftBlanksIt) {
  Document doc;
  doc.AddImage(8, 8, 32);
  doc.Images.At(0)->Image.SetPixel(1, 1, 0xFF123456u);
  doc.StartAddedImageHistory(0, 0);
  ASSERT_TRUE(doc.UndoStep());
  EXPECT_EQ(doc.ImageCount(), 1);
  EXPECT_EQ(AlphaOf(doc.Canvas.Pixel(1, 1)), 0);
}
