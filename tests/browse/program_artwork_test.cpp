// The libraries the program ships: the interface cursors and the starter clip art, read back
// by our own readers and by outside tools.
#include "browse/program_artwork.h"

#include <gtest/gtest.h>

#include <set>

#include "browse/library_list.h"
#include "formats/byte_source.h"
#include "formats/clipart_list.h"
#include "tests/support/test_support.h"

// The library layout names a member "slots", which Qt's keyword macro would rewrite.
#undef slots

namespace {

// One common format lets pictures stored differently compare equal. At 4 bytes a pixel the rows
// have no padding, so the bytes hold nothing but pixels.
std::vector<uint8_t> PixelsOf(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const auto* bits = argb.constBits();
  return std::vector<uint8_t>(bits, bits + argb.sizeInBytes());
}

}  // namespace

TEST(ProgramArtwork, CursorLibraryKeepsEveryHotSpotInItsGroupEntry) {
  const std::vector<ArtworkPicture> cursors = InterfaceCursorPictures();
  // The default cursors must not be the whole list: at least one more has to follow them.
  ASSERT_GT(cursors.size(), size_t(kDefaultInterfaceCursors)) << "alternatives to choose from";
  std::set<std::vector<uint8_t>> distinct;
  for (const ArtworkPicture& c : cursors) {
    EXPECT_EQ(c.Image.size(), QSize(32, 32)) << c.Name;
    EXPECT_TRUE(c.HotX >= 0 && c.HotX < 32 && c.HotY >= 0 && c.HotY < 32) << c.Name;
    // The hot spot lies on or right beside the drawing, never in empty space far from it.
    bool inked = false;
    // Looks at the 5 x 5 pixels around the hot spot and skips those outside the picture. A hot
    // spot at (0, 0) leaves only the 3 x 3 corner, where one pixel that is not fully transparent
    // is enough.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = c.HotX + dx, y = c.HotY + dy;
        if (x >= 0 && y >= 0 && x < 32 && y < 32 && qAlpha(c.Image.pixel(x, y)) > 0) inked = true;
      }
    EXPECT_TRUE(inked) << c.Name;
    // The set drops repeats, so its size falls below the number of cursors as soon as two have the
    // same pixels.
    distinct.insert(PixelsOf(c.Image));
  }
  EXPECT_EQ(distinct.size(), cursors.size()) << "every cursor is a picture of its own";

  const std::vector<uint8_t> bytes = BuildArtworkLibrary(cursors, true);
  MemoryByteSource source(bytes);
  const LibraryLayout layout = ReadLibraryLayout(source);
  ASSERT_TRUE(layout.isNe);
  // The loop indexes both lists with i, so a difference in length has to end the test here.
  ASSERT_EQ(layout.slots.size(), cursors.size());
  for (size_t i = 0; i < cursors.size(); ++i) {
    EXPECT_EQ(layout.slots[i].group, int(i));
    EXPECT_EQ(layout.slots[i].name, cursors[i].Name);
    // For a cursor the planes and bitCount fields of the group entry carry the hot spot's x and y
    // instead of a colour format.
    EXPECT_EQ(layout.slots[i].entry.planes, cursors[i].HotX) << cursors[i].Name;
    EXPECT_EQ(layout.slots[i].entry.bitCount, cursors[i].HotY) << cursors[i].Name;
  }
}

