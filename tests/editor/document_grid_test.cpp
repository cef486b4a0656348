/*
 * Checks the library grid's layout, selection, moving, renaming and dropping as free functions on
 * a Document, with no window. Library fills a document and DocumentGridLayout turns it into cell
 * positions, which the band and spinner functions need to find icons. Selecting sets marks on the
 * image records, and moving or dropping reads those marks, so a selection has to come first.
 * Results are compared as strings of icon names in their current order.
 */
#include "editor/document_grid.h"

#include <gtest/gtest.h>

namespace {

// A library of `count` 32 x 32 icons named "0", "1", ...; `groups` gives each icon's
// UniqueId (missing entries: no group).
void Library(Document& doc, int count, std::vector<int> groups = {}) {
  doc.DocKind = dkLibrary;
  for (int i = 0; i < count; ++i) {
    tMultiRec& r = doc.AddImage(32, 32, 16);
    r.Name = std::to_string(i);
    r.UniqueId = i < int(groups.size()) ? groups[size_t(i)] : 0;
  }
  // Called once all the icons are in and before any layout is asked for, since the cells are sized
  // for the images present.
  UpdateCellSize(doc);
  doc.LoadImageIntoCanvas(0);
}

// The names are the original indexes, so the result reads as the new order: "0231" means that icon
// 1 went to the end.
std::string Order(const Document& doc) {
  std::string s;
  for (const auto& r : doc.Images) s += r->Name;
  return s;
}

}  // namespace

TEST(DocumentGrid, CellsOfThirtyTwoPixelsInAGridOfTwoHundred) {
  Document doc;
  Library(doc, 9);
  // A cell takes 42 pixels, 32 for the icon and 10 for the gap. The fourth icon ends at 136 + 32 =
  // 168, and a fifth would end at 210, beyond the width of 200.
  const LibraryGrid grid = DocumentGridLayout(doc, 200, 0);
  EXPECT_EQ(grid.Columns(), 4);
  const int xs[] = {10, 52, 94, 136};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.IconOrigin(i), QPoint(xs[i], 10));
  EXPECT_EQ(grid.IconOrigin(5), QPoint(52, 52));
  // The icon itself starts at y 52, but 50 already hits it: the cell reaches a little beyond its
  // icon.
  EXPECT_EQ(grid.HitIndex(60, 50), 5);
  // Scrolled by one row, the second row stands where the first was, so y 10 now finds icon 5.
  EXPECT_EQ(DocumentGridLayout(doc, 200, 1).HitIndex(60, 10), 5);
  tMultiRec r;
  r.Width = r.Height = 48;
  // A Colors value of 32 gets the long text and 257 the bare M, while 16 is written out as a
  // number.
  for (auto [colors, text] : {std::pair{32, "48x48x16M (32 bit XP)"}, {257, "48x48x16M"}, {16, "48x48x16"}}) {
    r.Colors = colors;
    EXPECT_EQ(GridResolutionText(r), text);
  }
}

TEST(DocumentGrid, BandsSelectAndShiftAdds) {
  Document doc;
  Library(doc, 9);
  const LibraryGrid grid = DocumentGridLayout(doc, 200, 0);
  // A click is a band of one point.
  EXPECT_EQ(SelectBand(doc, grid, QRect(QPoint(55, 15), QPoint(55, 15)), false), 1);
  EXPECT_TRUE(doc.Images.At(1)->Selected);
  // Shift keeps what was selected; a band over two rows and two columns.
  EXPECT_EQ(SelectBand(doc, grid, QRect(QPoint(100, 60), QPoint(140, 50)), true), 7);
  std::string selected;
  for (const auto& r : doc.Images) selected += r->Selected ? '1' : '0';
  EXPECT_EQ(selected, "010000110");
  SelectBand(doc, grid, QRect(QPoint(5, 5), QPoint(5, 5)), false);
  EXPECT_FALSE(doc.Images.At(1)->Selected);
  // An icon without a group is still marked GroupSelected, as a group of one.
  EXPECT_TRUE(doc.Images.At(0)->GroupSelected);
}

TEST(DocumentGrid, GroupsMoveWholeAndAreNeverSplit) {
  struct Case {
    std::vector<int> groups;
    // All three are indexes before the move: the icon to mark, the one picked up and the one
    // dropped on.
    int select, dragged, target;
    const char* order;
  } cases[] = {
      // One member of the group 1..3 selected: the whole group moves after icon 5.
      {{0, 7, 7, 7, 0, 0, 0}, 2, 2, 5, "0451236"},
      // Dragged forward onto a member of another group: after that group's last member.
      {{0, 0, 9, 9, 9, 0}, 0, 0, 3, "123405"},
      // Backward onto a group member: before its first member.
      {{0, 9, 9, 0, 0, 0}, 5, 5, 2, "051234"},
      // A target inside the moving set steps on to the next icon.
      {{0, 0, 4, 4, 0, 0}, 2, 2, 3, "014235"},
      // Dropped where it was picked up.
      {{}, 2, 2, 2, "012345"},
  };
  for (const Case& c : cases) {
    Document doc;
    // At least six icons, so that the case without groups also has something to order. Icons past
    // the end of the list get no group.
    Library(doc, int(std::max<size_t>(6, c.groups.size())), c.groups);
    SelectGridIcon(doc, c.select);
    MoveGridSelection(doc, c.dragged, c.target);
    EXPECT_EQ(Order(doc), c.order) << c.select << "->" << c.target;
  }
  // Nothing left to step to: nothing moves.
  Document doc;
  Library(doc, 3);
  SelectGridIcon(doc, 1);
  SelectGridIcon(doc, 2);
  // Icon 2 is both the target and part of the moving set, and no icon comes after it.
  EXPECT_FALSE(MoveGridSelection(doc, 0, 2));
  EXPECT_EQ(Order(doc), "012");
}

