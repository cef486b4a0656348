// Before any Qt header: Qt defines "slots", a member name of the library layout.
#include "formats/icon_library.h"
// clang-format off
#include "browse/skin_picture_dialog.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <map>
#include <sstream>

#include "common/app_palette.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "tests/browse/skin_test_helpers.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using fixtures::BmpImage;
using fixtures::IconFile;
using fixtures::MakeEntry;

// Builds a repeatable test image: the same size, depth and seed give the same pixels, and another
// seed gives others. Up to 8 bits the pixels are palette indices, at 24 bits plain colours, and at
// 32 bits colours with alpha.
BmpImage Pattern(int size, int bits, int seed) {
  BmpImage image(size, size, bits);
  if (bits == 1) image.palette = {{0, 0, 0}, {255, 255, 255}};  // monochrome is black and white
  // The casts wrap modulo 256, which keeps every entry in range: with seed 1, entry 2 is 75, 182,
  // 229, and from entry 20 on the third value would be negative without the wrap.
  if (bits > 1 && bits <= 8)
    for (int i = 0; i < (1 << bits); ++i)
      image.palette.push_back({uint8_t(i * 37 + seed), uint8_t(i * 91), uint8_t(255 - i * 13)});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The remainder keeps an index inside its palette. With 4 bits and seed 1, the pixel at x 2,
      // y 1 gives 14 + 13 + 1 = 28, and 28 % 16 is index 12.
      uint32_t v = uint32_t(x * 7 + y * 13 + seed);
      if (bits <= 8)
        image.pixels.push_back(v % (1u << bits));
      else if (bits == 24)
        image.pixels.push_back((v * 2654435761u) & 0xFFFFFF);
      else  // alpha 0, partial and full
        image.pixels.push_back(((x + y) % 3 == 0 ? 0u : (x % 2 ? 0x80000000u : 0xFF000000u)) |
                               ((v * 2654435761u) & 0xFFFFFF));
      // Masks out a slanted fifth of the pixels: x 0 and 5 in row 0, x 3 and 8 in row 1. At 32
      // bits the mask stays empty, so that alpha alone decides what is see-through.
      image.andBits.push_back(bits != 32 && (x + 2 * y) % 5 == 0);
    }
  return image;
}

// Copies the first entries into a vector that can be compared with a short expected list. The
// count must not exceed kImageIndexCount.
std::vector<int> Indices(const std::array<int, kImageIndexCount>& all, size_t count) {
  return std::vector<int>(all.begin(), all.begin() + count);
}

// Unused places hold -1. Together with Indices this checks the whole array, so an index left over
// from an earlier call would show.
bool AllUnsetFrom(const std::array<int, kImageIndexCount>& all, size_t from) {
  return std::all_of(all.begin() + from, all.end(), [](int v) { return v == -1; });
}

class SkinPictureDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ActualSize setting lives outside the dialog object, so a value written by one test would
    // otherwise reach the next.
    RegIniFile(kSettingsKey).EraseSection("Browser");
    // Previews write into the program palette, which therefore needs a fresh start for each test.
    StartAppPalette();
    dialog_.Filter = "All|*.*|Icons|*.ico";
    dialog_.InitialDir = dir_.Path();
  }
  // The tests call this before Execute, so that the form finds the setting when it previews a
  // file.
  void SetActualSize(bool on) { RegIniFile(kSettingsKey).WriteBool("Browser", "ActualSize", on); }
  // Selects a file of the folder (which previews it) and gives the form.
  static TspOpenPictureDlgForm* Select(QWidget* w, const QString& name) {
    auto* form = qobject_cast<TspOpenPictureDlgForm*>(w);
    EXPECT_NE(form, nullptr);
    // The name can be found only once the folder has been read. The tests look at the tiles right
    // after this helper returns, so selecting has to finish the preview before it comes back.
    form->FileList->WaitForListing(kTestPatienceMs);
    form->FileList->SelectItem(form->FileList->FindItem(name));
    return form;
  }
  // Writes an icon file into the test folder, replacing one of the same name, and returns its full
  // path.
  std::string Icon(const std::string& name, const std::vector<fixtures::Entry>& entries) {
    WriteBytes(dir_.File(name), IconFile(1, entries));
    return dir_.File(name);
  }

  TempDir dir_;
  TspSkinOpenPictureDialog dialog_;
};

