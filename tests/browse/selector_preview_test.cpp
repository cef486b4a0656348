/*
 * Shows files built on the spot in an off-screen preview pane and checks the tiles, captions, text
 * and palette entries that result. Most tests write a file into a temporary folder, build a pane
 * of a fixed width and pass it the path, through ShowFile as a click does or through
 * FileListChange as a refresh does. FileListChange compares the path with FName, so a test that
 * wants the same file shown again clears FName first. The timer, the listing step and the shell
 * icon calls are replaced on the pane before the action that uses them. Expected pixels are worked
 * out by hand or read by PIL and wrestool. The palette is program-wide, so SetUp starts it and a
 * test that ends it starts it again.
 */
#include "browse/selector_preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>

#include "common/app_palette.h"
#include "formats/format_services.h"
#include "formats/module_icons.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "tests/browse/preview_fixtures.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the pane's clock so that animation tests need no real waiting: the pane sets the
// interval and a test fires each tick itself through Elapse.
class FakeTimer : public TPreviewTimer {
 public:
  void Start() override { enabled = true; }
  void Stop() override { enabled = false; }
  bool Enabled() const override { return enabled; }
  void SetInterval(int ms) override { interval = ms; }
  int Interval() const override { return interval; }
  // Lets the time of one interval pass; gives how long that was.
  int Elapse() {
    // Saved before the tick, because OnTimer may set the interval for the next frame. In the
    // animation test the first call gives 100 although the pane has changed the interval to 60 by
    // the time it returns.
    const int waited = interval;
    // A stopped timer fires nothing, yet Elapse still gives the interval, so a test that cares
    // whether the clock runs checks enabled itself.
    if (enabled && OnTimer) OnTimer();
    return waited;
  }
  bool enabled = false;
  int interval = 100;
};

class SelectorPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAppPalette(); }
  // A preview pane of the given width, shown off screen.
  std::unique_ptr<TSelectorPreview> Pane(bool saveMode = false, int width = 160) {
    // The width decides how many tiles fit in a row, so it is set before the pane is shown, and
    // the events are processed so that a test starts from a settled layout.
    auto pane = std::make_unique<TSelectorPreview>(saveMode);
    pane->resize(width, 200);
    pane->show();
    QApplication::processEvents();
    return pane;
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(dir_.File(name), bytes);
    return dir_.File(name);
  }
  // Reads the tile's own picture in picture coordinates, so the frame around it does not count.
  // The alpha byte is masked off, which lets callers compare with plain 0xRRGGBB values.
  static TColor32 TilePixel(const TMFImage* tile, int x, int y) {
    return const_cast<TMFImage*>(tile)->Picture().Bitmap().PixelColor(x, y) & 0xFFFFFF;
  }
  TempDir dir_;
  ScriptedMessages messages_;
};

