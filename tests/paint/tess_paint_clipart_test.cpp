// Clip-art files through tess-paint: a canvas kept as a clip-art file comes back with its alpha,
// placed where asked, and bad steps fail with an error.

#include <gtest/gtest.h>

#include <string>

#include "tests/paint/tess_paint_run.h"

namespace {

using namespace tess_paint_run;

TEST(TessPaintClipart, WrittenAndReadBackWithItsAlpha) {
  TempDir dir;
  const std::string clip = dir.File("clip.bmp");
  ASSERT_EQ(RunTessPaint(dir, {"new:3x2:#10203080", dir.File("unused.png"), "clipart-write file=" + clip}).exitCode, 0);
  const ImageFrame copied = Paint(dir, "new:5x4", {"clipart-read file=" + clip + " x=2 y=1"});
  EXPECT_EQ(copied.At(2, 1), 0x80102030u);
  EXPECT_EQ(copied.At(4, 2), 0x80102030u);
  EXPECT_EQ(copied.At(1, 1), 0u);
  EXPECT_EQ(copied.At(2, 3), 0u);
  // Blended, the half-transparent picture mixes with the white below.
  const ImageFrame blended = Paint(dir, "new:3x2:#ffffffff", {"clipart-read file=" + clip + " mode=blend"});
  EXPECT_NE(blended.At(0, 0), 0x80102030u);
  EXPECT_NE(blended.At(0, 0), 0xFFFFFFFFu);

  for (const std::string& bad : {"clipart-read file=" + dir.File("none.bmp"), std::string("clipart-write"),
                                 "clipart-read file=" + clip + " mode=sideways"})
    EXPECT_EQ(RunTessPaint(dir, {"new:4x4", dir.File("bad.png"), bad}).exitCode, 1) << bad;
}

}  // namespace