TEST_F(SkinPictureDialogTest, CancelAndAcceptWithoutTilesGiveTheResetIndicesAndSizesAreKept) {
  Icon("four.ico", {MakeEntry(Pattern(16, 4, 1)), MakeEntry(Pattern(32, 8, 2))});
  // Filled with a value that neither a reset nor a click would give here, so leftovers can be told
  // apart from results.
  dialog_.ImageIndices.fill(7);
  WhenModal([&](QWidget* w) {
    auto* form = Select(w, "four.ico");
    EXPECT_EQ(form->size(), QSize(550, 290));
    EXPECT_EQ(form->PreviewPanel->width(), 190);
    EXPECT_EQ(form->windowTitle(), "Open picture");
    // The click selects image 1, yet the cancelled call must report the reset state: 0 in first
    // place and -1 in all the others.
    form->TileClick(form->Tiles()[1]);
    form->resize(640, 350);
    // Set after the window's resize, because a resize lays the splitter out again and could change
    // the width of 240.
    form->Splitter->setSizes({300, 240});
    form->StretchButton->setChecked(true);
    form->reject();
  });
  EXPECT_FALSE(dialog_.Execute());
  EXPECT_EQ(dialog_.ImageIndices[0], 0);
  EXPECT_TRUE(AllUnsetFrom(dialog_.ImageIndices, 1));
  EXPECT_EQ(dialog_.DialogWidth, 640);
  EXPECT_EQ(dialog_.PreviewWidth, 240);
  EXPECT_TRUE(dialog_.StretchState);
  WhenModal([&](QWidget* w) {
    auto* form = Select(w, "four.ico");
    EXPECT_EQ(form->size(), QSize(640, 350));
    EXPECT_EQ(form->PreviewPanel->width(), 240);
    EXPECT_TRUE(form->StretchButton->isChecked());
    // Opened without a click on a tile, so the result is the reset state again: image 0 alone.
    form->OpenButton->click();
  });
  ASSERT_TRUE(dialog_.Execute());
  EXPECT_EQ(dialog_.FileName, dir_.File("four.ico"));
  EXPECT_EQ(dialog_.ImageIndices[0], 0);
  EXPECT_TRUE(AllUnsetFrom(dialog_.ImageIndices, 1));
}

TEST_F(SkinPictureDialogTest, ClickedTilesBecomeTheImageIndicesAndASecondClickDeselects) {
  Icon("four.ico", {MakeEntry(Pattern(16, 4, 1)), MakeEntry(Pattern(24, 8, 2)), MakeEntry(Pattern(32, 24, 3)),
                    MakeEntry(Pattern(48, 32, 4))});
  WhenModal([&](QWidget* w) {
    auto* form = Select(w, "four.ico");
    ASSERT_EQ(form->Tiles().size(), 4u);
    EXPECT_FALSE(form->PictureView->isVisible());
    // Tile 0 is clicked twice and ends up unselected, which leaves tiles 1 and 3.
    for (int i : {1, 3, 0, 0}) form->TileClick(form->Tiles()[i]);
    EXPECT_EQ(form->Tiles()[0]->Shape(), TMFImageType::mfClear);
    EXPECT_EQ(form->Tiles()[3]->Shape(), TMFImageType::mfDepressed);
    int index = 0, found = -1;
    // The search starts at index, puts the selected tile in found and moves index just past it.
    // From 0 it skips the unselected tile 0, finds 1 and leaves 2, ready for the next call.
    EXPECT_TRUE(form->NextSelectedTile(index, found));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(index, 2);
    // Tiles from (10, 10), each its image's size + 4, 8 pixels past the image apart.
    EXPECT_EQ(form->Tiles()[0]->geometry(), QRect(10, 10, 20, 20));
    // 10 + 16 + 8 is 34: the step is counted from the image's width, not from the tile's 20.
    EXPECT_EQ(form->Tiles()[1]->pos(), QPoint(34, 10));
    form->OpenButton->click();
  });
  ASSERT_TRUE(dialog_.Execute());
  EXPECT_EQ(Indices(dialog_.ImageIndices, 2), (std::vector<int>{1, 3}));
  EXPECT_TRUE(AllUnsetFrom(dialog_.ImageIndices, 2));
}