TEST_F(SelectorPreviewTest, ExtensionGroupsMatchAnyPartOfTheirList) {
  // Part of an extension is enough and letter case does not matter. The "i" of x.i occurs in both
  // ICO and ICL yet gives Icons, so the order in which the groups are tried counts. A name without
  // an extension must not match as an empty part.
  const std::pair<const char*, TPreviewKind> cases[] = {
      {"x.ani", TPreviewKind::Animation}, {"x.an", TPreviewKind::Animation}, {"x.A", TPreviewKind::Animation},
      {"x.ICO", TPreviewKind::Icons},     {"x.i", TPreviewKind::Icons},      {"x.cur", TPreviewKind::Icons},
      {"x.xpm", TPreviewKind::Xpm},       {"x.Xbm", TPreviewKind::Xbm},      {"x.png", TPreviewKind::Raster},
      {"x.d", TPreviewKind::Module},      {"x.icl", TPreviewKind::Module},   {"x.dll", TPreviewKind::Module},
      {"x.txt", TPreviewKind::Other},     {"noext", TPreviewKind::Other},    {"x.avi", TPreviewKind::Other},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(PreviewKindOf(name), kind) << name;
}

TEST_F(SelectorPreviewTest, IconFileTilesMarksAndSelection) {
  auto pane = Pane();
  const auto entries = previews::EveryDepthEntries();
  const std::string file = Write("four.ico", fixtures::IconFile(1, {entries[0], entries[2], entries[4], entries[5]}));
  pane->ShowFile(file);
  const auto& tiles = pane->Tiles();
  ASSERT_EQ(tiles.size(), 4u);
  // Tiles start at 10 and step by 40, which is 36 for the tile and 4 for the gap. A fourth tile in
  // the first row would end at 130 + 36 = 166, beyond the pane's 160, so it starts the second row
  // at y = 50.
  const std::pair<int, int> places[] = {{10, 10}, {50, 10}, {90, 10}, {10, 50}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(tiles[i]->pos(), QPoint(places[i].first, places[i].second)) << i;
    EXPECT_EQ(tiles[i]->size(), QSize(36, 36));
    EXPECT_EQ(tiles[i]->Shape(), TMFImageType::mfClear);
  }
  // The third picture is 32 x 32 and fits inside its 36 x 36 tile as it is; the fourth is drawn
  // scaled.
  EXPECT_FALSE(tiles[2]->Stretch());
  EXPECT_TRUE(tiles[3]->Stretch());
  // Right after listing, the bevel sits 4 pixels left of and above the first tile, before anything
  // has been clicked.
  EXPECT_EQ(pane->Bevel1->pos(), QPoint(6, 6));
  EXPECT_TRUE(pane->Bevel1->isVisibleTo(pane.get()));
  EXPECT_EQ(pane->FirstTileTag, TileTag(16, 16, 2));

  // Marks toggle; the status line names the tile clicked.
  pane->Image1Click(tiles[1]);
  pane->Image1Click(tiles[3]);
  // Two clicks on the same tile mark it and unmark it again, which leaves tiles 1 and 3 marked
  // while the bevel and the label stay with tile 2.
  pane->Image1Click(tiles[2]);
  pane->Image1Click(tiles[2]);
  // A click puts the bevel 3 pixels left of and above its tile, here the one at (90, 10), rather
  // than the 4 pixels used after listing.
  EXPECT_EQ(pane->Bevel1->pos(), QPoint(87, 7));
  EXPECT_EQ(pane->Label1->text().toStdString(), " Icon  3 out of 4  32 x 32 x 16M (32 bit XP)");
  // The index is the caller's cursor and has to be passed back unchanged between calls, starting
  // from 0. The calls give images 1 and 3, then false with image at -1 and index at 4, the number
  // of tiles.
  int index = 0, image = 0;
  EXPECT_TRUE(pane->NextSelectedImage(index, image));
  EXPECT_EQ(image, 1);
  EXPECT_TRUE(pane->NextSelectedImage(index, image));
  EXPECT_EQ(image, 3);
  EXPECT_FALSE(pane->NextSelectedImage(index, image));
  EXPECT_EQ(image, -1);
  EXPECT_EQ(index, 4);

  // A narrower box re-lays the tiles two a row.
  pane->resize(120, 200);
  QApplication::processEvents();
  // At a width of 120 the third tile would end at 90 + 36 = 126, so it moves to the start of the
  // second row.
  EXPECT_EQ(tiles[2]->pos(), QPoint(10, 50));

  int accepted = 0;
  QObject::connect(pane.get(), &TSelectorPreview::TileAccepted, [&] { ++accepted; });
  pane->Image1DblClick(tiles[2]);
  EXPECT_EQ(accepted, 1);
  // TileIndex counts from 0, whereas the label counts from 1 and called this same tile 3 out of 4.
  EXPECT_EQ(pane->TileIndex, 2);

  // The Save twin does not mark and says what it shows.
  auto save = Pane(true);
  save->ShowFile(file);
  save->Image1Click(save->Tiles()[1]);
  EXPECT_EQ(save->Tiles()[1]->Shape(), TMFImageType::mfClear);
  EXPECT_EQ(save->Label1->text().toStdString(), " Icon 2 out of 4  24 x 24 x 256");
}

TEST_F(SelectorPreviewTest, AnimationPlaysOnTheTimer) {
  auto pane = Pane();
  auto timer = std::make_unique<FakeTimer>();
  // The pane takes ownership of the timer, so this plain pointer is good only while the pane keeps
  // that timer.
  FakeTimer* clock = timer.get();
  pane->SetTimer(std::move(timer));
  std::vector<std::vector<uint8_t>> frames;
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (uint32_t c : colours) frames.push_back(previews::SolidIcon(32, c, 2));
  const std::string file = Write("walk.ani", previews::AniFile({3, {6, 6, 12}, {}, frames, {}}));
  pane->ShowFile(file);
  // An animation gets a single tile however many frames it has. The decoded frames wait in
  // PreviewFrames and the tile's picture is swapped on each tick.
  ASSERT_EQ(pane->Tiles().size(), 1u);
  EXPECT_EQ(pane->PreviewFrames.size(), 3u);
  EXPECT_TRUE(pane->PlayBtn->isVisibleTo(pane.get()));
  EXPECT_EQ(TilePixel(pane->Tiles()[0], 2, 2), colours[0]);

  pane->PlayBtnClick();
  EXPECT_TRUE(clock->enabled);
  EXPECT_TRUE(pane->StopBtn->isVisibleTo(pane.get()));
  EXPECT_EQ(pane->StatusText(TileTag(32, 32, 257), 1, 1).substr(0, 10), std::string(10, ' '));
  // Frame 2 after 100 ms, frame 3 60 ms later, frame 1 60 ms after that, then 120 ms to frame 2.
  const std::pair<int, int> expected[] = {{100, 1}, {60, 2}, {60, 0}, {120, 1}};
  for (const auto& [wait, shown] : expected) {
    // Elapse has to come before the pixel is read, since it is the call that moves the animation
    // on. The waits of 60 and 120 are ten times the 6 and 12 written into the file.
    EXPECT_EQ(clock->Elapse(), wait);
    EXPECT_EQ(TilePixel(pane->Tiles()[0], 2, 2), colours[shown]) << wait;
  }
  pane->StopBtnClick();
  EXPECT_FALSE(clock->enabled);
  EXPECT_TRUE(pane->PlayBtn->isVisibleTo(pane.get()));

  // A click on another file stops the player and frees the frames.
  pane->PlayBtnClick();
  pane->ShowFile(Write("a.txt", {'h', 'i'}));
  EXPECT_FALSE(clock->enabled);
  EXPECT_TRUE(pane->PreviewFrames.empty());
  EXPECT_FALSE(pane->StopBtn->isVisibleTo(pane.get()));

  // Tall frames get a tile that holds them.
  frames = {previews::SolidIcon(64, 0x123456, 2)};
  // This file has one frame and no list of rates. The tile grows to the frame's 64 pixels plus 2
  // on each side, which makes 68.
  pane->ShowFile(Write("tall.ani", previews::AniFile({1, {}, {}, frames, {}})));
  ASSERT_EQ(pane->Tiles().size(), 1u);
  EXPECT_EQ(pane->Tiles()[0]->size(), QSize(68, 68));
}

TEST_F(SelectorPreviewTest, TextViewReadsAtMost64KiBAndNotesBinaryFiles) {
  auto pane = Pane();
  pane->ShowFile(Write("notes.txt", std::vector<uint8_t>{'a', 'b', '\n', 'c'}));
  EXPECT_TRUE(pane->fileviewer->isVisibleTo(pane.get()));
  EXPECT_EQ(pane->fileviewer->toPlainText().toStdString(), "ab\nc");

  // Far more than the 65536 bytes that may be read. The limit of 66000 below leaves 464 characters
  // for the note about the cut.
  std::vector<uint8_t> big(200000, 'x');
  pane->ShowFile(Write("big.log", big));
  EXPECT_LT(pane->fileviewer->toPlainText().size(), 66000);
  EXPECT_NE(pane->fileviewer->toPlainText().toStdString().find("first 64 KiB"), std::string::npos);

  // These bytes include a zero and other control values; the viewer must then carry the note that
  // this is no text.
  pane->ShowFile(Write("blob.bin", {0x7F, 'E', 'L', 'F', 0, 1, 2}));
  EXPECT_NE(pane->fileviewer->toPlainText().toStdString().find("not a text file"), std::string::npos);
}

TEST_F(SelectorPreviewTest, XBitmapsAndPixmapsShowOnRefreshAsPilReadsThem) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  auto pane = Pane();
  const std::string xbm = dir_.File("two.xbm");
  // XBM stores the leftmost pixel in the lowest bit, so 0x01 sets the first pixel of row 0 and
  // 0x80 the last pixel of row 1. The fixed checks further down look at just those two.
  WriteText(xbm, "#define two_width 8\n#define two_height 2\nstatic char two_bits[] = { 0x01, 0x80 };\n");
  pane->ShowFile(xbm);
  EXPECT_TRUE(pane->Tiles().empty());  // a click only names the file
  // ShowFile left this path in FName. Without clearing it, the refresh would take the file for the
  // one already shown and build no tiles.
  pane->FName.clear();
  pane->FileListChange(xbm);
  ASSERT_EQ(pane->Tiles().size(), 1u);
  const TMFImage* tile = pane->Tiles()[0];
  // The 8 x 2 picture plus 2 pixels of frame on each side gives 12 x 6.
  EXPECT_EQ(tile->size(), QSize(12, 6));
  EXPECT_EQ(tile->Shape(), TMFImageType::mfDepressed);
  const previews::PilImage pil = previews::PilPicture(xbm);
  ASSERT_EQ(pil.width, 8);
  // PIL gives the bits themselves (a set bit white); a set bit is the picture's black ink.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(TilePixel(tile, x, y), ~pil.rgba[y * 8 + x] & 0xFFFFFF) << x << "," << y;
  // These fixed values pin the polarity without PIL: set bits are black, clear bits white.
  EXPECT_EQ(TilePixel(tile, 0, 0), 0u);
  EXPECT_EQ(TilePixel(tile, 7, 1), 0u);
  EXPECT_EQ(TilePixel(tile, 1, 0), 0xFFFFFFu);

  // 100 x 4 pixmap: a 76 x 12 tile whose 72 x 8 picture shows the first 72 columns.
  std::string rows;
  // Each row is the one above shifted by one colour, so a picture read from the wrong row or
  // column does not compare equal.
  for (int y = 0; y < 4; ++y) {
    std::string row;
    for (int x = 0; x < 100; ++x) row += "abc"[(x + y) % 3];
    rows += ",\n\"" + row + "\"";
  }
  const std::string xpm = dir_.File("wide.xpm");
  WriteText(xpm,
            "/* XPM */\nstatic char *wide[] = {\n\"100 4 3 1\",\n\"a c #FF0000\",\n\"b c #00FF00\",\n"
            "\"c c #0000FF\"" +
                rows + "};\n");
  // FName still holds the XBM path, so this path counts as another one and needs no clearing.
  pane->FileListChange(xpm);
  ASSERT_EQ(pane->Tiles().size(), 1u);
  tile = pane->Tiles()[0];
  EXPECT_EQ(tile->size(), QSize(76, 12));
  const previews::PilImage pix = previews::PilPicture(xpm);
  // The loop below steps through PIL's pixels with a row length of 100, so that width is made
  // certain first.
  ASSERT_EQ(pix.width, 100);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 72; ++x) ASSERT_EQ(TilePixel(tile, x, y), pix.rgba[y * 100 + x] & 0xFFFFFF) << x << "," << y;
  EXPECT_EQ(pane->PanelCaption->text().toStdString(), " Icon 1 out of 1  72 x 8 x 256");
}

