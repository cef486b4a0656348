// The library window's pure parts: grid geometry and hit formula, band selection, arrow keys
// and the spinner's step, the block reorder, the resolution text, the window rectangle, the
// records Add makes from icon files and modules, and the drag payload.

#include "browse/library_grid.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>

#include "browse/library_add.h"
#include "browse/library_dragdrop.h"
#include "browse/library_form.h"
#include "formats/byte_source.h"
#include "formats/resource_file.h"
#include "platform/errors.h"
#include "tests/browse/library_test_fixtures.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

namespace {

LibraryGrid Grid(int maxW, int maxH, int areaW, int scroll = 0) {
  LibraryGrid g;
  g.MaxWidth = maxW;
  g.MaxHeight = maxH;
  g.AreaWidth = areaW;
  g.Scroll = scroll;
  return g;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(LibraryGrid, ColumnsHitsAndCells) {
  struct Case {
    int maxW, maxH, areaW, scroll, x, y;
    int columns, hit;
    QPoint cell;
  } cases[] = {
      // 42 x 42 cells, 5 columns in 210..251 pixels.
      {32, 32, 215, 0, 0, 0, 5, 0, {10, 10}},
      {32, 32, 215, 0, 41, 0, 5, 0, {10, 10}},
      {32, 32, 215, 0, 42, 0, 5, 1, {52, 10}},
      {32, 32, 215, 0, 10, 43, 5, 5, {10, 52}},
      {32, 32, 215, 2, 10, 43, 5, 15, {10, 52}},
      // Right of the last column the formula runs on into the next row's positions.
      {32, 32, 215, 0, 214, 0, 5, 5, {220, 10}},
      // Wider than tall icons: columns by width, rows by height.
      {48, 16, 200, 0, 60, 30, 3, 4, {68, 36}},
      // A window narrower than one cell still has one column.
      {64, 64, 40, 0, 30, 80, 1, 1, {10, 84}},
  };
  for (const Case& c : cases) {
    const LibraryGrid g = Grid(c.maxW, c.maxH, c.areaW, c.scroll);
    EXPECT_EQ(g.Columns(), c.columns) << c.areaW;
    EXPECT_EQ(g.HitIndex(c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(g.CellOrigin(c.x, c.y), c.cell) << c.x << "," << c.y;
  }
  const LibraryGrid g = Grid(32, 32, 215, 1);
  EXPECT_EQ(g.RowsFor(0), 0);
  EXPECT_EQ(g.RowsFor(5), 1);
  EXPECT_EQ(g.RowsFor(11), 3);
  // Rows above the scroll position lie above the area.
  EXPECT_EQ(g.IconOrigin(0), QPoint(10, -32));
  EXPECT_EQ(g.IconOrigin(7), QPoint(10 + 2 * 42, 10));
}

TEST(LibraryGrid, BandSelectsEveryCellItTouches) {
  const LibraryGrid g = Grid(32, 32, 215);  // 5 columns
  struct Case {
    QRect band;
    int count;
    std::vector<int> cells;
  } cases[] = {
      {QRect(QPoint(5, 5), QPoint(5, 5)), 12, {0}},
      {QRect(QPoint(30, 30), QPoint(50, 50)), 12, {0, 1, 5, 6}},
      {QRect(QPoint(90, 0), QPoint(130, 100)), 12, {2, 3, 7, 8, 11}},  // 12 and 13 clamp to 11
      {QRect(QPoint(0, 0), QPoint(500, 0)), 12, {0, 1, 2, 3, 4}},      // no cell right of column 5
      {QRect(QPoint(0, 200), QPoint(10, 210)), 3, {2}},                // below the list: the last
      {QRect(QPoint(0, 0), QPoint(10, 10)), 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CellsInBand(g, c.band, c.count), c.cells) << c.band.x() << "," << c.band.y();
}

TEST(LibraryGrid, ArrowKeysAndSpinnerStayInsideTheList) {
  const LibraryGrid g = Grid(32, 32, 215);  // 5 columns; 12 icons: rows 0-4, 5-9, 10-11
  struct Case {
    int current, dx, dy, want;
  } arrows[] = {
      {0, -1, 0, 0},  {0, 0, -1, 0}, {11, 1, 0, 11}, {3, 0, 1, 8},
      {8, 0, 1, 11},  // Down on the last full row goes to the last icon
      {11, 0, 1, 11}, {7, 0, -1, 2}, {4, 1, 0, 5},   {-1, 1, 0, 0},
  };
  for (const Case& c : arrows) EXPECT_EQ(ArrowTarget(g, c.current, c.dx, c.dy, 12), c.want) << c.current;

  struct Spin {
    int current, x, y, want;
  } spins[] = {
      {7, 0, -1, 2}, {2, 0, -3, 0},  {7, -2, 0, 6}, {0, -1, 0, 0},
      {7, 0, 1, 11}, {11, 1, 0, 11}, {7, 1, 0, 8},  {7, 1, -1, 2},  // up wins over right
      {7, -1, 1, 6},                                                // left wins over down
      {7, 0, 0, 7},
  };
  for (const Spin& s : spins) EXPECT_EQ(SpinTarget(g, s.current, s.x, s.y, 12), s.want) << s.x << "," << s.y;
}

TEST(LibraryGrid, SelectedBlockMovesPastTheFirstUnselectedRecord) {
  struct Case {
    std::vector<int> selected;
    int pressed, drop;
    bool moved;
    std::vector<std::string> order;
  } cases[] = {
      {{1, 2}, 1, 4, true, {"0", "3", "4", "1", "2"}},
      {{3, 4}, 4, 0, true, {"3", "4", "0", "1", "2"}},
      {{3, 4}, 3, 1, true, {"0", "3", "4", "1", "2"}},
      // The walk over selected records: dropping on the block's own tail lands after 3.
      {{1, 2}, 1, 2, true, {"0", "3", "1", "2", "4"}},
      {{0, 2}, 0, 3, true, {"1", "3", "0", "2", "4"}},
      // Past the end there is no record to walk to.
      {{1}, 1, 5, false, {"0", "1", "2", "3", "4"}},
      {{3, 4}, 2, 3, false, {"0", "1", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    LibraryList list = libfix::NumberedList(5);
    for (int i : c.selected) list.Items[i].Selected = 1;
    EXPECT_EQ(MoveSelectedBlock(list.Items, c.pressed, c.drop), c.moved) << c.pressed << "->" << c.drop;
    EXPECT_EQ(libfix::Names(list), c.order) << c.pressed << "->" << c.drop;
  }
}

TEST(LibraryGrid, ResolutionText) {
  struct Case {
    int w, h, colors;
    const char* text;
  } cases[] = {{32, 32, 2, "32x32x2"},     {16, 16, 16, "16x16x16"},    {48, 48, 256, "48x48x256"},
               {48, 48, 257, "48x48x16M"}, {64, 32, 32, "64x32x32bit"}, {256, 256, 32, "256x256x32bit"}};
  for (const Case& c : cases) EXPECT_EQ(LibraryResolutionText(c.w, c.h, c.colors), c.text);
}

TEST(LibraryGrid, StoredWindowRectangle) {
  const std::array<int, 4> current{5, 6, 714, 423};
  const QSize screen(1024, 768);
  struct Case {
    const char* setting;
    std::array<int, 4> want;
  } cases[] = {
      {"100,120,800,500", {100, 120, 800, 500}}, {"", {5, 6, 714, 423}},
      {"100,x,800", {100, 0, 800, 423}},        // a bad field reads as 0, a missing one keeps its value
      {"995,100,800,500", {0, 100, 800, 500}},  // left beyond the screen width minus 30
      {"994,738,800,500", {994, 738, 800, 500}}, {"10,739,800,500", {10, 0, 800, 500}},
      {"5000,5000,800,500", {0, 0, 800, 500}},
  };
  for (const Case& c : cases) EXPECT_EQ(LibraryWindowRect(c.setting, current, screen), c.want) << c.setting;
}

TEST(LibraryGrid, PaintsIconsAndFramesOnlyInTheVisibleRows) {
  LibraryList list = libfix::NumberedList(12);
  std::vector<TBitmap32> bitmaps(12);
  for (auto& b : bitmaps) {
    b.SetSize(32, 32);
    b.Clear(0xFF00FF00);
  }
  std::vector<const TBitmap32*> pictures;
  for (auto& b : bitmaps) pictures.push_back(&b);
  std::vector<uint8_t> selected(12, 0);
  selected[1] = selected[6] = selected[11] = 1;
  QImage area(215, 70, QImage::Format_ARGB32);
  area.fill(0xFF000000);
  QPainter p(&area);
  GridPaintResult r = PaintLibraryGrid(p, Grid(32, 32, 215, 1), area.size(), pictures, selected);
  p.end();
  EXPECT_EQ(r.Rows, 3);
  // Row 1 (icons 5-9) is the first drawn, row 2 starts inside the area; row 0 is not drawn.
  EXPECT_EQ(r.SelectedDrawn, 2);
  EXPECT_EQ(r.LastSelectedDrawn, 11);
  EXPECT_EQ(area.pixel(10, 10), 0xFF00FF00u);
  EXPECT_EQ(area.pixel(52 - 2, 8), 0xFFFF0000u);                 // frame's top-left corner
  EXPECT_EQ(area.pixel(52 + 32 + 3, 10 + 32 + 3), 0xFFFF0000u);  // and its bottom-right
  EXPECT_EQ(area.pixel(52 + 32 + 4, 20), 0xFF000000u);
  EXPECT_EQ(area.pixel(10, 45), 0xFF000000u);  // between the rows
  EXPECT_EQ(area.pixel(10, 60), 0xFF00FF00u);

  // A row starting at the area's bottom is not drawn at all.
  QImage shorter(215, 52, QImage::Format_ARGB32);
  shorter.fill(0xFF000000);
  QPainter q(&shorter);
  r = PaintLibraryGrid(q, Grid(32, 32, 215, 1), shorter.size(), pictures, selected);
  EXPECT_EQ(r.SelectedDrawn, 1);
  EXPECT_EQ(r.LastSelectedDrawn, 6);
}

// ---------------------------------------------------------------- adding

TEST(LibraryAdd, IconFileGoesToTheFrontReversedUnderOneNewGroup) {
  LibraryList list = libfix::NumberedList(2);
  const std::vector<uint8_t> ico = libfix::IconFileOf(1, {{16, 16, 4}, {32, 32, 8}, {48, 48, 32}});
  MemoryByteSource source(ico.data(), ico.size());
  // A generator that first offers ids the list holds must not be taken at its word.
  std::vector<int32_t> offers{100, 101, 7};
  size_t k = 0;
  const int32_t id = FreeRandomGroupId(list, [&](int32_t range) {
    EXPECT_EQ(range, 934234);
    return offers[k++ % offers.size()];
  });
  EXPECT_EQ(id, 7);
  EXPECT_EQ(AddIconFileToLibrary(source, list, id), 3);
  ASSERT_EQ(list.IconCount, 5);
  const int widths[] = {48, 32, 16};
  const int colors[] = {32, 256, 16};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Items[i].Width, widths[i]);
    EXPECT_EQ(list.Items[i].Colors, colors[i]);
    EXPECT_EQ(list.Items[i].GroupId, 7);
    EXPECT_EQ(list.Items[i].Name, "Untitled");
  }
  EXPECT_EQ(list.Items[3].Name, "0");
  EXPECT_EQ(list.MaxWidth, 48);
}

TEST(LibraryAdd, IconFileOffsetsAndSizesAreReadWhole) {
  // A 128 x 128 true-colour image is 66 KB: a second image lies past 64 KB, and neither its
  // offset nor the first image's size fits 16 bits.
  const std::vector<uint8_t> ico = libfix::IconFileOf(1, {{128, 128, 32}, {16, 16, 8}});
  ASSERT_GT(ico.size(), 65536u);
  MemoryByteSource source(ico.data(), ico.size());
  LibraryList list;
  ASSERT_EQ(AddIconFileToLibrary(source, list, 1), 2);
  EXPECT_EQ(list.Items[0].Width, 16);
  EXPECT_EQ(list.Items[1].Width, 128);
  EXPECT_EQ(list.Items[1].DataSize, int32_t(PatternBmp(128, 128, 32).Bytes().size()));
  // What the list holds saves and reads back.
  TempDir dir;
  SaveLibraryFile(dir.File("big.icl"), list);
  LibraryList back;
  EXPECT_EQ(ReadLibraryList(dir.File("big.icl"), back).read, 2);
  EXPECT_EQ(back.Items[1].Icon, list.Items[1].Icon);
}

TEST(LibraryAdd, CursorEntriesGiveTheImagesOwnDepth) {
  const std::vector<uint8_t> cur = libfix::IconFileOf(2, {{32, 32, 4}});
  MemoryByteSource source(cur.data(), cur.size());
  LibraryList list;
  ASSERT_EQ(AddIconFileToLibrary(source, list, 3), 1);
  EXPECT_EQ(list.Items[0].Planes, 1);
  EXPECT_EQ(list.Items[0].BitCount, 4);
  EXPECT_EQ(list.Items[0].Colors, 16);
}

TEST(LibraryAdd, DamagedIconFilesLeaveTheListAsItWas) {
  const std::vector<uint8_t> good = libfix::IconFileOf(1, {{16, 16, 4}, {32, 32, 8}});
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 10));    // last image cut
  bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 20));  // directory cut
  bad.push_back(Bytes("BM not an icon at all"));
  bad.push_back(good);
  bad.back()[6 + 16 + 12] = 0xFF;  // second image's offset far past the end
  bad.back()[6 + 16 + 15] = 0x7F;
  bad.push_back(good);
  bad.back()[6 + 8 + 3] = 0x80;  // first image's size of 2 GB
  for (const auto& bytes : bad) {
    LibraryList list = libfix::NumberedList(1);
    MemoryByteSource source(bytes.data(), bytes.size());
    EXPECT_THROW(AddIconFileToLibrary(source, list, 5), Exception);
    EXPECT_EQ(libfix::Names(list), std::vector<std::string>{"0"});
  }
}

TEST(LibraryAdd, ModuleGroupsTakeIdsNotYetInTheList) {
  REQUIRE_MODULE_TOOLS();
  TempDir dir;
  // Two groups of one icon each; the second is not square and keeps its height.
  WriteBytes(dir.File("a.ico"), libfix::IconFileOf(1, {{16, 16, 4}}));
  WriteBytes(dir.File("b.ico"), libfix::IconFileOf(1, {{32, 16, 8}}));
  const std::string dll = dir.File("two.dll");
  ASSERT_EQ(BuildDll(dir.Path(), "1 ICON \"a.ico\"\n2 ICON \"b.ico\"\n", dll, true), "");

  {
    LibraryList list;
    TResourceFile module(dll);
    ASSERT_EQ(AddModuleToLibrary(module, list), 2);
    // The second group's icon comes first; ids count from 1.
    EXPECT_EQ(list.Items[0].Width, 32);
    EXPECT_EQ(list.Items[0].Height, 16);
    EXPECT_EQ(list.Items[0].GroupId, 2);
    EXPECT_EQ(list.Items[1].Width, 16);
    EXPECT_EQ(list.Items[1].GroupId, 1);
    EXPECT_EQ(list.MaxHeight, 16);
  }
  {
    // With ids 1 and 3 taken the groups get 2 and 4, so saving keeps them apart.
    LibraryList list = libfix::NumberedList(2);
    list.Items[0].GroupId = 1;
    list.Items[1].GroupId = 3;
    TResourceFile module(dll);
    ASSERT_EQ(AddModuleToLibrary(module, list), 2);
    EXPECT_EQ(list.Items[0].GroupId, 4);
    EXPECT_EQ(list.Items[1].GroupId, 2);
  }
}

TEST(LibraryAdd, ModuleExtensionsAndBitmapsPosingAsIcons) {
  for (const char* name : {"a.exe", "B.DLL", "c.Cpl", "d.icl", "e.CUL", "f.ocx", "g.vbx", "h.drv", "i.skl"})
    EXPECT_TRUE(IsLibraryModuleExtension(name)) << name;
  for (const char* name : {"a.ico", "b.cur", "c.nil", "dll", "x.dll.bak"})
    EXPECT_FALSE(IsLibraryModuleExtension(name)) << name;
  const std::vector<uint8_t> bm = Bytes("BM....");
  EXPECT_TRUE(IcoFileIsBitmap(MemoryByteSource(bm.data(), bm.size())));
  const std::vector<uint8_t> ico = libfix::IconFileOf(1, {{16, 16, 4}});
  EXPECT_FALSE(IcoFileIsBitmap(MemoryByteSource(ico.data(), ico.size())));
  EXPECT_FALSE(IcoFileIsBitmap(MemoryByteSource(bm.data(), 1)));
}

// ---------------------------------------------------------------- drag payload

TEST(LibraryDrag, PayloadCarriesTheRecordsWhole) {
  std::vector<tLibRec> records{libfix::Record(16, 16, 4, "one", 5), libfix::Record(48, 32, 32, "", 9)};
  records[0].Selected = 1;
  const std::vector<uint8_t> bytes = EncodeLibraryDrag(records);
  const std::vector<tLibRec> back = DecodeLibraryDrag(bytes.data(), bytes.size());
  ASSERT_EQ(back.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back[i].Icon, records[i].Icon);
    EXPECT_EQ(back[i].Name, records[i].Name);
    EXPECT_EQ(back[i].GroupId, records[i].GroupId);
    EXPECT_EQ(back[i].DataSize, records[i].DataSize);
    EXPECT_EQ(back[i].Colors, records[i].Colors);
    EXPECT_EQ(back[i].Width, records[i].Width);
    EXPECT_EQ(back[i].Height, records[i].Height);
  }