TEST_F(SkinPictureDialogTest, StatusLineCountsTilesAndWithActualSizeGivesSizeAndDepth) {
  struct Case {
    bool actualSize;
    int bits;
    QString status;
  } cases[] = {
      {true, 24, " Icon 2 out of 3  48 x 48 x 16M"},
      {true, 32, " Icon 2 out of 3  48 x 48 x 16M (32 bit XP)"},
      {true, 4, " Icon 2 out of 3  48 x 48 x 16"},
      {true, 1, " Icon 2 out of 3  48 x 48 x 2"},
      {false, 24, " Icon 2 out of 3"},
  };
  for (const Case& c : cases) {
    SetActualSize(c.actualSize);
    // The same file is written again in each pass, and only the depth of its second image changes.
    // The status line counts from 1, so a click on Tiles()[1] reads as icon 2.
    Icon("three.ico", {MakeEntry(Pattern(16, 8, 1)), MakeEntry(Pattern(48, c.bits, 2)), MakeEntry(Pattern(32, 4, 3))});
    WhenModal([&](QWidget* w) {
      auto* form = Select(w, "three.ico");
      EXPECT_EQ(form->ActualSize(), c.actualSize);
      form->TileClick(form->Tiles()[1]);
      EXPECT_EQ(form->StatusLabel->text(), c.status);
      form->reject();
    });
    dialog_.Execute();
  }
}

TEST_F(SkinPictureDialogTest, AnimationShowsOneTileAndOtherFilesThePicture) {
  // A one-frame animated cursor: RIFF ACON with anih and one icon frame.
  std::vector<uint8_t> frame = IconFile(2, {MakeEntry(Pattern(32, 4, 5))});
  // Appends one RIFF chunk: four letters, the length, then the body. An odd body gets a padding
  // byte that the length does not count.
  auto chunk = [](std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    fixtures::PutU32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
  };
  std::vector<uint8_t> anih;
  // Nine 32-bit values, and the first is the header's own size: 9 * 4 = 36 bytes.
  for (uint32_t v : {36u, 1u, 1u, 0u, 0u, 0u, 0u, 10u, 1u}) fixtures::PutU32(anih, v);
  std::vector<uint8_t> frames = {'f', 'r', 'a', 'm'};
  chunk(frames, "icon", frame);
  std::vector<uint8_t> body = {'A', 'C', 'O', 'N'};
  chunk(body, "anih", anih);
  // Built from the inside out, because each chunk stores the length of its finished body. LIST and
  // RIFF bodies begin with their four-letter type, here "fram" and "ACON".
  chunk(body, "LIST", frames);
  std::vector<uint8_t> ani;
  chunk(ani, "RIFF", body);
  WriteBytes(dir_.File("wait.ani"), ani);
  QImage bmp(20, 10, QImage::Format_RGB32);
  bmp.fill(Qt::red);
  bmp.save(QString::fromStdString(dir_.File("red.bmp")));
  WhenModal([&](QWidget* w) {
    auto* form = Select(w, "wait.ani");
    ASSERT_EQ(form->Tiles().size(), 1u);
    // The 32 x 32 frame has a border of 2 on each side, which makes 36.
    EXPECT_EQ(form->Tiles()[0]->geometry(), QRect(10, 10, 36, 36));
    EXPECT_EQ(TileTagWidth(form->Tiles()[0]->Tag), 32);
    EXPECT_EQ(TileTagColors(form->Tiles()[0]->Tag), 16);
    EXPECT_FALSE(form->PictureView->isVisibleTo(form));
    EXPECT_EQ(form->size(), QSize(550, 290));  // the window keeps its size
    form->FileList->SelectItem(form->FileList->FindItem("red.bmp"));
    // Switching to a plain picture has to remove the tiles of the file before it as well as show
    // the picture view.
    EXPECT_TRUE(form->Tiles().empty());
    EXPECT_TRUE(form->PictureView->isVisibleTo(form));
    EXPECT_EQ(form->PictureView->Picture().size(), QSize(20, 10));
    form->reject();
  });
  dialog_.Execute();
}

