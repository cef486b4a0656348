/*
 * Checks the colour codes with the depth index and byte size derived from them, the image list's
 * order and its Prev and Next links, and how a document places, renumbers and stores images. The
 * longer list tests apply each change both to the list and to a plain vector of the same pointers,
 * and ExpectMatches then compares the two. The list owns its records, so a pointer in the vector
 * is good only while the list, or the owner Remove returns, keeps the record alive. The document
 * tests share a fixture whose services supply the answers to questions and whose view records undo
 * calls.
 */
#include "formats/image_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/format_services.h"

namespace {

// Records what the document asks of its view. ForEachUndoIndex hands out references into
// undoIndices, so a renumbering rewrites the vector in place and the test reads the new values
// from it.
struct RecordingView : TDocumentView {
  std::vector<int32_t> undoIndices;
  int pushes = 0;
  void PushUndo() override { ++pushes; }
  void ForEachUndoIndex(const std::function<void(int32_t&)>& visit) override {
    for (int32_t& i : undoIndices) visit(i);
  }
};

TEST(ColorCodes, BitCountsDepthsCaptionsAndSizes) {
  // A code is a plain colour count at 2, 16 and 256, but 257 stands for true colour and 32 for
  // 32-bit images. Codes therefore do not rise with depth: 257 is depth 3 while 32 is depth 4. A
  // 16-bit image shares code and depth with a 24-bit one.
  struct Case {
    int bits;
    int32_t code;
    int depth;
    const char* caption;
  } cases[] = {{1, 2, 0, "2 Colors"},      {4, 16, 1, "16 Colors"},    {8, 256, 2, "256 Colors"},
               {24, 257, 3, "16M Colors"}, {16, 257, 3, "16M Colors"}, {32, 32, 4, "32 bit xp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(ColorCountFromBitCount(c.bits), c.code);
    EXPECT_EQ(DepthIndexOf(c.code), c.depth);
    EXPECT_EQ(ColorCaption(c.code), c.caption);
    if (c.bits != 16) {
      EXPECT_EQ(ColorCountOfDepthIndex(c.depth), c.code);
    }
  }
  // Codes between the five: up to 16 is depth 1, 17..32 depth 4, 33..256 depth 2.
  EXPECT_EQ(DepthIndexOf(8), 1);
  EXPECT_EQ(DepthIndexOf(20), 4);
  EXPECT_EQ(DepthIndexOf(100), 2);
  EXPECT_EQ(ColorCaption(100), "100 Colors");

  // The size is a 40-byte header, 4 bytes per table entry, the colour rows and the mask rows, both
  // padded to 4 bytes. For 32 x 32 in 16 colours: 40 + 64 + 32 * 16 + 32 * 4 = 744. True colour
  // and 32-bit images have no table. At 48 x 48 a mask row of 48 bits takes 8 bytes and not 6,
  // which gives 40 + 48 * 144 + 48 * 8 = 7336.
  EXPECT_EQ(ComputeBytesInRes(32, 32, 16), 744);
  EXPECT_EQ(ComputeBytesInRes(16, 16, 32), 1128);
  EXPECT_EQ(ComputeBytesInRes(16, 16, 257), 872);
  EXPECT_EQ(ComputeBytesInRes(32, 32, 2), 304);
  EXPECT_EQ(ComputeBytesInRes(48, 48, 257), 7336);
}

// Every colour code and depth index the program can meet, including the ones between and
// beyond the five real depths.
TEST(ColorCodes, DepthIndexTable) {
  // The pairs 16 and 17, 32 and 33, 256 and 257 sit on either side of a boundary, so a comparison
  // off by one shows here.
  const std::pair<int32_t, int> codes[] = {{2, 0},  {8, 1},   {16, 1},  {17, 4},   {32, 4},
                                           {33, 2}, {256, 2}, {257, 3}, {1000, 3}, {4, 1}};
  for (auto [code, depth] : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(DepthIndexOf(code), depth);
  }
  // An index outside 0 to 4, on either side, gives the 32-bit code.
  const std::pair<int, int32_t> depths[] = {{0, 2}, {1, 16}, {2, 256}, {3, 257}, {4, 32}, {5, 32}, {-1, 32}};
  for (auto [depth, code] : depths) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(ColorCountOfDepthIndex(depth), code);
  }
}

TEST(ImageList, LinksAndRemoval) {
  TImageList list;
  tMultiRec* a = list.Append(std::make_unique<tMultiRec>());
  tMultiRec* c = list.Append(std::make_unique<tMultiRec>());
  tMultiRec* b = list.InsertAfter(a, std::make_unique<tMultiRec>());
  // The order is now z, a, b, c, although the records were made as a, c, b, z.
  tMultiRec* z = list.InsertBefore(a, std::make_unique<tMultiRec>());
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Head(), z);
  EXPECT_EQ(list.Tail(), c);
  EXPECT_EQ(list.At(2), b);
  EXPECT_EQ(b->Prev, a);
  EXPECT_EQ(c->Prev, b);
  // The returned pointer keeps c alive, so the second Remove below is given a valid record that
  // merely has no place in the list.
  auto removed = list.Remove(c);
  EXPECT_EQ(removed.get(), c);
  EXPECT_EQ(list.Tail(), b);
  EXPECT_EQ(b->Next, nullptr);
  EXPECT_EQ(list.Remove(c), nullptr);  // no longer a member
  EXPECT_EQ(list.IndexOf(b), 2);
}

