// The selection, pointer and text tools through tess-paint, checked by small Python programs
// reading the pictures on their own: typed text equal to the text typed without the mistake,
// an area lifted by "Select by Filling", dragged with the pointer and copied to the offset
// when the run ends, and the undo of a committed text.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

int RunProgram(const QString& program, const QStringList& args, std::string* err) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(kTestPatienceMs);
  if (err) *err = p.readAllStandardError().toStdString();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::string Paint(const TempDir& dir, const std::string& name, const std::string& in,
                  const std::vector<std::string>& steps) {
  const std::string out = dir.File(name);
  QStringList args{QString::fromStdString(in), QString::fromStdString(out)};
  for (const std::string& s : steps) args << QString::fromStdString(s);
  std::string err;
  EXPECT_EQ(RunProgram(TESS_PAINT, args, &err), 0) << err;
  return out;
}

// A Python check with PIL (the files as argv[1:]); it prints "ok" or what went wrong.
std::string Check(const TempDir& dir, const std::string& program, const std::vector<std::string>& files) {
  const std::string script = dir.File("check.py");
  std::ofstream(script) << "import sys\nfrom PIL import Image\n"
                        << "def px(f):\n    return Image.open(f).convert('RGBA')\n"
                        << program << "\n";
  QStringList args{QString::fromStdString(script)};
  for (const std::string& f : files) args << QString::fromStdString(f);
  QProcess p;
  p.start("/usr/bin/python3", args);
  p.waitForFinished(kTestPatienceMs);
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return "python failed: " + p.readAllStandardError().toStdString();
  return p.readAllStandardOutput().toStdString();
}

const char* kSame = R"(
a, b = px(sys.argv[1]), px(sys.argv[2])
print('ok' if a.size == b.size and list(a.getdata()) == list(b.getdata()) else 'differ')
)";

class SelectionToolsTessPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PROGRAM("/usr/bin/python3");
    // A white picture with a 20 x 16 red block and a blue dot inside it.
    std::ofstream(dir.File("make.py")) << "import sys\nfrom PIL import Image\n"
                                       << "im = Image.new('RGBA', (60, 50), (255, 255, 255, 255))\n"
                                       << "for y in range(6, 22):\n    for x in range(4, 24): im.putpixel((x, y), "
                                          "(255, 0, 0, 255))\n"
                                       << "im.putpixel((10, 10), (0, 0, 255, 255))\n"
                                       << "im.save(sys.argv[1])\n";
    std::string err;
    ASSERT_EQ(
        RunProgram("/usr/bin/python3", {QString::fromStdString(dir.File("make.py")), QString::fromStdString(in)}, &err),
        0)
        << err;
  }
  TempDir dir;
  std::string in = dir.File("in.png");
};

}  // namespace

TEST_F(SelectionToolsTessPaint, TypingABBackspaceCEqualsTypingAC) {
  const std::string typed = Paint(dir, "typed.png", in, {"text-tool points=30,30 color=#000000 text=ab\\bc"});
  const std::string plain = Paint(dir, "plain.png", in, {"text-tool points=30,30 color=#000000 text=ac"});
  const std::string other = Paint(dir, "other.png", in, {"text-tool points=30,30 color=#000000 text=ab"});
  EXPECT_EQ(Check(dir, kSame, {typed, plain}), "ok\n");
  EXPECT_EQ(Check(dir, kSame, {typed, other}), "differ\n") << "the text really shows";
  EXPECT_EQ(Check(dir, kSame, {typed, in}), "differ\n");
}

TEST_F(SelectionToolsTessPaint, SelectByFillingADragAndTheEndOfTheRunCopyTheAreaToTheOffset) {
  const std::string out = Paint(
      dir, "moved.png", in, {"scissor-tool variant=select-by-filling points=6,8", "selector-tool points=14,14;34,26"});
  // The red block less its blue dot (not similar at 0) is copied 20 right and 12 down; the
  // original stays; where the dot was, the copy lets the canvas show through.
  EXPECT_EQ(Check(dir, R"(
a, b = px(sys.argv[1]), px(sys.argv[2])
bad = []
for y in range(50):
    for x in range(60):
        sx, sy = x - 20, y - 12
        want = a.getpixel((x, y))
        if 4 <= sx < 24 and 6 <= sy < 22 and (sx, sy) != (10, 10):
            want = (255, 0, 0, 255)
        if b.getpixel((x, y)) != want:
            bad.append((x, y, b.getpixel((x, y)), want))
print('ok' if not bad else bad[:5])
)",
                  {in, out}),
            "ok\n");
}

TEST_F(SelectionToolsTessPaint, UndoAfterACommittedTextGivesBackTheStart) {
  const std::string out =
      Paint(dir, "undone.png", in, {"text-tool points=30,30 color=#000000 text=Hi", "tool-change", "undo"});
  EXPECT_EQ(Check(dir, kSame, {in, out}), "ok\n");
  const std::string kept = Paint(dir, "kept.png", in, {"text-tool points=30,30 color=#000000 text=Hi", "tool-change"});
  EXPECT_EQ(Check(dir, kSame, {in, kept}), "differ\n");
}

TEST_F(SelectionToolsTessPaint, The3dObjectToolRunsTheSceneCreatorAndNamesAMaskWithoutItsPicture) {
  std::string err;
  EXPECT_EQ(RunProgram(TESS_PAINT,
                       {QString::fromStdString(in), QString::fromStdString(dir.File("x.png")),
                        "3d-object-tool points=2,2;8,8"},
                       &err),
            0)
      << err;
  EXPECT_EQ(RunProgram(TESS_PAINT,
                       {QString::fromStdString(in), QString::fromStdString(dir.File("y.png")),
                        "3d-object-tool points=2,2;8,8 mask=" + QString::fromStdString(in)},
                       &err),
            1);
  EXPECT_NE(err.find("a mask and a picture go together"), std::string::npos) << err;
}