TEST_F(SkinPictureDialogTest, SaveModeRewritesTheExtensionToTheChosenType) {
  TspSkinSavePictureDialog save;
  save.InitialDir = dir_.Path();
  save.Filter = "Bitmaps|*.bmp|Icons|*.ico|Libraries|*.KELL|Any|*";
  struct {
    int filter;
    QString typed, shown;
  } cases[] = {{1, "picture.bmp", "picture.ico"},
               {2, "picture.bmp", "picture.KELL"},
               {3, "picture.bmp", "picture.bmp"},
               {1, "noext", "noext.ico"}};
  WhenModal([&](QWidget* w) {
    auto* form = qobject_cast<TspOpenPictureDlgForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Save file");
    for (const auto& c : cases) {
      // Back to the first filter before the name is typed: a combo box reports only a real change
      // of index, and this switch may itself rewrite the old name.
      form->FilterBox->setCurrentIndex(0);
      form->NameEdit->setText(c.typed);
      form->FilterBox->setCurrentIndex(c.filter);
      // The extension is taken from the mask as written, so "KELL" keeps its capitals. A name
      // without an extension gets one, and the mask "*" has none to give, so the name stays.
      EXPECT_EQ(form->NameEdit->text(), c.shown) << c.filter;
    }
    form->NameEdit->setText("last.bmp");
    form->OpenButton->click();
  });
  ASSERT_TRUE(save.Execute());
  // The filter still stands on icons from the last case, yet "last.bmp" comes back as typed: only
  // a change of filter rewrites the extension, not the Save button.
  EXPECT_EQ(save.FileName, dir_.File("last.bmp"));
}

TEST_F(SkinPictureDialogTest, SixteenColourPreviewLeavesItsColoursInTheProgramPalette) {
  BmpImage image = Pattern(16, 4, 9);
  WriteBytes(dir_.File("sixteen.ico"), IconFile(1, {MakeEntry(image)}));
  PreviewList list =
      PreviewIconData(ReadBytes(dir_.File("sixteen.ico")).data(), fs::file_size(dir_.File("sixteen.ico")));
  ASSERT_EQ(list.Records.size(), 1u);
  for (int i = 0; i < 256; ++i) {
    // Red goes into the lowest byte, as in every TColor. The icon fills the first 16 places and
    // the other 240 must be 0.
    TColor want = i < 16 ? TColor(image.palette[i][0] | (image.palette[i][1] << 8) | (image.palette[i][2] << 16)) : 0;
    EXPECT_EQ(AppPaletteColor(i), want) << i;
  }
}

TEST_F(SkinPictureDialogTest, DamagedIconKeepsTheTilesReadAndReportsTheError) {
  std::vector<uint8_t> bytes = IconFile(1, {MakeEntry(Pattern(16, 8, 1)), MakeEntry(Pattern(32, 24, 2))});
  // The second image holds 3072 bytes of pixels and 128 of mask, so the cut falls inside its data
  // and the first image stays whole.
  bytes.resize(bytes.size() - 200);
  WriteBytes(dir_.File("cut.ico"), bytes);
  // Has to exist before the dialog runs, so that the alert raised by the preview is collected for
  // the checks below.
  ScriptedMessages script;
  WhenModal([&](QWidget* w) {
    auto* form = Select(w, "cut.ico");
    EXPECT_EQ(form->Tiles().size(), 1u);
    form->reject();
  });
  dialog_.Execute();
  ASSERT_EQ(script.alerts.size(), 1u);
  EXPECT_NE(script.alerts[0].text.find("cut.ico"), std::string::npos);
}