// Indexed insertion and moves keep the Prev/Next walk in step with the order.
TEST(ImageList, InsertAtAndMoveKeepTheWalk) {
  TImageList list;
  tMultiRec* r[4];
  for (int i = 0; i < 4; ++i) {
    // An index past the end is clamped to it, so these four calls append.
    r[i] = list.InsertAt(99, std::make_unique<tMultiRec>());
    r[i]->Position = i;
  }
  // The second argument is the index the record ends up at: 0, 1, 2, 3 becomes 1, 2, 3, 0. The
  // negative index below is clamped to the front. The list leaves Position alone, which lets the
  // test use it as a label.
  list.Move(0, 3);
  list.InsertAt(-5, std::make_unique<tMultiRec>())->Position = 9;
  std::vector<int> forward, backward;
  for (tMultiRec* p = list.Head(); p != nullptr; p = p->Next) forward.push_back(p->Position);
  for (tMultiRec* p = list.Tail(); p != nullptr; p = p->Prev) backward.insert(backward.begin(), p->Position);
  EXPECT_EQ(forward, (std::vector<int>{9, 1, 2, 3, 0}));
  EXPECT_EQ(backward, forward);
  EXPECT_EQ(list[4], r[0]);
  EXPECT_EQ(list.At(5), nullptr);
}

// The list against a plain vector of the same records: after every change each record is at
// its index, found by IndexOf, and linked to the records beside it, from either end.
void ExpectMatches(const TImageList& list, const std::vector<tMultiRec*>& model, const std::string& step) {
  SCOPED_TRACE(step);
  // Fatal, because the loop below indexes the list by the model's size.
  ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
  EXPECT_EQ(list.Head(), model.empty() ? nullptr : model.front());
  EXPECT_EQ(list.Tail(), model.empty() ? nullptr : model.back());
  for (size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(list.At(static_cast<int>(i)), model[i]) << i;
    ASSERT_EQ(list.IndexOf(model[i]), static_cast<int>(i)) << i;
    ASSERT_EQ(model[i]->Prev, i > 0 ? model[i - 1] : nullptr) << i;
    ASSERT_EQ(model[i]->Next, i + 1 < model.size() ? model[i + 1] : nullptr) << i;
  }
}