TEST(DocumentGrid, MovesCarryUndoAndTheCurrentImage) {
  Document doc;
  Library(doc, 4);
  doc.SelectImage(1);
  doc.Canvas.SetPixel(0, 0, 0xFF010203u);
  doc.PushUndo();
  SelectGridIcon(doc, 1);
  // The move takes the current image from index 1 to 3. CurrentIndex has to follow it, and its
  // undo step has to stay with the image and not with the old index.
  ASSERT_TRUE(MoveGridSelection(doc, 1, 3));
  EXPECT_EQ(Order(doc), "0231");
  EXPECT_EQ(doc.CurrentIndex(), 3);
  EXPECT_TRUE(doc.CanUndo());
  ASSERT_TRUE(doc.UndoStep());
  EXPECT_EQ(doc.Images.At(3)->Name, "1");
}

TEST(DocumentGrid, SpinnerStaysInsideAndEmptyLibrariesDoNothing) {
  Document doc;
  Library(doc, 6);
  const LibraryGrid grid = DocumentGridLayout(doc, 200, 0);
  struct Case {
    // With four columns a step down adds 4, and the result is held to 0..5. From 3 down gives 7 ->
    // 5, from 2 by (1, 1) also 7 -> 5, and from 2 by (-1, -1) gives -3 -> 0.
    int focus, x, y, expect;
  } cases[] = {{5, 1, 0, 5}, {0, -1, 0, 0}, {1, 0, -1, 0}, {3, 0, 1, 5}, {1, 0, 1, 5}, {2, 1, 1, 5}, {2, -1, -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SpinGridFocus(doc, grid, c.focus, c.x, c.y), c.expect) << c.focus << " " << c.x << "," << c.y;
    int selected = 0;
    for (const auto& r : doc.Images) selected += r->Selected;
    // The selection moves along with the focus, so the previous icon must have lost its mark.
    EXPECT_EQ(selected, 1);
  }
  Document empty;
  empty.DocKind = dkLibrary;
  EXPECT_EQ(SpinGridFocus(empty, grid, 0, 1, 0), -1);
  EXPECT_EQ(SelectBand(empty, grid, QRect(0, 0, 50, 50), false), -1);
  EXPECT_FALSE(MoveGridSelection(empty, 0, 0));
}

TEST(DocumentGrid, RenameReachesTheGroupAndDropsCopyWithoutGroups) {
  Document doc;
  Library(doc, 4, {0, 5, 5, 0});
  RenameGridGroup(doc, 2, "arrow");
  EXPECT_EQ(Order(doc), "0arrowarrow3");
  // Icon 3 has id 0, and so has icon 0. Zero does not tie icons together, so only icon 3 is
  // renamed.
  RenameGridGroup(doc, 3, "last");
  EXPECT_EQ(doc.Images.At(0)->Name, "0");

  Document target;
  Library(target, 1);
  // Marked in the order 2, 0, yet the copies arrive in the source's order, with "0" before
  // "arrow". Icon 1 shares a group with icon 2 but is not marked, so it is not copied.
  doc.Images.At(2)->Selected = 1;
  doc.Images.At(0)->Selected = 1;
  doc.Images.At(2)->HotSpotX = 7;
  doc.Images.At(2)->Delay = 42;
  doc.Images.At(2)->Palette.entries[9].red = 99;
  doc.AddImage(64, 64, 32).Selected = 1;
  EXPECT_EQ(AppendDroppedIcons(target, doc), 3);
  ASSERT_EQ(target.ImageCount(), 4);
  EXPECT_EQ(target.Images.At(1)->Name, "0");
  EXPECT_EQ(target.Images.At(2)->Name, "arrow");
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(target.Images.At(i)->UniqueId, -1);
    EXPECT_FALSE(target.Images.At(i)->Selected);
    // Position counts from 1, so it is one more than the index, carrying on after the icon already
    // there.
    EXPECT_EQ(target.Images.At(i)->Position, i + 1);
  }
  EXPECT_EQ(target.Images.At(2)->HotSpotX, 7);
  EXPECT_EQ(target.Images.At(2)->Delay, 42);
  EXPECT_EQ(target.Images.At(2)->Palette.entries[9].red, 99);
  EXPECT_EQ(target.LargestWidth, 64);
  EXPECT_TRUE(target.Modified);
}