// Tiles against an independent reader: PIL's pixels, with see-through ones in silver. The
// images lie in reverse order, so the first image's data starts far beyond byte 255.
TEST_F(SkinPictureDialogTest, TilePixelsMatchPillowForEveryDepthAndPng) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  std::vector<uint32_t> pngPixels;
  for (int i = 0; i < 20 * 20; ++i) pngPixels.push_back(i % 4 == 0 ? 0 : (0xFF000000u | uint32_t(i * 911)));
  fixtures::Entry png;
  png.data = fixtures::PngBytes(20, 20, pngPixels);
  png.width = png.height = 20;
  png.word1 = 1;
  png.word2 = 32;
  std::vector<fixtures::Entry> entries = {MakeEntry(Pattern(8, 1, 1)),   MakeEntry(Pattern(12, 4, 2)),
                                          MakeEntry(Pattern(16, 8, 3)),  MakeEntry(Pattern(24, 24, 4)),
                                          MakeEntry(Pattern(32, 32, 5)), png};
  std::vector<uint8_t> bytes = fixtures::IconFileReversedData(1, entries);
  std::string file = dir_.File("depths.ico");
  WriteBytes(file, bytes);
  // Bytes 18 and 19 are the low half of the first image's data offset: a header of 6 bytes, then
  // 12 bytes into the first directory entry. A reader that used only one byte of it would fail
  // here.
  ASSERT_GT(bytes[18] | (bytes[19] << 8), 255);
  PreviewList list = PreviewIconData(bytes.data(), bytes.size());
  ASSERT_TRUE(list.Error.empty()) << list.Error;
  ASSERT_EQ(list.Records.size(), entries.size());
  std::string script = dir_.File("dump.py");
  WriteText(script,
            "import sys\nfrom PIL import IcoImagePlugin\n"
            "f = IcoImagePlugin.IcoFile(open(sys.argv[1], 'rb'))\n"
            "for i in range(len(f.entry)):\n"
            "    im = f.frame(i).convert('RGBA')\n"
            "    print(im.width, im.height, ' '.join('%02x%02x%02x%02x' % p for p in im.getdata()))\n");
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + script + " " + file, &out), 0);
  // Pillow lists the images by size; every size here is different.
  std::map<int, std::string> pillow;
  std::istringstream all(out);
  // Each line begins with the image's width, and stoi stops at the blank after it, so the width
  // becomes the key.
  for (std::string line; std::getline(all, line);) pillow[std::stoi(line)] = line;
  ASSERT_EQ(pillow.size(), list.Records.size());
  for (const PreviewRecord& rec : list.Records) {
    int w = 0, h = 0;
    std::istringstream lines(pillow[rec.Width]);
    lines >> w >> h;
    ASSERT_EQ(w, rec.Width);
    ASSERT_EQ(h, rec.Height);
    TBitmap32 tile = TilePicture(rec.Image);
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::string rgba;
        lines >> rgba;
        uint32_t v = uint32_t(std::stoul(rgba, nullptr, 16));
        // The script prints red, green, blue and alpha, so the shift drops alpha: 11223380 becomes
        // 0xFF112233. A partly transparent pixel is thus expected in full colour, and only alpha 0
        // turns silver.
        TColor32 want = (v & 0xFF) == 0 ? kTileSilver : (0xFF000000u | (v >> 8));
        // Every mismatch is counted but only the first three are reported, since a wrong stride or
        // row order would otherwise print a line for nearly every pixel.
        if (tile.ScanLine(y)[x] != want && mismatches++ < 3)
          ADD_FAILURE() << w << "x" << h << " at " << x << "," << y << ": " << std::hex << tile.ScanLine(y)[x]
                        << " want " << want;
      }
  }
}

// Libraries and programs: without ActualSize a tile per group standing for all its images,
// with it a tile per image.
TEST_F(SkinPictureDialogTest, LibraryGroupTilesStandForTheirImages) {
  std::vector<LibraryImage> images;
  // Group 0 owns images 0 and 1, group 1 owns images 2 to 4, and group 2 owns image 5. This is why
  // a click on the second group tile gives 2, 3, 4.
  int groups[] = {0, 0, 1, 1, 1, 2};
  int sizes[] = {16, 32, 16, 32, 48, 24};
  for (int i = 0; i < 6; ++i) {
    LibraryImage image;
    image.data = Pattern(sizes[i], 8, i).Bytes();
    image.width = image.height = sizes[i];
    image.colors = 256;
    image.bitCount = 8;
    image.groupKey = groups[i];
    image.name = "G" + std::to_string(groups[i]);
    images.push_back(image);
  }
  std::vector<uint8_t> bytes = BuildDocumentLibrary(images);
  WriteBytes(dir_.File("set.icl"), bytes);
  for (bool actualSize : {false, true}) {
    PreviewList direct = PreviewModuleData(bytes.data(), bytes.size(), false, actualSize);
    ASSERT_TRUE(direct.Error.empty()) << direct.Error;
    ASSERT_EQ(direct.Records.size(), actualSize ? 6u : 3u);
    // With one tile per group, the 32 x 32 image stands for group 1 and its 48 x 48 image is not
    // shown, so the widest tile image is 32.
    EXPECT_EQ(direct.MaxWidth, actualSize ? 48 : 32);
  }
  struct Case {
    bool actualSize;
    size_t tiles;
    int click;
    std::vector<int> indices;
  } cases[] = {{false, 3, 1, {2, 3, 4}}, {true, 6, 4, {4}}};
  for (const Case& c : cases) {
    SetActualSize(c.actualSize);
    // No start name: its preview would run before this check does.
    dialog_.FileName.clear();
    WhenModal([&](QWidget* w) {
      auto* form = Select(w, "set.icl");
      // A wrong count closes the form before leaving the callback, so that Execute returns and the
      // click below never uses an index out of range.
      if (form->Tiles().size() != c.tiles) {
        ADD_FAILURE() << form->Tiles().size() << " tiles";
        form->reject();
        return;
      }
      if (!c.actualSize) {
        // Each group shows its 32 x 32 icon in a 36 x 36 tile, 40 pixels apart.
        EXPECT_EQ(TileTagWidth(form->Tiles()[1]->Tag), 32);
        EXPECT_EQ(form->Tiles()[1]->geometry(), QRect(50, 10, 36, 36));
        // Group 2 has no 32 x 32 image, so its only one, 24 x 24, is shown instead.
        EXPECT_EQ(TileTagWidth(form->Tiles()[2]->Tag), 24);
      }
      form->TileClick(form->Tiles()[c.click]);
      form->OpenButton->click();
    });
    ASSERT_TRUE(dialog_.Execute());
    EXPECT_EQ(Indices(dialog_.ImageIndices, c.indices.size()), c.indices);
    EXPECT_TRUE(AllUnsetFrom(dialog_.ImageIndices, c.indices.size()));
  }
}