// A one-row pixmap of the given colour entries (two symbol characters each).
std::string PixmapText(const std::vector<std::string>& colours) {
  // Numbers the colours in base 26 with two letters: 0 is "aa", 25 is "az", 26 is "ba" and 299 is
  // "ln". The names stay distinct lowercase letters up to 676 colours.
  auto symbol = [](size_t i) { return std::string{char('a' + i / 26), char('a' + i % 26)}; };
  // The XPM header gives width, height, number of colours and characters per pixel. There is one
  // pixel for each colour, so three colours give "3 1 3 2".
  std::string text = "/* XPM */\nstatic char *p[] = {\n\"" + std::to_string(colours.size()) + " 1 " +
                     std::to_string(colours.size()) + " 2\"";
  std::string row;
  for (size_t i = 0; i < colours.size(); ++i) {
    text += ",\n\"" + symbol(i) + " c " + colours[i] + "\"";
    row += symbol(i);
  }
  return text + ",\n\"" + row + "\"};\n";
}

// Makes a different colour for each index the palette test uses. Red repeats after 256, but blue
// has moved on by then: 0 gives #000000 and 256 gives #000055.
std::string HexColour(size_t i) {
  // Holds the hash sign, six hex digits and the closing zero, exactly 8 characters. Each channel
  // is masked to one byte so that it never prints more than two digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(i & 255), unsigned((i * 7) & 255), unsigned(i / 3 & 255));
  return text;
}