TEST(ImageList, ChangesKeepIndicesAndLinksAsAPlainVector) {
  enum Op { kAppend, kPrepend, kInsertAt, kBefore, kAfter, kRemove, kMove, kKeepEven };
  struct Step {
    Op op;
    int a, b;  // indices into the model (taken modulo its size), or the InsertAt index
  } steps[] = {
      {kAppend, 0, 0},    {kAppend, 0, 0},    {kAppend, 0, 0},   {kPrepend, 0, 0}, {kInsertAt, 2, 0},
      {kInsertAt, 99, 0}, {kInsertAt, -3, 0}, {kBefore, 3, 0},   {kAfter, 6, 0},   {kAfter, 0, 0},
      {kRemove, 0, 0},    {kRemove, 4, 0},    {kRemove, -1, 0},  {kMove, 0, -1},   {kMove, -1, 1},
      {kMove, 2, 4},      {kAppend, 0, 0},    {kKeepEven, 0, 0}, {kRemove, -1, 0}, {kAppend, 0, 0},
      {kRemove, 0, 0},    {kRemove, 0, 0},    {kRemove, 0, 0},   {kAppend, 0, 0},  {kPrepend, 0, 0},
  };
  TImageList list;
  std::vector<tMultiRec*> model;
  // Wraps an index into the model, negative ones counting from the end: with 8 records, -1 gives
  // ((-1 % 8) + 8) % 8 = 7. The model must not be empty, or this divides by zero; the steps keep
  // at least one record after the first append.
  auto pick = [&](int i) {
    const int n = static_cast<int>(model.size());
    return static_cast<size_t>(((i % n) + n) % n);
  };
  int number = 0;
  for (const Step& s : steps) {
    std::string step = "step " + std::to_string(++number);
    switch (s.op) {
      case kAppend:
        model.push_back(list.Append(std::make_unique<tMultiRec>()));
        break;
      case kPrepend:
        model.insert(model.begin(), list.Prepend(std::make_unique<tMultiRec>()));
        break;
      case kInsertAt: {
        // The same clamping as InsertAt does: below zero goes to the front, past the end to the
        // back.
        const size_t at = s.a < 0 ? 0 : std::min(static_cast<size_t>(s.a), model.size());
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at),
                     list.InsertAt(s.a, std::make_unique<tMultiRec>()));
        break;
      }
      case kBefore: {
        const size_t at = pick(s.a);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at),
                     list.InsertBefore(model[at], std::make_unique<tMultiRec>()));
        break;
      }
      case kAfter: {
        const size_t at = pick(s.a);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                     list.InsertAfter(model[at], std::make_unique<tMultiRec>()));
        break;
      }
      case kRemove: {
        const size_t at = pick(s.a);
        tMultiRec* gone = model[at];
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        // Holding the record here keeps it valid for the checks on its links and for the IndexOf
        // call.
        std::unique_ptr<tMultiRec> taken = list.Remove(gone);
        ASSERT_EQ(taken.get(), gone);
        EXPECT_EQ(taken->Prev, nullptr);
        EXPECT_EQ(taken->Next, nullptr);
        EXPECT_EQ(list.IndexOf(gone), -1);
        break;
      }
      case kMove: {
        // Both indices are taken before the erase. With n records the target may be n - 1, which
        // is the end of the shortened vector, so inserting there makes the record last.
        const size_t from = pick(s.a), to = pick(s.b);
        tMultiRec* moving = model[from];
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(to), moving);
        list.Move(static_cast<int>(from), static_cast<int>(to));
        break;
      }
      case kKeepEven: {
        std::vector<tMultiRec*> kept, dropped;
        for (size_t i = 0; i < model.size(); ++i) (i % 2 == 0 ? kept : dropped).push_back(model[i]);
        // The predicate must see the index each record had before the call. With the 8 records
        // present here, 1, 3, 5 and 7 go, in that order; indices that shifted during the removal
        // would pick others.
        auto removed = list.RemoveUnless([](const tMultiRec&, int index) { return index % 2 == 0; });
        ASSERT_EQ(removed.size(), dropped.size());
        for (size_t i = 0; i < removed.size(); ++i) {
          EXPECT_EQ(removed[i].get(), dropped[i]);
          EXPECT_EQ(removed[i]->Prev, nullptr);
          EXPECT_EQ(list.IndexOf(removed[i].get()), -1);
        }
        model = kept;
        break;
      }
    }
    ExpectMatches(list, model, step);
    // A fatal assertion in ExpectMatches leaves only that function, so the loop has to stop itself
    // before it works on a list and model that disagree.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Thousands of appends, then removals from the end, the front and the middle, and a long run of
// random changes: positions and links stay exact throughout.
TEST(ImageList, LongRunsOfChangesStayExact) {
  TImageList list;
  std::vector<tMultiRec*> model;
  for (int i = 0; i < 5000; ++i) model.push_back(list.Append(std::make_unique<tMultiRec>()));
  ExpectMatches(list, model, "appended");
  for (int i = 0; i < 1000; ++i) {
    // The returned owner is dropped, which destroys the record, so its pointer must leave the
    // model before the next comparison.
    list.Remove(model.back());
    model.pop_back();
  }
  ExpectMatches(list, model, "removed from the end");
  for (int i = 0; i < 500; ++i) {
    list.Remove(model.front());
    model.erase(model.begin());
  }
  ExpectMatches(list, model, "removed from the front");
  // A fixed seed makes the run repeatable. The low 8 bits are shifted out because they repeat with
  // short periods in a generator of this kind.
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  // 3500 records are left at this point and a step removes at most one, so the model never empties
  // and next is never called with 0.
  for (int i = 0; i < 3000; ++i) {
    const auto at = static_cast<std::ptrdiff_t>(next(static_cast<uint32_t>(model.size())));
    switch (next(3)) {
      case 0:
        model.insert(model.begin() + at, list.InsertAt(static_cast<int>(at), std::make_unique<tMultiRec>()));
        break;
      case 1:
        list.Remove(model[static_cast<size_t>(at)]);
        model.erase(model.begin() + at);
        break;
      default: {
        const auto to = static_cast<std::ptrdiff_t>(next(static_cast<uint32_t>(model.size())));
        tMultiRec* moving = model[static_cast<size_t>(at)];
        model.erase(model.begin() + at);
        model.insert(model.begin() + to, moving);
        list.Move(static_cast<int>(at), static_cast<int>(to));
        break;
      }
    }
  }
  ExpectMatches(list, model, "random changes");
}

