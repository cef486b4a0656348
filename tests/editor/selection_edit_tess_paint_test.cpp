// Extract, place and nudge through tess-paint, checked against Pillow doing the same on its
// own: the block moved like a cut and paste, the hole an ellipse leaves, the whole image
// shifted by one pixel.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

// Runs TESS_PAINT as a separate process on a small picture and has Pillow work out the expected
// result from the same input, so that the two can be compared pixel by pixel. SetUp draws the
// input, Paint applies the editing steps and gives back the path of the result, and Python runs a
// check script over the files and gives back what it printed. A script that fails gives back an
// error text instead of "ok", so it fails the same comparison.
int RunProgram(const QString& program, const QStringList& args, std::string* err) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(kTestPatienceMs);
  if (err) *err = p.readAllStandardError().toStdString() + p.readAllStandardOutput().toStdString();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class SelectionEditTessPaint : public ::testing::Test {
 protected:
  // The blue dot at (6, 7) makes the block asymmetric, so a flipped copy or a plain red fill would
  // differ. In the first test it has to land at (20, 14).
  void SetUp() override {
    REQUIRE_PROGRAM("/usr/bin/python3");
    // A white picture with a red block and a blue dot in it.
    Python(
        "im = Image.new('RGBA', (40, 30), (255, 255, 255, 255))\n"
        "for y in range(5, 15):\n    for x in range(4, 20): im.putpixel((x, y), (255, 0, 0, 255))\n"
        "im.putpixel((6, 7), (0, 0, 255, 255))\nim.save(sys.argv[1])\n",
        {in});
  }
  std::string Paint(const std::string& name, const std::vector<std::string>& steps) {
    const std::string out = dir.File(name);
    QStringList args{QString::fromStdString(in), QString::fromStdString(out)};
    for (const std::string& s : steps) args << QString::fromStdString(s);
    std::string err;
    // EXPECT is used because ASSERT can only leave a function that returns void. After a failure
    // the path is still returned and the picture check runs too.
    EXPECT_EQ(RunProgram(TESS_PAINT, args, &err), 0) << err;
    return out;
  }
  // Runs a program with PIL imported and the files in sys.argv[1:]; its output.
  std::string Python(const std::string& program, const std::vector<std::string>& files) {
    const std::string script = dir.File("check.py");
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before Python starts. The next call overwrites it.
    std::ofstream(script) << "import sys\nfrom PIL import Image, ImageChops, ImageDraw\n" << program << "\n";
    QStringList args{QString::fromStdString(script)};
    for (const std::string& f : files) args << QString::fromStdString(f);
    QProcess p;
    p.start("/usr/bin/python3", args);
    p.waitForFinished(kTestPatienceMs);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      return "python failed: " + p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
  }
  // Has to stay above in, whose initializer calls dir.File: members are initialized in declaration
  // order.
  TempDir dir;
  std::string in = dir.File("in.png");
};

// The right and bottom edges are exclusive, so the selection is exactly the red block. Placed at
// (18, 12) it overlaps the hole in columns 18 and 19 and rows 12 to 14, so Pillow has to make the
// hole before it pastes.
TEST_F(SelectionEditTessPaint, SelectExtractPlaceMovesTheBlockLikeACutAndPaste) {
  const std::string out =
      Paint("moved.png", {"select x1=4 y1=5 x2=20 y2=15", "extract paper=#FFFFFF", "place x=18 y=12"});
  // Pillow: the block cut out (the hole white at alpha 0), pasted at (18, 12).
  EXPECT_EQ(Python("src = Image.open(sys.argv[1]).convert('RGBA')\n"
                   "block = src.crop((4, 5, 20, 15))\n"
                   "want = src.copy()\n"
                   "want.paste((255, 255, 255, 0), (4, 5, 20, 15))\n"
                   "want.paste(block, (18, 12))\n"
                   "got = Image.open(sys.argv[2]).convert('RGBA')\n"
                   "print('ok' if list(got.getdata()) == list(want.getdata()) else 'differ')",
                   {in, out}),
            "ok\n");
}