// The pixmap preview leaves the colours it defines in the program-wide palette from entry 17
// on, in the order of its list; entries before 17 and past the palette's end are never written.
TEST_F(SelectorPreviewTest, PixmapColoursGoIntoTheProgramPaletteFrom17) {
  auto pane = Pane();
  // The pixmap's None entry is expected to take this colour, which is why the first case ends with
  // 0x10, 0x20, 0x30.
  pane->BackgroundColor = 0xFF102030;
  struct Case {
    const char* name;
    std::vector<std::string> colours;
    std::vector<PaletteEntry> expected;  // entries from 17 on; a marker after them
  };
  std::vector<Case> cases = {
      {"named, hex and none", {"red", "#00FF80", "None"}, {{255, 0, 0, 0}, {0, 255, 128, 0}, {0x10, 0x20, 0x30, 0}}},
      {"one colour", {"#0000FF"}, {{0, 0, 255, 0}}},
  };
  // From entry 17 on there is room for 256 - 17 = 239 colours. The first size ends exactly at the
  // last entry; the second has 61 too many, which must be dropped.
  for (size_t n : {239u, 300u}) {
    Case c{n == 239 ? "fills the palette" : "more than the palette holds", {}, {}};
    for (size_t i = 0; i < n; ++i) {
      c.colours.push_back(HexColour(i));
      // Repeats the arithmetic of HexColour, so the two have to change together.
      if (i < 239) c.expected.push_back({uint8_t(i & 255), uint8_t((i * 7) & 255), uint8_t(i / 3 & 255), 0});
    }
    cases.push_back(c);
  }
  // No colour in the cases equals this value, so an entry that still holds it was not written.
  const PaletteEntry marker{1, 2, 3, 0};
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(AppPalette());
    // Wipes what the previous case left, since the palette outlives each file shown.
    AppPalette()->entries.fill(marker);
    // A refresh rebuilds only for another path.
    const std::string file = dir_.File("colours" + std::to_string(made++) + ".xpm");
    WriteText(file, PixmapText(c.colours));
    pane->FileListChange(file);
    ASSERT_EQ(pane->Tiles().size(), 1u);
    const auto& entries = AppPalette()->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      // Entry 17 is the first colour, so k is 0 there. Below 17 the unsigned subtraction wraps
      // round to a huge number, which is why i is tested before k is used. With three colours,
      // entries 17 to 19 are compared with them and all others with the marker.
      const size_t k = i - 17;
      const PaletteEntry want = i >= 17 && k < c.expected.size() ? c.expected[k] : marker;
      EXPECT_EQ(entries[i], want) << i;
    }
  }
  // Before start-up there is no program palette to write into.
  StoreXpmPreviewColors({});
  // Nothing is compared here: the calls only have to return when there are no colours or no
  // palette. The palette is started again afterwards for whatever runs next.
  EndAppPalette();
  StoreXpmPreviewColors({0xFF00FF});
  StartAppPalette();
}