// A copy of a member carries whatever the list keeps inside it: it is still no member. A member
// assigned over from another member is still found where it is.
TEST(ImageList, CopiesAreNotMembersAndOverwrittenMembersAreStillFound) {
  TImageList list;
  tMultiRec* a = list.Append(std::make_unique<tMultiRec>());
  tMultiRec* b = list.Append(std::make_unique<tMultiRec>());
  tMultiRec* c = list.Append(std::make_unique<tMultiRec>());
  const tMultiRec copy = *b;
  EXPECT_EQ(list.IndexOf(&copy), -1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  // The assignment below also copies a's links over c's, so c's own are saved and put back to keep
  // the walk intact.
  tMultiRec* links[2] = {c->Prev, c->Next};
  *c = *a;  // the record's contents, including its place, from the head
  c->Prev = links[0];
  c->Next = links[1];
  // c now holds the contents of the record at index 0, yet must be found at 2: a place copied in
  // from another record cannot be taken at its word.
  EXPECT_EQ(list.IndexOf(c), 2);
  EXPECT_EQ(list.IndexOf(a), 0);
  EXPECT_EQ(list.Remove(c).get(), c);
  EXPECT_EQ(b->Next, nullptr);
  EXPECT_EQ(list.Tail(), b);
}

// doc is built from services and view, so they are declared before it and outlive it.
class NewMultiIconTest : public ::testing::Test {
 protected:
  TStandaloneFormatServices services;
  RecordingView view;
  TImageDocument doc{services, &view};
};

TEST_F(NewMultiIconTest, FirstImageWithAndWithoutAnchor) {
  services.Paper = 0xFF336699;
  tMultiRec* r = doc.NewMultiIcon(16, 16, true, nullptr, 32);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(doc.Images.Count(), 1);
  EXPECT_EQ(r->Position, 1);
  // A new image is filled with the paper colour but with its alpha cleared, 0xFF336699 becoming
  // 0x00336699.
  EXPECT_EQ(r->Image.Pixel(3, 3), 0x00336699u);  // paper colour, alpha 0
  EXPECT_EQ(r->Name, "Untitled");
  EXPECT_EQ(r->Delay, 10);
  EXPECT_EQ(r->BytesInRes, 1128);
  EXPECT_GE(r->UniqueId, 1);
  EXPECT_LE(r->UniqueId, 934233);
  EXPECT_EQ(r->Palette, services.Default256Palette());
  EXPECT_EQ(doc.DepthIndex, 4);
  EXPECT_EQ(doc.Canvas.Width(), 16);
  EXPECT_TRUE(doc.Modified);
  EXPECT_EQ(view.pushes, 1);

  TImageDocument other(services);
  // With no such member to insert beside, the new image simply becomes the only one.
  tMultiRec dangling;  // an anchor that is not in the (empty) list
  tMultiRec* only = other.NewMultiIcon(32, 32, false, &dangling, 2);
  EXPECT_EQ(other.Images.Head(), only);
  EXPECT_EQ(only->Position, 1);
  EXPECT_EQ(only->BytesInRes, 304);
}

TEST_F(NewMultiIconTest, DuplicateResolutionAsksInIconDocuments) {
  tMultiRec* first = doc.NewMultiIcon(32, 32, true, nullptr, 256);
  first->Image.SetPixel(0, 0, 0xFF123456);
  services.Answer = false;
  // The answer is no, so a second image of the same size and depth is added. It lands in front of
  // the first, which matters for the overwrite below.
  tMultiRec* second = doc.NewMultiIcon(32, 32, true, nullptr, 256);
  EXPECT_NE(second, first);
  EXPECT_EQ(doc.Images.Count(), 2);
  EXPECT_EQ(services.LastQuestion,
            "Warning|The icon resolution that you have selected already exists.\rDo you wish to OverWrite the "
            "existing 32x32x256 icon?");

  services.Answer = true;
  tMultiRec* again = doc.NewMultiIcon(32, 32, true, first, 256);
  // The first match from the head is the one overwritten: that is the newer image.
  EXPECT_EQ(again, second);
  EXPECT_EQ(doc.Images.Count(), 2);
  EXPECT_EQ(services.QuestionCount, 2);

  for (TDocKind kind : {dkAnimation, dkLibrary}) {
    TImageDocument other(services);
    other.DocKind = kind;
    other.NewMultiIcon(32, 32, true, nullptr, 256);
    other.NewMultiIcon(32, 32, true, nullptr, 256);
    EXPECT_EQ(other.Images.Count(), 2);
  }
  // Still the two questions from the icon document: animations and libraries take images of equal
  // size and depth without asking.
  EXPECT_EQ(services.QuestionCount, 2);
}

TEST_F(NewMultiIconTest, InsertionPlacesAndAnchorPalette) {
  tMultiRec* a = doc.NewMultiIcon(16, 16, true, nullptr, 16);
  a->Delay = 33;
  // A changed entry marks a's palette, so the checks below can tell that it was passed on to the
  // new image, the application palette and the document palette.
  a->Palette.entries[5] = PaletteEntry{1, 2, 3, 0};
  // The third argument picks the side of the anchor: true inserts before it, false after it.
  tMultiRec* before = doc.NewMultiIcon(24, 24, true, a, 16);
  tMultiRec* after = doc.NewMultiIcon(32, 32, false, a, 16);
  EXPECT_EQ(doc.Images.Head(), before);
  EXPECT_EQ(doc.Images.Tail(), after);
  EXPECT_EQ(before->Position, 1);
  EXPECT_EQ(a->Position, 2);
  EXPECT_EQ(after->Position, 3);
  EXPECT_EQ(after->Delay, 33);
  EXPECT_EQ(after->Palette.entries[5], (PaletteEntry{1, 2, 3, 0}));
  EXPECT_EQ(services.AppPalette().entries[5], (PaletteEntry{1, 2, 3, 0}));
  EXPECT_EQ(doc.DocPalette.entries[5], (PaletteEntry{1, 2, 3, 0}));
  EXPECT_EQ(doc.ImageCount(), 3);

  // Depth index 3 becomes code 257, and the image goes to the front without an anchor being given.
  tMultiRec* head = doc.NewImageOfDepth(16, 16, 3);
  EXPECT_EQ(doc.Images.Head(), head);
  EXPECT_EQ(head->Colors, 257);
  EXPECT_EQ(head->BytesInRes, 872);
}

TEST_F(NewMultiIconTest, RenumberMovesUndoSnapshotsWithTheirImages) {
  // As an animation the document accepts images of equal size and depth without a question.
  doc.DocKind = dkAnimation;
  std::vector<tMultiRec*> recs;
  for (int i = 0; i < 5; ++i) recs.push_back(doc.NewMultiIcon(8, 8, false, recs.empty() ? nullptr : recs.back(), 32));
  // Undo indices count from 0, while Position counts from 1. Moving image 2 to the front turns 2
  // into 0, 0 into 1 and 1 into 2; 4 keeps its place, and 17 belongs to no image and must stay as
  // it is.
  view.undoIndices = {2, 0, 1, 4, 17};
  // Image 3 of 5 to the front.
  auto moved = doc.Images.Remove(recs[2]);
  doc.Images.Prepend(std::move(moved));
  // Needed after the list is changed directly, since the list itself updates neither Position nor
  // the undo indices.
  doc.RenumberImages();
  EXPECT_EQ(view.undoIndices, (std::vector<int32_t>{0, 1, 2, 4, 17}));
  EXPECT_EQ(recs[2]->Position, 1);
  EXPECT_EQ(recs[0]->Position, 2);
}

TEST_F(NewMultiIconTest, StoreCurrentImageCopiesTheCanvas) {
  doc.DocKind = dkAnimation;
  doc.NewMultiIcon(4, 4, true, nullptr, 32);
  tMultiRec* second = doc.NewMultiIcon(4, 4, false, doc.Images.Head(), 32);
  // The index counts from 0, so this selects the second image, and the canvas is then stored into
  // that one.
  doc.SetCurrentIndex(1);
  doc.Canvas.Clear(0xFF00FF00);
  doc.StoreCurrentImage();
  EXPECT_EQ(second->Image.Pixel(2, 2), 0xFF00FF00u);
  doc.SetCurrentIndex(7);  // past the end: nothing happens
  doc.StoreCurrentImage();
}

}  // namespace