TEST(ProgramArtwork, ClipartLibraryLoadsIntoTheStampList) {
  const std::vector<ArtworkPicture> clipart = StarterClipartPictures();
  EXPECT_GE(clipart.size(), 12u);
  TempDir dir;
  // The same file is read twice below, first as a plain library list and then through the stamp's
  // own loader.
  WriteBytes(dir.File("Tessarine.Icl"), BuildArtworkLibrary(clipart, false));
  LibraryList list;
  const LibraryReadResult read = ReadLibraryList(dir.File("Tessarine.Icl"), list);
  EXPECT_TRUE(read.problem.empty()) << read.problem;
  ASSERT_EQ(list.Items.size(), clipart.size());
  for (size_t i = 0; i < clipart.size(); ++i) EXPECT_EQ(list.Items[i].Name, clipart[i].Name);
  // The stamp's list takes the library's pictures as they were drawn.
  TClipartList stamps;
  // The start picture passed here is 2, which is why the first stamp is compared with clipart[2]
  // further down and not with clipart[0].
  ASSERT_TRUE(LoadClipartFromLibrary(stamps, 0, ClipartLibraryFile("", dir.Path()), 2, true, {}));
  ASSERT_FALSE(stamps.empty());
  const TBitmap32& sun = stamps[0].Bitmap;
  ASSERT_EQ(sun.Width(), 32);
  EXPECT_EQ(sun.Pixel(16, 16), clipart[2].Image.pixel(16, 16));
}

// Type 14 is the Windows resource type for icon groups. The cursor library is extracted by it too,
// so its pictures must be stored as icon groups, not as cursor groups.
TEST(ProgramArtwork, OutsideToolsExtractAndDecodeBothLibraries) {
  ASSERT_TRUE(HaveProgram("wrestool")) << "icoutils is needed";
  TempDir dir;
  WriteBytes(dir.File("interface.cul"), BuildArtworkLibrary(InterfaceCursorPictures(), true));
  WriteBytes(dir.File("Tessarine.Icl"), BuildArtworkLibrary(StarterClipartPictures(), false));
  for (const char* name : {"interface.cul", "Tessarine.Icl"}) {
    // Each library gets a folder of its own, so the *.ico search cannot count pictures of the
    // other one.
    const std::string out = dir.File(std::string(name) + ".out");
    ASSERT_EQ(RunCommand("mkdir -p '" + out + "' && wrestool -x --type=14 -o '" + out + "' '" + dir.File(name) + "'"),
              0);
    // Pillow decodes every extracted group; each picture differs from the others.
    std::string report;
    // The script prints how many different pictures it saw. A wrong size stops it with a failing
    // exit code, while a lost or repeated picture lowers the number compared below.
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import glob,sys\nfrom PIL import Image\nseen=set()\nfor f in "
                         "sorted(glob.glob(sys.argv[1]+'/*.ico')):\n im=Image.open(f).convert('RGBA')\n "
                         "assert im.size==(32,32),f\n seen.add(im.tobytes())\nprint(len(seen))\" '" +
                             out + "'",
                         &report),
              0)
        << report;
    // The exit code was checked first, so the report holds the printed number and not an error
    // text.
    const int distinct = std::stoi(report);
    if (std::string(name) == "interface.cul")
      EXPECT_EQ(distinct, int(InterfaceCursorPictures().size()));
    else
      EXPECT_EQ(distinct, int(StarterClipartPictures().size()));
    EXPECT_GE(distinct, 10) << name;
  }
}

TEST(ProgramArtwork, ResourceCursorsHaveTheLibraryPictures) {
  const std::vector<ArtworkPicture> cursors = InterfaceCursorPictures();
  // The order matters: the id at place i must give the picture at place i of the library. Sorting
  // the ids would break the match.
  const int ids[] = {5462, 5464, 5474, 5469, 5466, 5472, 5468, 5470, 5471, 5467};
  for (int i = 0; i < 10; ++i) {
    std::optional<ArtworkPicture> drawn = InterfaceCursorPictureFor(ids[i]);
    ASSERT_TRUE(drawn) << ids[i];
    EXPECT_EQ(PixelsOf(drawn->Image), PixelsOf(cursors[size_t(i)].Image)) << ids[i];
    EXPECT_EQ(drawn->HotX, cursors[size_t(i)].HotX);
  }
  // Ids outside the table give no picture. 5463 lies between two ids that have one, so a plain
  // range check would not do.
  for (int other : {5461, 5463, 5477, 0}) EXPECT_FALSE(InterfaceCursorPictureFor(other)) << other;
}
