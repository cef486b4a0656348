// The document window's small dialogs: what they offer, what OK and Cancel keep.

#include <gtest/gtest.h>

#include "editor/author_form.h"
#include "editor/hot_spot_form.h"
#include "editor/image_list_commands.h"
#include "editor/set_grid_form.h"
#include "platform/messages.h"

namespace {

// Leaves image 0 loaded on the canvas, so a test that wants another current frame has to select it
// afterwards.
void Frames(Document& doc, int count, int side, TDocKind kind) {
  doc.DocKind = kind;
  for (int i = 0; i < count; ++i) doc.AddImage(side, side, 16);
  doc.LoadImageIntoCanvas(0);
}

}  // namespace

TEST(HotSpotForm, BothCallersOfferTheImagesSizeAndStoreTheValues) {
  for (HotSpotCaller caller : {HotSpotCaller::StripButton, HotSpotCaller::ImageMenu}) {
    Document doc;
    // A 24-pixel side allows hot spots 0 to 23, which is why 23 is the expected maximum and the
    // value that 99 is held to.
    doc.AddImage(24, 24, 2);
    doc.LoadImageIntoCanvas(0);
    doc.Images.At(0)->HotSpotX = 3;
    // The starting values differ from the expected ones, so the checks fail if the callback is
    // never run.
    int maxX = 0, maxY = 0, presetX = -1;
    bool allFramesShown = true;
    // The callback takes the place of the modal loop: it sees the filled form, plays the user and
    // returns the button. What it finds is copied out and checked after the form has closed.
    const bool ok = EditHotSpot(doc, caller, nullptr, [&](THotSpotForm& f) {
      maxX = f.SpinEdit1->maximum();
      maxY = f.SpinEdit2->maximum();
      presetX = f.SpinEdit1->value();
      allFramesShown = !f.CheckBox1->isHidden();
      f.SpinEdit1->setValue(99);  // beyond the image: held at its edge
      f.SpinEdit2->setValue(7);
      return int(mrOk);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(maxX, 23);
    EXPECT_EQ(maxY, 23);
    EXPECT_EQ(presetX, 3);
    // The document was not made an animation, so the choice for all frames is not offered.
    EXPECT_FALSE(allFramesShown);
    EXPECT_EQ(doc.Images.At(0)->HotSpotX, 23);
    EXPECT_EQ(doc.Images.At(0)->HotSpotY, 7);
    // The value is stored twice, in the image's record and in the document's own field for the
    // current image, and the two must agree.
    EXPECT_EQ(doc.HotSpotX, 23);
    EXPECT_TRUE(doc.Modified);
  }
}

TEST(HotSpotForm, SetAllFramesGivesEveryFrameTheHotSpot) {
  for (bool all : {true, false}) {
    Document doc;
    Frames(doc, 5, 32, dkAnimation);
    doc.SelectImage(2);
    EditHotSpot(doc, HotSpotCaller::ImageMenu, nullptr, [&](THotSpotForm& f) {
      EXPECT_FALSE(f.CheckBox1->isHidden());
      EXPECT_TRUE(f.CheckBox1->isChecked());
      // The box starts checked, so the first round keeps the default and the second turns it off.
      f.CheckBox1->setChecked(all);
      f.SpinEdit1->setValue(4);
      f.SpinEdit2->setValue(5);
      return int(mrOk);
    });
    for (int i = 0; i < 5; ++i) {
      // Unchecked, only the selected frame 2 gets 4 and 5, and the others keep 0.
      const bool set = all || i == 2;
      EXPECT_EQ(doc.Images.At(i)->HotSpotX, set ? 4 : 0) << i;
      EXPECT_EQ(doc.Images.At(i)->HotSpotY, set ? 5 : 0) << i;
    }
  }
  // Cancel changes nothing.
  Document doc;
  Frames(doc, 2, 32, dkAnimation);
  // The value is changed before Cancel, so the check shows that edits stay in the form until OK.
  EXPECT_FALSE(EditHotSpot(doc, HotSpotCaller::ImageMenu, nullptr, [](THotSpotForm& f) {
    f.SpinEdit1->setValue(9);
    return int(mrCancel);
  }));
  EXPECT_EQ(doc.Images.At(0)->HotSpotX, 0);
  EXPECT_FALSE(doc.Modified);
}

TEST(AuthorForm, OkTakesTheTextsAndCancelLeavesThem) {
  Document doc;
  Frames(doc, 1, 32, dkAnimation);
  doc.AnimTitle = "Title";
  doc.AnimAuthor = "Me";
  // Cleared after the setup, so that the later checks speak only of what the dialog did.
  doc.Modified = false;
  EXPECT_FALSE(EditTitleAndAuthor(doc, nullptr, [](TAuthorform& f) {
    EXPECT_EQ(f.windowTitle(), "Set Icon Author...");
    EXPECT_EQ(f.Edit1->text(), "Title");
    EXPECT_EQ(f.Edit2->text(), "Me");
    f.Edit1->setText("Other");
    return int(mrCancel);
  }));
  EXPECT_EQ(doc.AnimTitle, "Title");
  EXPECT_FALSE(doc.Modified);
  EXPECT_TRUE(EditTitleAndAuthor(doc, nullptr, [](TAuthorform& f) {
    f.Edit1->setText("Spinner");
    f.Edit2->setText("Someone");
    return int(mrOk);
  }));
  EXPECT_EQ(doc.AnimTitle, "Spinner");
  EXPECT_EQ(doc.AnimAuthor, "Someone");
  EXPECT_TRUE(doc.Modified);
}

TEST(SetGridForm, OpensWithTheGridAndStoresTheLimits) {
  // The start values differ from each other and from both limits, so swapped fields or a missing
  // preset would show.
  DrawingGrid grid{12, 20, false};
  ASSERT_TRUE(EditDrawingGrid(grid, nullptr, [](TSetGridForm& f) {
    EXPECT_EQ(f.SpinEdit1->value(), 12);
    EXPECT_EQ(f.SpinEdit2->value(), 20);
    EXPECT_FALSE(f.snapgrid->isChecked());
    // 4 and 100 are the two ends of the range and have to be accepted unchanged.
    f.SpinEdit1->setValue(4);
    f.SpinEdit2->setValue(100);
    f.snapgrid->setChecked(true);
    return int(mrOk);
  }));
  EXPECT_EQ(grid.X, 4);
  EXPECT_EQ(grid.Y, 100);
  EXPECT_TRUE(grid.Snap);
  // Out-of-range values are held to 4..100; Cancel keeps the grid.
  EXPECT_FALSE(EditDrawingGrid(grid, nullptr, [](TSetGridForm& f) {
    f.SpinEdit1->setValue(1);
    f.SpinEdit2->setValue(500);
    EXPECT_EQ(f.SpinEdit1->value(), 4);
    EXPECT_EQ(f.SpinEdit2->value(), 100);
    return int(mrCancel);
  }));
  EXPECT_EQ(grid.Y, 100);

  TSetGridForm custom;
  // Read before the call, because UseAsCustomSize hides BitBtn2 and moves BitBtn1 into its place.
  const QPoint cancelPlace = custom.BitBtn2->pos();
  custom.UseAsCustomSize();
  EXPECT_EQ(custom.windowTitle(), "Custom Size of...");
  EXPECT_TRUE(custom.snapgrid->isHidden());
  EXPECT_TRUE(custom.BitBtn2->isHidden());
  EXPECT_TRUE(custom.BitBtn3->isHidden());
  EXPECT_EQ(custom.BitBtn1->pos(), cancelPlace);
}