TEST_F(SelectorPreviewTest, RefreshRebuildsOnlyForAnotherPath) {
  auto pane = Pane();
  const std::string file = Write("one.ico", previews::SolidIcon(16, 0x00FF00));
  pane->ShowFile(file);
  ASSERT_EQ(pane->Tiles().size(), 1u);
  // A refresh for the path already in FName does not leave the old tiles standing; it empties the
  // pane and its caption.
  pane->FileListChange(file);
  EXPECT_TRUE(pane->Tiles().empty());
  EXPECT_EQ(pane->PanelCaption->text().toStdString(), "");
  // The same file named in other letter case is another path to the comparison.
  const std::string upper = dir_.File("ONE.ICO");
  // Relies on a file system that tells letter case apart. Otherwise both names would mean one
  // file, and copying a file onto itself throws.
  fs::copy_file(file, upper);
  pane->FileListChange(upper);
  EXPECT_EQ(pane->Tiles().size(), 1u);
  EXPECT_EQ(pane->PanelCaption->text().toStdString(), " Icon 1 out of 1  16 x 16 x 16M");
  // Listing tiles selects none of them, even though the caption already describes the first.
  EXPECT_EQ(pane->TileIndex, -1);
}

// Every image of every group of a windres-built DLL shows as wrestool and PIL read it.
TEST_F(SelectorPreviewTest, ModuleTilesMatchWrestoolAndPil) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  const std::string dll = BuiltTestModules().dll64;
  const std::string out = dir_.File("groups");
  fs::create_directories(out);
  // Resource type 14 is the icon group, and wrestool writes each group out as an .ico file that
  // PIL can open.
  ASSERT_EQ(RunCommand("wrestool -x -t14 -o '" + out + "' '" + dll + "'"), 0);
  std::vector<previews::PilImage> expected;
  // A folder is listed in no fixed order, so the references cannot be paired with tiles by
  // position. Each tile is instead compared with every reference of its size until one agrees.
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == ".ico")
      for (auto& image : previews::PilIconImages(e.path().string())) expected.push_back(image);
  ASSERT_FALSE(expected.empty());

  for (bool saveMode : {false, true}) {
    auto pane = Pane(saveMode, 400);
    // Transparent pixels should show this grey. It is repeated below as 0x808080 and, for a single
    // channel, as 0x80.
    pane->BackgroundColor = 0xFF808080;
    pane->ShowFile(dll);
    const auto& tiles = pane->Tiles();
    EXPECT_EQ(tiles.size(), expected.size()) << saveMode;
    for (const TMFImage* tile : tiles) {
      const uint32_t tag = pane->TileTagOf(tile);
      const TBitmap& picture = const_cast<TMFImage*>(tile)->Picture().Bitmap();
      bool matched = false;
      for (const auto& pil : expected) {
        if (pil.width != picture.Width() || pil.height != picture.Height()) continue;
        // Partial alpha is mixed only for tiles whose tag has 31 in its low 16 bits, and only when
        // the pane is not in save mode. Elsewhere, any alpha above zero shows the full colour.
        const bool blend = !saveMode && (tag & 0xFFFF) == 31;
        // Two-colour images show the colours of their table, as Pillow reads them.
        bool same = true;
        for (int y = 0; y < pil.height && same; ++y)
          for (int x = 0; x < pil.width && same; ++x) {
            const uint32_t p = pil.rgba[size_t(y) * pil.width + x];
            const uint32_t a = p >> 24;
            uint32_t want = 0x808080;
            if (a != 0 && !blend) want = p & 0xFFFFFF;
            if (a != 0 && blend) {
              // Mixes one channel with the grey and drops the fraction, which the pane has to
              // match exactly. For f = 255 and a = 128 it gives (32640 + 16256) / 255 = 191.
              auto mix = [a](uint32_t f) { return (f * a + 0x80 * (255 - a)) / 255; };
              want = mix((p >> 16) & 255) << 16 | mix((p >> 8) & 255) << 8 | mix(p & 255);
            }
            same = (picture.PixelColor(x, y) & 0xFFFFFF) == want;
          }
        matched = matched || same;
      }
      EXPECT_TRUE(matched) << "tile " << TileTagWidth(tag) << " x " << TileTagHeight(tag) << " save " << saveMode;
    }
  }
}

