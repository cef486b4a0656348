// The tool bar's transparency mask, saved from one image and put back on a resized one,
// checked against an independent nearest-neighbour resize.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <string>

#include "tests/support/test_support.h"

namespace {

// Runs the program under test to its end and hands back its exit code, with its error output in
// err for the failure message. The arguments go over as a list, not through a shell, so the spaces
// and the # in an operation need no quoting.
int TessPaint(const QStringList& args, std::string* err) {
  QProcess p;
  p.start(TESS_PAINT, args);
  p.waitForFinished(kTestPatienceMs);
  *err = p.readAllStandardError().toStdString();
  return p.exitCode();
}

TEST(TransparentMaskTool, RestoredMaskEqualsANearestResizeOfTheSavedOne) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  const std::string in = dir.File("in.png"), out = dir.File("out.png");
  // Odd sizes both ways, so every rounding of the pixel centres is exercised.
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGBA', (13, 11)); "
                       "[im.putpixel((x, y), (x * 19 % 256, y * 23 % 256, 90, (x * 37 + y * 71) % 256)) "
                       "for x in range(13) for y in range(11)]; im.save('" +
                       in + "')\""),
            0);
  std::string err;
  // From 13 x 11, the three sizes enlarge both sides, shrink both, and keep the width while the
  // height grows.
  for (auto [w, h] : {std::pair{30, 25}, std::pair{5, 4}, std::pair{13, 29}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Saving, resampling and restoring share one run and must come in this order: the mask is
    // taken at 13 x 11 and has to be fitted to the new size on its return.
    ASSERT_EQ(TessPaint({QString::fromStdString(in), QString::fromStdString(out), "save-transparent-mask",
                         QString("resample width=%1 height=%2 kernel=box").arg(w).arg(h),
                         "restore-transparent-mask color=#102030"},
                        &err),
              0)
        << err;
    std::string report;
    // A pixel is bad if its alpha differs from Pillow's nearest resize, or if it is fully
    // transparent without having the restore colour: #102030 is (16, 32, 48). Source pixel (0, 0)
    // has alpha 0, so the colour rule is exercised too.
    ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; "
                         "a = Image.open('" +
                             in + "').getchannel('A').resize((" + std::to_string(w) + ", " + std::to_string(h) +
                             "), Image.NEAREST); "
                             "o = Image.open('" +
                             out +
                             "').convert('RGBA'); "
                             "bad = [(x, y) for x in range(o.width) for y in range(o.height) "
                             "if o.getpixel((x, y))[3] != a.getpixel((x, y)) "
                             "or (a.getpixel((x, y)) == 0 and o.getpixel((x, y))[:3] != (16, 32, 48))]; "
                             "print(o.size, len(bad), bad[:5])\"",
                         &report),
              0);
    // The report gives size, count and the first five bad positions, so a mismatch shows where it
    // lies.
    EXPECT_EQ(report, "(" + std::to_string(w) + ", " + std::to_string(h) + ") 0 []\n");
  }
}

// Restoring before any save leaves the image as it is.
TEST(TransparentMaskTool, RestoreWithoutASavedMaskChangesNothing) {
  TempDir dir;
  std::string err;
  const std::string out = dir.File("out.png");
  ASSERT_EQ(TessPaint({"new:4x4:#11223344", QString::fromStdString(out), "restore-transparent-mask"}, &err), 0) << err;
  std::string report;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; print(set(Image.open('" + out +
                           "').convert('RGBA').getdata()))\"",
                       &report),
            0);
  // The set folds the 16 pixels into one entry; one altered pixel would add a second. Alpha comes
  // last: 0x44 is 68.
  EXPECT_EQ(report, "{(17, 34, 51, 68)}\n");
}

}  // namespace
