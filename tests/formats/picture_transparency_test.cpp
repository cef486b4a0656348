// What is transparent in a document (alpha 0: an icon's masked pixels, a PNG's clear ones; and
// an icon's pixels that invert the screen, which no picture type can show) is transparent in
// the GIF, PNG, TIFF or TGA tess-roundtrip writes from it, at every depth, read back by Pillow;
// the tool asks no question, so opaque pixels of the paper colour (white) stay opaque.

#include <gtest/gtest.h>

#include <string>

#include "tests/formats/clear_corner_pictures.h"
#include "tests/support/test_support.h"

namespace {

TEST(PictureTransparency, TheRoundTripToolWritesTheClearPixelsTransparent) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  struct Source {
    const char* name;
    std::vector<uint8_t> bytes;
    bool inverting;  // holds the block of pixels that invert the screen
  };
  const Source sources[] = {{"four.ico", clear_corner::Icon(4), false},
                            {"eight.ico", clear_corner::Icon(8), false},
                            {"true.ico", clear_corner::Icon(24), false},
                            {"alpha.ico", clear_corner::Icon(32), false},
                            {"alpha.png", clear_corner::RgbaPng(), false},
                            {"inverting4.ico", clear_corner::Icon(4, true), true},
                            {"inverting8.ico", clear_corner::Icon(8, true), true},
                            {"inverting24.ico", clear_corner::Icon(24, true), true}};
  const TColor32 paper = clear_corner::kWhite;
  for (const Source& source : sources) {
    WriteBytes(dir.File(source.name), source.bytes);
    for (const char* type : {"gif", "png", "tif", "tga"}) {
      SCOPED_TRACE(std::string(source.name) + " to " + type);
      const std::string out = dir.File(std::string(source.name) + "." + type);
      std::string said;
      ASSERT_EQ(RunCommand("'" TESS_ROUNDTRIP "' '" + dir.File(source.name) + "' '" + out + "' 2>&1", &said), 0)
          << said;
      // A GIF's transparent entry holds the paper colour.
      const bool gif = std::string(type) == "gif";
      const bool inverting = source.inverting;
      EXPECT_EQ(clear_corner::Differences(
                    out,
                    [inverting](int x, int y) {
                      return clear_corner::Clear(x, y) || (inverting && clear_corner::Inverting(x, y));
                    },
                    gif ? &paper : nullptr),
                "");
    }
  }
}

}  // namespace