TEST(SkinPicturePreview, TileTagsPackSizeAndColourCode) {
  // Width takes the top byte, height the next one, and the colour count less one the low 16 bits:
  // 32, 24 and 257 give 0x20, 0x18 and 0x0100.
  struct {
    int w, h, colors;
    uint32_t tag;
  } cases[] = {{16, 16, 2, 0x10100001},
               {32, 32, 16, 0x2020000F},
               {48, 48, 256, 0x303000FF},
               {32, 24, 257, 0x20180100},
               {255, 64, 32, 0xFF40001F}};
  for (auto c : cases) {
    EXPECT_EQ(PackTileTag(c.w, c.h, c.colors), c.tag);
    EXPECT_EQ(TileTagWidth(c.tag), c.w);
    EXPECT_EQ(TileTagHeight(c.tag), c.h);
    EXPECT_EQ(TileTagColors(c.tag), c.colors);
  }
  uint8_t low[] = {0, 0, 1, 0, 1, 0}, zero[] = {0, 0, 1, 0, 0, 1}, cursorish[] = {1, 1, 0, 0, 0, 0};
  EXPECT_TRUE(IconFileHasPreview(low, 6));
  EXPECT_FALSE(IconFileHasPreview(zero, 6));
  EXPECT_TRUE(IconFileHasPreview(cursorish, 6));
  // Four bytes end before the image count at byte 4, so there is nothing to preview.
  EXPECT_FALSE(IconFileHasPreview(low, 4));
}

TEST(SkinPicturePreview, StreamImageKeepsAlphaAndMarksMaskedWhite) {
  BmpImage image(2, 2, 4);
  for (int i = 0; i < 16; ++i) image.palette.push_back({uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16)});
  // The grey ramp ends at 240, and only pure white under the mask counts as inverting, so the last
  // entry is set to 255.
  image.palette[15] = {255, 255, 255};
  image.pixels = {15, 3, 15, 3};
  image.andBits = {1, 1, 0, 0};
  std::vector<uint8_t> stream = IconFile(1, {MakeEntry(image)});
  PreviewRecord rec;
  ReadIconStreamImage(stream.data(), stream.size(), rec);
  EXPECT_EQ(rec.Image.ScanLine(0)[0], 0x01808080u);  // masked over white: inverts the screen
  EXPECT_EQ(rec.Image.ScanLine(0)[1], 0x00808080u);  // masked: transparent grey
  EXPECT_EQ(rec.Image.ScanLine(1)[0], 0xFFFFFFFFu);
  // Index 3 is 3 * 16 = 0x30 in each channel, opaque because its mask bit is clear.
  EXPECT_EQ(rec.Image.ScanLine(1)[1], 0xFF303030u);
  // The file header and one directory entry take 6 + 16 = 22 bytes, so 30 bytes end inside the
  // image's own header, and the reader must throw instead of reading on.
  std::vector<uint8_t> cut(stream.begin(), stream.begin() + 30);
  EXPECT_THROW(ReadIconStreamImage(cut.data(), cut.size(), rec), Exception);
}

}  // namespace
