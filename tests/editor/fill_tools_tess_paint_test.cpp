// tess-paint's fill, colour extractor, magnifier and clip-art steps as outside checks use them:
// what one step picks carries to the next, undo gives the opened picture back, a cursor keeps
// the hot spot set, and bad keys fail with a message naming them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/clipart_file.h"
#include "tests/paint/tess_paint_run.h"
#include "tests/support/test_support.h"

using namespace tess_paint_run;

namespace {

uint32_t At(const ImageFrame& f, int x, int y) { return f.At(x, y); }

}  // namespace

TEST(FillToolsTessPaint, PickedColoursCarryOnAndUndoGivesThePictureBack) {
  TempDir dir;
  const std::string start = dir.File("start.png");
  ASSERT_EQ(RunTessPaint(dir, {"new:12x12:#ffffffff", start, "pencil points=0,5;11,5 color=#3050a0",
                               "pencil points=2,9;2,9 color=#a0c0e080"})
                .exitCode,
            0);
  const ImageFrame picture = ReadPngFile(start);
  // The first step picks the line's colour; the fill then lays it.
  ImageFrame f = Paint(dir, start, {"color-extracter-tool points=4,5", "fill-tool points=1,1"});
  EXPECT_EQ(At(f, 1, 1), 0xFF3050A0u);
  EXPECT_EQ(At(f, 1, 8), 0xFFFFFFFFu) << "the line bounds the fill";
  // The paper colour picked with its alpha; a transparent fill then lays its colour at alpha 0.
  f = Paint(dir, start,
            {"color-extracter-tool variant=trans-color-extractor points=2,9", "fill-tool points=1,1 transparent=left"});
  EXPECT_EQ(At(f, 1, 1), 0x00A0C0E0u);
  // Undo after a fill gives the picture back.
  f = Paint(dir, start, {"fill-tool points=1,1 color=#ff0000 intensity=100", "undo"});
  EXPECT_EQ(PixelsOf(f), PixelsOf(picture));
  // The magnifier changes only the run's view.
  f = Paint(dir, start, {"magnify-tool points=3,3", "magnify-tool points=3,3 button=right"});
  EXPECT_EQ(PixelsOf(f), PixelsOf(picture));
}

TEST(FillToolsTessPaint, ACursorKeepsTheHotSpotSet) {
  TempDir dir;
  const std::string out = dir.File("hot.cur");
  ASSERT_EQ(
      RunTessPaint(dir, {"new:16x16:#ff0000ff", out, "color-extracter-tool variant=set-cursor-hot-spot points=5,7"})
          .exitCode,
      0);
  std::string listing;
  const int rc = RunCommand("icotool -l " + Quote(out), &listing);
  ASSERT_EQ(rc, 0) << "icotool (icoutils) is needed";
  EXPECT_NE(listing.find("--hotspot-x=5 --hotspot-y=7"), std::string::npos) << listing;
}

TEST(FillToolsTessPaint, ClipArtFilesAreStampedAlongTheStroke) {
  TempDir dir;
  TBitmap32 red(3, 3), blue(3, 3);
  red.Clear(0xFFFF0000u);
  blue.Clear(0xFF0000FFu);
  SaveClipartFile(dir.File("red.bmp"), red);
  SaveClipartFile(dir.File("blue.bmp"), blue);
  const ImageFrame f = Paint(dir, "new:20x8:#ffffffff",
                             {"clipart-library-tool points=3,3;9,3;15,3 flow=0 order=1 stamp=" + dir.File("red.bmp") +
                              ";" + dir.File("blue.bmp")});
  // In order: the previewed first picture at the press, then the second, then the first again.
  EXPECT_EQ(At(f, 3, 3), 0xFFFF0000u);
  EXPECT_EQ(At(f, 9, 3), 0xFF0000FFu);
  EXPECT_EQ(At(f, 15, 3), 0xFFFF0000u);
  EXPECT_EQ(At(f, 12, 3), 0xFFFFFFFFu);
}

TEST(FillToolsTessPaint, BadStepsFailNamingWhatWasWrong) {
  TempDir dir;
  const struct {
    std::string step, message;
  } cases[] = {
      {"fill-tool points=1,1 variant=pour", "variant"},
      {"fill-tool points=1,1 fill-style=plaid", "fill-style"},
      {"fill-tool points=1,1 texture=" + dir.File("none.png"), "none.png"},
      {"clipart-library-tool points=1,1", "stamp"},
      {"clipart-library-tool points=1,1 stamp=" + dir.File("none.bmp"), "none.bmp"},
      {"color-extracter-tool points=1,1 variant=eyedropper", "variant"},
      {"magnify-tool", "points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const ToolRun r = RunTessPaint(dir, {"new:8x8", dir.File("out.png"), c.step});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}
