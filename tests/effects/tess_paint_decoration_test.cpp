// tess-paint's shadow and background steps, read back by python3-pil: the shadow where the
// offset and direction put it, none visible directly behind, and a background picture and
// mask pair behind the image.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace {

int RunTool(const std::string& args) {
  const std::string cmd = PatienceTimeout() + "'" + std::string(TESS_PAINT) + "' " + args;
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "r,g,b,a" of the pixels of a PNG, as python3-pil reads them.
std::string Pixels(const TempDir& dir, const std::string& png, const std::string& points) {
  WriteText(dir.File("px.py"),
            "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGBA')\n"
            "print(' '.join('%d,%d,%d,%d' % im.getpixel(p) for p in [" +
                points + "]))\n");
  std::string out;
  EXPECT_EQ(RunCommand("/usr/bin/python3 '" + dir.File("px.py") + "' '" + png + "'", &out), 0);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

TEST(TessPaintDecoration, ShadowFollowsOffsetAndDirection) {
  TempDir dir;
  const std::string out = dir.File("out.png");
  const std::string square = "'rect x1=2 y1=2 x2=5 y2=5 color=#ff0000 color2=#ff0000'";
  // The red square at (2..5, 2..5); probes beside and below it.
  const std::string probes = "(3,3),(7,7),(6,3),(0,0),(1,1)";
  struct Case {
    std::string step, want;
  } cases[] = {
      {"shadow gaugebar2=0 gaugebar3=0 color=#0000ff",
       "255,0,0,255 0,0,255,255 255,255,255,0 255,255,255,0 255,255,255,0"},
      {"shadow gaugebar1=1 combobox1=4 gaugebar2=0 gaugebar3=0 color=#0000ff",
       "255,0,0,255 255,255,255,0 255,255,255,0 255,255,255,0 0,0,255,255"},
      {"shadow combobox1=8 gaugebar1=30 gaugebar2=0 gaugebar3=0 color=#0000ff",
       "255,0,0,255 255,255,255,0 255,255,255,0 255,255,255,0 255,255,255,0"},
      {"shadow gaugebar2=0 gaugebar3=255 color=#0000ff",
       "255,0,0,255 255,255,255,0 255,255,255,0 255,255,255,0 255,255,255,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ASSERT_EQ(RunTool("new:8x8 '" + out + "' " + square + " '" + c.step + "'"), 0);
    // Outside the shadow the paper's colour stays under alpha 0.
    EXPECT_EQ(Pixels(dir, out, probes), c.want);
  }
  EXPECT_NE(RunTool("new:8x8 '" + out + "' 'shadow combobox1=9'"), 0);
}

TEST(TessPaintDecoration, BackgroundPairGoesBehindTheImage) {
  TempDir dir;
  const std::string bmp = dir.File("pair.bmp"), out = dir.File("out.png");
  // 8 x 4: a green picture whose mask half is white over its left two columns, black beyond,
  // and whose bottom-left pixel is black: a picture and mask pair.
  WriteText(
      dir.File("mk.py"),
      "import sys\nfrom PIL import Image\nim = Image.new('RGB', (8, 4), (0, 200, 0))\n"
      "for y in range(4):\n  for x in range(4, 8):\n    im.putpixel((x, y), (255, 255, 255) if x < 6 else (0, 0, 0))\n"
      "im.putpixel((0, 3), (0, 0, 0))\nim.save(sys.argv[1])\n");
  ASSERT_EQ(RunCommand("/usr/bin/python3 '" + dir.File("mk.py") + "' '" + bmp + "'"), 0);
  ASSERT_EQ(RunTool("new:4x4 '" + out + "' 'pencil points=3,3 color=#ff0000' 'background image=" + bmp + "'"), 0);
  // Left two columns green and opaque (the corner pixel black), right two clear, the image's
  // red pixel over it all.
  EXPECT_EQ(Pixels(dir, out, "(0,0),(1,2),(0,3),(2,0),(3,3)"),
            "0,200,0,255 0,200,0,255 0,0,0,255 255,255,255,0 255,0,0,255");
  // On a rectangle of its own: stretched to 2 x 2 at (2, 2).
  ASSERT_EQ(RunTool("new:4x4 '" + out + "' 'background image=" + bmp + " x1=2 y1=2 x2=4 y2=4'"), 0);
  EXPECT_EQ(Pixels(dir, out, "(0,0),(2,2),(3,2)"), "255,255,255,0 0,200,0,255 255,255,255,0");
  EXPECT_NE(RunTool("new:4x4 '" + out + "' 'background image=" + dir.File("none.bmp") + "'"), 0);
}
