// The transform road under a real X server: the script opens a sample icon with a transparent
// corner, clicks the upper Rotate, Flip Horz and Flip Vert buttons and saves; its python3-pil
// reader finds the corner turned, and so does ours.

#include <gtest/gtest.h>

#include "commands/formats_bridge.h"
#include "tests/commands/road_run.h"
#include "tests/support/test_support.h"

TEST(XvfbRoad, RotateAndFlipButtonsReachTheSavedIcon) {
#if defined(TESS_ROAD) && defined(TESS_TRANSFORM_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_TRANSFORM_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  Document doc;
  ReadDocumentFile(dir.File("sample.ico"), doc);
  ASSERT_EQ(doc.ImageCount(), 1);
  const TBitmap32& img = doc.Images[0]->Image;
  EXPECT_EQ(AlphaOf(img.Pixel(31, 0)), 0);
  EXPECT_EQ(AlphaOf(img.Pixel(24, 7)), 0);
  EXPECT_EQ(img.Pixel(0, 0), 0xFFFF00FFu);
  EXPECT_EQ(img.Pixel(23, 7), 0xFFFF00FFu);
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}