TEST_F(SelectorPreviewTest, EscapeEndsAGroupListingAtAGroupBoundary) {
  REQUIRE_MODULE_TOOLS();
  const std::string dll = BuiltTestModules().dll64;
  // An uninterrupted listing first, to know how many tiles the whole DLL gives in a pane of the
  // same width.
  auto full = Pane(false, 400);
  full->ShowFile(dll);
  const size_t all = full->Tiles().size();

  auto pane = Pane(false, 400);
  int steps = 0;
  pane->OnListingStep = [&] {
    EXPECT_TRUE(pane->ProgressGauge->isVisibleTo(pane.get()));
    if (++steps == 2) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      // sendEvent delivers the key before it returns, so the listing sees the stop as soon as this
      // step ends. A posted event would wait for the event loop.
      QApplication::sendEvent(pane.get(), &escape);
    }
  };
  pane->ShowFile(dll);
  EXPECT_TRUE(pane->StopListing);
  // No step follows the one that sent Escape. The tiles listed until then stay, and the DLL must
  // hold more groups than that for the count to fall short.
  EXPECT_EQ(steps, 2);
  EXPECT_GT(pane->Tiles().size(), 0u);
  EXPECT_LT(pane->Tiles().size(), all);
  EXPECT_FALSE(pane->ProgressGauge->isVisibleTo(pane.get()));
}

TEST_F(SelectorPreviewTest, ShellIconsStandInWhenNoGroupIsFound) {
  REQUIRE_MODULE_TOOLS();
  const std::string dll = dir_.File("strings.dll");
  // A DLL with one string and no icon at all, so its resource tables are readable but name no icon
  // group.
  ASSERT_EQ(BuildDll(dir_.Path(), "STRINGTABLE\n{\n 1, \"one\"\n}\n", dll, true), "");
  auto pane = Pane(false, 400);
  // Replaces the shell's answers with four plain green icons, so the result does not depend on the
  // system's own icons.
  pane->CountModuleIcons = [](const std::string&) { return 4; };
  pane->ExtractModuleIcon = [](const std::string&, int) {
    TBitmap32 b;
    b.SetSize(32, 32);
    b.Clear(0xFF00FF00);
    return b;
  };
  // The click lists the groups the resource tables give: none.
  pane->ShowFile(dll);
  EXPECT_TRUE(pane->Tiles().empty());
  // The refresh shows the shell's icons instead.
  pane->FName.clear();
  pane->FileListChange(dll);
  ASSERT_EQ(pane->Tiles().size(), 4u);
  for (const TMFImage* tile : pane->Tiles()) {
    // The two upper bytes are 0x20, the 32 x 32 of the caption.
    EXPECT_EQ(pane->TileTagOf(tile), 0x2020000Fu);
    EXPECT_EQ(TilePixel(tile, 5, 5), 0x00FF00u);
  }
  EXPECT_EQ(pane->PanelCaption->text().toStdString(), " Icon 1 out of 4  32 x 32 x 16");

  // A file that is no executable at all is reported and shows nothing.
  messages_.alerts.clear();
  // Only the first two bytes of an executable. The replaced shell calls would still offer four
  // icons, so an empty pane shows that a file which cannot be read does not get them.
  pane->FileListChange(Write("odd.dll", {'M', 'Z'}));
  EXPECT_TRUE(pane->Tiles().empty());
  EXPECT_FALSE(messages_.alerts.empty());
}