  LibraryList list = libfix::NumberedList(1, 16);
  AppendDroppedRecords(list, back);
  EXPECT_EQ(libfix::Names(list), (std::vector<std::string>{"0", "one", ""}));
  EXPECT_EQ(list.IconCount, 3);
  EXPECT_EQ(list.MaxWidth, 48);
  EXPECT_EQ(list.MaxHeight, 32);
  EXPECT_EQ(list.Items[1].Selected, 0);
  EXPECT_EQ(list.Items[1].DroppedSize, records[0].DataSize);
}

TEST(LibraryDrag, DamagedPayloadsAreRefused) {
  const std::vector<uint8_t> good = EncodeLibraryDrag({libfix::Record(16, 16, 4, "one")});
  // Every cut of the payload is refused, never read past its end.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_THROW(DecodeLibraryDrag(good.data(), n), Exception) << n;
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_THROW(DecodeLibraryDrag(longer.data(), longer.size()), Exception);
  std::vector<uint8_t> magic = good;
  magic[0] = 'X';
  EXPECT_THROW(DecodeLibraryDrag(magic.data(), magic.size()), Exception);
  // A DataSize larger than the icon holds (field 2 of the record, after magic and count).
  std::vector<uint8_t> size = good;
  size[12 + 4 + 1] = 0x7F;
  EXPECT_THROW(DecodeLibraryDrag(size.data(), size.size()), Exception);
  std::vector<uint8_t> count = good;
  count[8 + 3] = 0x7F;
  EXPECT_THROW(DecodeLibraryDrag(count.data(), count.size()), Exception);
}
