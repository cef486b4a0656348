// What a user gets from a scanner page and from the desktop, checked against outside tools:
// tess-roundtrip's scan:test:0 against SANE's command-line scanner on its test device, and
// screen:desktop against ImageMagick's grab of the same X display (Xvfb).

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

// ImageMagick's count of differing pixels; -1 when the comparison could not run.
long DifferingPixels(const std::string& a, const std::string& b) {
  std::string out;
  RunCommand("compare -metric AE '" + a + "' '" + b + "' null: 2>&1", &out);
  try {
    return std::stol(out);
  } catch (const std::exception&) {
    ADD_FAILURE() << "compare said: " << out;
    return -1;
  }
}

TEST(AcquireOutside, ScannerPagesEqualTheCommandLineScanners) {
  ASSERT_TRUE(HaveProgram("scanimage"));
  ASSERT_TRUE(HaveProgram("compare"));
  // The command-line scanner writes three-pass pages only as PNM.
  const struct {
    const char* options;
    const char* format;
  } kModes[] = {
      {"mode Color\ntest-picture \"Color pattern\"\n", "png"},
      {"mode Gray\ntest-picture \"Color pattern\"\n", "png"},
      {"mode Gray\ndepth 1\ntest-picture \"Grid\"\n", "png"},
      {"mode Color\nthree-pass true\nthree-pass-order BGR\ntest-picture \"Color pattern\"\n", "pnm"},
  };
  for (const auto& [options, format] : kModes) {
    SCOPED_TRACE(options);
    TempDir dir;
    WriteText(dir.File("dll.conf"), "test\n");
    WriteText(dir.File("test.conf"),
              std::string("number_of_devices 1\nresolution 40.0\nbr_x 40.0\nbr_y 25.0\n") + options);
    const std::string env = "SANE_CONFIG_DIR='" + dir.Path() + "' ";
    ASSERT_EQ(RunCommand(env + TESS_ROUNDTRIP " scan:test:0 '" + dir.File("ours.png") + "'"), 0);
    const std::string theirs = dir.File(std::string("theirs.") + format);
    ASSERT_EQ(RunCommand(env + "scanimage -d test:0 --format=" + format + " > '" + theirs + "'"), 0);
    EXPECT_EQ(DifferingPixels(dir.File("ours.png"), theirs), 0);
  }
}

TEST(AcquireOutside, TheDesktopEqualsImageMagicksGrab) {
  ASSERT_TRUE(HaveProgram("xvfb-run"));
  ASSERT_TRUE(HaveProgram("import"));
  TempDir dir;
  // A tile that repeats across the root window, so every part of the grab is checked.
  ASSERT_EQ(RunCommand("convert -size 37x23 gradient:red-blue -fill '#30c060' -draw 'circle 18,11 18,3' PNG24:'" +
                       dir.File("tile.png") + "'"),
            0);
  // -noreset: the root keeps its picture between the clients.
  // display leaves a failure status even when the root took the picture; the grabs decide.
  const std::string script = "display -window root '" + dir.File("tile.png") + "'; QT_QPA_PLATFORM=xcb " +
                             TESS_ROUNDTRIP + " screen:desktop '" + dir.File("ours.png") +
                             "' && import -window root '" + dir.File("theirs.png") + "'";
  ASSERT_EQ(RunCommand("xvfb-run -a -s '-screen 0 320x240x24 -noreset' sh -c \"" + script + "\" 2>/dev/null"), 0);
  EXPECT_EQ(DifferingPixels(dir.File("ours.png"), dir.File("theirs.png")), 0);
  std::string size;
  RunCommand("identify -format '%w %h' '" + dir.File("ours.png") + "'", &size);
  EXPECT_EQ(size, "320 240");
}

}  // namespace