TEST_F(SelectorPreviewTest, LibraryTilesShowTheirOpaqueColoursWhateverTheCorner) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  // Opaque yellow everywhere, the corner included, with a blue middle; and the same image
  // whose corner pixel is transparent.
  for (bool transparentCorner : {false, true}) {
    // The corner has the same yellow as most of the image. If the corner's colour were taken for
    // the transparent one, all the yellow would vanish into the grey background, so one image has
    // an opaque corner and the other a transparent one.
    auto record = fixtures::PatternRecord(32, 32, 256, 1);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        record->Image.SetPixel(x, y, x >= 12 && x < 20 && y >= 12 && y < 20 ? 0xFF0000FFu : 0xFFFFFF00u);
    if (transparentCorner) record->Image.SetPixel(0, 0, 0x00000000u);
    doc.Images.Append(std::move(record));
  }
  ASSERT_TRUE(WriteIconLibrary(doc, dir_.File("yellow.icl"), {}, messages_));
  auto pane = Pane(false, 200);
  pane->BackgroundColor = 0xFF808080u;
  pane->ShowFile(dir_.File("yellow.icl"));
  const auto& tiles = pane->Tiles();
  ASSERT_EQ(tiles.size(), 2u);
  for (size_t i = 0; i < tiles.size(); ++i) {
    // Grabs what the tile really draws, not the picture it holds, so that wrong transparency
    // shows. With a frame of 2, the point (8, 8) is picture pixel (6, 6) in the yellow and (18,
    // 18) is (16, 16) in the blue square.
    const QImage shown = tiles[i]->grab().toImage();
    // The tile draws its 32 x 32 picture inside its 36 x 36 frame; sample well inside.
    EXPECT_EQ(shown.pixel(8, 8) & 0xFFFFFF, 0xFFFF00u) << "tile " << i;
    EXPECT_EQ(shown.pixel(18, 18) & 0xFFFFFF, 0x0000FFu) << "tile " << i;
  }
}

TEST_F(SelectorPreviewTest, ActualSizeListingOfALibrary) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  doc.Images.Append(fixtures::PatternRecord(16, 16, 16, 1));
  doc.Images.Append(fixtures::PatternRecord(48, 48, 256, 2));
  ASSERT_TRUE(WriteIconLibrary(doc, dir_.File("pair.icl"), {}, messages_));

  auto pane = Pane(false, 200);
  pane->ActualSize1Click();
  ASSERT_TRUE(pane->ActualSize);
  pane->ShowFile(dir_.File("pair.icl"));
  const auto& tiles = pane->Tiles();
  ASSERT_EQ(tiles.size(), 2u);
  // In actual size all tiles take the size of the largest image, 48 + 4 = 52, even the 16 x 16
  // one. The step is 52 plus a gap of 4, so the second tile starts at 66.
  EXPECT_EQ(tiles[0]->geometry(), QRect(10, 10, 52, 52));
  EXPECT_EQ(tiles[1]->geometry(), QRect(66, 10, 52, 52));
  EXPECT_EQ(pane->TileTagOf(tiles[1]), TileTag(48, 48, 256));
  EXPECT_EQ(pane->Caption, dir_.File("pair.icl"));
  // The re-layout keeps the listing's step until another file is clicked.
  pane->resize(130, 200);
  QApplication::processEvents();
  // The second tile moves down by the same step of 56, from 10 to 66.
  EXPECT_EQ(tiles[1]->pos(), QPoint(10, 66));

  pane->ActualSize1Click();
  pane->ShowFile(dir_.File("pair.icl"));
  ASSERT_EQ(pane->Tiles().size(), 2u);
  // With actual size off, the 48 x 48 image is back in a 36 x 36 tile and the step is 40 again.
  EXPECT_EQ(pane->Tiles()[1]->geometry(), QRect(50, 10, 36, 36));
  EXPECT_EQ(pane->ListTileWidth, 32);

  // A library whose groups name more images than it holds lists the images it has.
  auto bytes = ReadBytes(dir_.File("pair.icl"));
  // Looks for the header of an icon group: three 16-bit little-endian numbers, a reserved 0, the
  // type 1 and a count of 1. Raising the low byte of the count leaves the length of the file as it
  // was.
  for (size_t i = 0; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0 && bytes[i + 4] == 1 &&
        bytes[i + 5] == 0) {
      bytes[i + 4] = 5;  // the first group claims five entries
      break;
    }
  const std::string bad = Write("over.icl", bytes);
  pane->ActualSize = true;
  pane->ShowFile(bad);
  EXPECT_LE(pane->Tiles().size(), 2u);
}

}  // namespace