// Placing at (100, 100) lies outside the 40 x 30 image, so only the hole is left to check. The box
// gives centre (12, 10) and radii 10 and 8; pixels between 0.98 and 1.02 lie too close to the edge
// to be judged.
TEST_F(SelectionEditTessPaint, AnEllipseLeavesAnEllipticalHole) {
  const std::string out =
      Paint("hole.png", {"select shape=ellipse x1=2 y1=2 x2=22 y2=18", "extract paper=#00FF00", "place x=100 y=100"});
  // The hole: every pixel whose centre lies inside the ellipse of the box, as Pillow tells.
  EXPECT_EQ(Python("got = Image.open(sys.argv[1]).convert('RGBA')\n"
                   "src = Image.open(sys.argv[2]).convert('RGBA')\n"
                   "bad = 0\n"
                   "for y in range(30):\n"
                   "  for x in range(40):\n"
                   "    cx, cy = (x + 0.5 - 12) / 10, (y + 0.5 - 10) / 8\n"
                   "    inside = cx * cx + cy * cy < 0.98\n"
                   "    outside = cx * cx + cy * cy > 1.02\n"
                   "    p = got.getpixel((x, y))\n"
                   "    if inside and p[3] != 0: bad += 1\n"
                   "    if inside and p[:3] != (0, 255, 0): bad += 1\n"
                   "    if outside and p != src.getpixel((x, y)): bad += 1\n"
                   "print('ok' if bad == 0 else 'bad %d' % bad)",
                   {out, in}),
            "ok\n");
}

TEST_F(SelectionEditTessPaint, NudgeMatchesPillowsOffset) {
  for (const auto& [direction, dx, dy] : {std::tuple{"left", -1, 0}, {"right", 1, 0}, {"up", 0, -1}, {"down", 0, 1}}) {
    SCOPED_TRACE(direction);
    const std::string out =
        Paint(std::string("nudge-") + direction + ".png", {std::string("nudge paper=#808080 direction=") + direction});
    // ImageChops.offset wraps round: going left, old column 0 turns up in column 39, and the
    // rectangle then paints that column with the paper colour at alpha 0. Pillow's rectangles
    // include both corners, so w - 1 to w - 1 is one column wide.
    const std::string program =
        "src = Image.open(sys.argv[1]).convert('RGBA')\n"
        "want = Image.new('RGBA', src.size, (128, 128, 128, 0))\n"
        "want.paste(ImageChops.offset(src, " +
        std::to_string(dx) + ", " + std::to_string(dy) + "), (0, 0))\n" +
        "w, h = src.size\n"
        "dx, dy = " +
        std::to_string(dx) + ", " + std::to_string(dy) + "\n" +
        "d = ImageDraw.Draw(want)\n"
        "if dx < 0: d.rectangle((w - 1, 0, w - 1, h), fill=(128, 128, 128, 0))\n"
        "if dx > 0: d.rectangle((0, 0, 0, h), fill=(128, 128, 128, 0))\n"
        "if dy < 0: d.rectangle((0, h - 1, w, h - 1), fill=(128, 128, 128, 0))\n"
        "if dy > 0: d.rectangle((0, 0, w, 0), fill=(128, 128, 128, 0))\n"
        "got = Image.open(sys.argv[2]).convert('RGBA')\n"
        "print('ok' if list(got.getdata()) == list(want.getdata()) else 'differ')";
    EXPECT_EQ(Python(program, {in, out}), "ok\n");
  }
}

TEST_F(SelectionEditTessPaint, ReplicateStampsAndKeepsTheOriginal) {
  // No hole is expected, so want starts as a full copy of the input. The stamp covers columns 20
  // to 35 and rows 16 to 25, clear of the original block.
  const std::string out = Paint("stamped.png", {"select x1=4 y1=5 x2=20 y2=15", "replicate", "place x=20 y=16"});
  EXPECT_EQ(Python("src = Image.open(sys.argv[1]).convert('RGBA')\n"
                   "want = src.copy()\n"
                   "want.paste(src.crop((4, 5, 20, 15)), (20, 16))\n"
                   "got = Image.open(sys.argv[2]).convert('RGBA')\n"
                   "print('ok' if list(got.getdata()) == list(want.getdata()) else 'differ')",
                   {in, out}),
            "ok\n");
}

}  // namespace
