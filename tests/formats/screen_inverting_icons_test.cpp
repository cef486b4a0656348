// Pixels that invert the screen (mask bit set over white) in a one-image icon survive every
// road that writes one image: tess-roundtrip to an icon, a cursor, an animated cursor and an
// icon library. Pillow decodes each image found in the result (wrestool takes the library's
// icon out, a RIFF walk the animation's frames): an inverting pixel is white with alpha 0,
// which tells it from a transparent one (black, alpha 0) and from opaque white.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/formats/icon_image_probe.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const char* const kPython = "/usr/bin/python3";

// The places each image is read at: inside the inverting block, the opaque white block, the
// transparent block and the red ground.
const char* const kPoints = "(5, 5), (9, 5), (5, 11), (0, 0)";

TEST(ScreenInvertingIcons, OneImageWritersKeepThemOnEveryRoad) {
  REQUIRE_PROGRAM(kPython);
  REQUIRE_PROGRAM("wrestool");
  TempDir dir;
  const std::string source = std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_ico/inverting_16.ico";
  const std::string expected = "255,255,255,0 255,255,255,255 0,0,0,0 255,0,0,255\n";
  std::string out;
  // Pillow's reading of the source itself.
  ASSERT_EQ(ProbeIconImages(dir, source, "ico", kPoints, &out), 0) << out;
  ASSERT_EQ(out, expected);
  for (const char* kind : {"ico", "cur", "ani", "icl"}) {
    SCOPED_TRACE(kind);
    fs::create_directories(dir.File(kind));
    const std::string written = dir.File(std::string(kind) + "/out." + kind);
    ASSERT_EQ(RunCommand("'" + std::string(TESS_ROUNDTRIP) + "' '" + source + "' '" + written + "' 2>&1", &out), 0)
        << out;
    ASSERT_EQ(ProbeIconImages(dir, written, kind, kPoints, &out), 0) << out;
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