namespace {

// The pane renders its three kinds of tiles; pictures of them for review are written when
// TESS_SCREENSHOT_DIR names a folder (tests/browse/screenshot_previews.sh).
// A large JPEG is decoded only as large as the pane needs; it must show as the same picture in
// the same place as a PNG of it, which is decoded whole.
TEST_F(SelectorPreviewTest, ALargeJpegShowsAsTheWholePictureDoes) {
  ImageFrame quarters(1200, 900);
  const TColor32 colours[4] = {MakeColor32(255, 0, 0), MakeColor32(0, 255, 0), MakeColor32(0, 0, 255),
                               MakeColor32(255, 255, 255)};
  for (int y = 0; y < 900; ++y)
    for (int x = 0; x < 1200; ++x) quarters.pixels[size_t(y) * 1200 + x] = colours[(y >= 450 ? 2 : 0) + (x >= 600)];
  RasterImage picture(std::move(quarters), 24);
  // High quality keeps the JPEG's own losses well inside the tolerance used below.
  picture.options.jpegQuality = 95;
  const std::string jpeg = Write("large.jpg", EncodeImage(picture, ".jpg"));
  const std::string png = Write("large.png", EncodeImage(picture, ".png"));
  auto pane = Pane();
  // Returns a copy in one fixed format, so the first result survives the pane moving on to the
  // second file and both can be compared pixel by pixel.
  auto shown = [&](const std::string& path) {
    pane->ShowFile(path);
    QApplication::processEvents();
    return pane->ImageViewer->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage fromJpeg = shown(jpeg), fromPng = shown(png);
  ASSERT_FALSE(fromPng.isNull());
  // The pane is far smaller than the picture, so the JPEG is decoded reduced.
  ASSERT_GT(pane->ImageViewer->width(), 0);
  ASSERT_LE(pane->ImageViewer->width() * 2, 1200);
  ASSERT_LE(pane->ImageViewer->height() * 2, 900);
  EXPECT_EQ(fromJpeg.size(), fromPng.size());
  EXPECT_LE(fromJpeg.width(), pane->ImageViewer->width());
  EXPECT_LE(fromJpeg.height(), pane->ImageViewer->height());
  const int w = fromPng.width(), h = fromPng.height();
  for (int q = 0; q < 4; ++q) {
    // Samples the middle of each quarter, away from the edges where scaling and JPEG blend
    // colours. For q = 1 that is three quarters across and one quarter down.
    const int x = q % 2 ? w * 3 / 4 : w / 4, y = q / 2 ? h * 3 / 4 : h / 4;
    const QRgb a = fromJpeg.pixel(x, y), b = fromPng.pixel(x, y);
    // The three channel differences are added up, so 24 allows an average of 8 for each.
    EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 24)
        << q << std::hex << ": " << a << " " << b;
  }
}

TEST_F(SelectorPreviewTest, Screenshot) {
  // Null when the variable is not set. The panes are then still drawn and checked, but no picture
  // is saved.
  const char* folder = std::getenv("TESS_SCREENSHOT_DIR");
  auto shoot = [&](TSelectorPreview& pane, const std::string& name) {
    QApplication::processEvents();
    const QPixmap picture = pane.grab();
    EXPECT_FALSE(picture.isNull()) << name;
    if (folder != nullptr) {
      EXPECT_TRUE(picture.save(QString::fromStdString(std::string(folder) + "/" + name)));
    }
  };
  auto icons = Pane(false, 220);
  icons->BackgroundColor = 0xFFFFFFE0;
  icons->ShowFile(Write("every.ico", fixtures::IconFile(1, previews::EveryDepthEntries())));
  // Marks two tiles so that the picture shows marked and unmarked ones side by side.
  icons->Image1Click(icons->Tiles()[1]);
  icons->Image1Click(icons->Tiles()[4]);
  shoot(*icons, "preview_icons.png");

  auto ani = Pane(false, 220);
  std::vector<std::vector<uint8_t>> frames;
  for (uint32_t c : {0xCC2200u, 0x22AA44u, 0x2244CCu}) frames.push_back(previews::SolidIcon(32, c, 2));
  ani->ShowFile(Write("three.ani", previews::AniFile({3, {6, 6, 12}, {}, frames, {}})));
  shoot(*ani, "preview_animation.png");

  // The program is looked for first, so the modules are not asked for where windres is missing.
  if (HaveProgram(kWindres) && BuiltTestModules().ok) {
    auto module = Pane(false, 220);
    module->ShowFile(BuiltTestModules().dll64);
    shoot(*module, "preview_module.png");
  }
}

}  // namespace
