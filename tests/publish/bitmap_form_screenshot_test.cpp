// Pictures of the import window taken off screen: a picture with its frame, crop mode with the
// magnifier during a drag, and a clip's frame controls. tests/publish/screenshot_bitmap_form.sh
// keeps them (TESS_SCREENSHOT_DIR); the test checks what each picture must show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <cstdlib>

#include "publish/bitmap_form.h"
#include "tests/support/test_support.h"

namespace {

QImage Shot(TBitMapForm& w) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  return w.grab().toImage();
}

}  // namespace

TEST(ImportWindowScreenshots, PictureCropAndClip) {
  ASSERT_TRUE(HaveProgram("convert"));
  ASSERT_TRUE(HaveProgram("ffmpeg"));
  TempDir dir;
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  const QString out = wanted && *wanted ? QString(wanted) : QString::fromStdString(dir.File("shots"));
  QDir().mkpath(out);
  const std::string picture = dir.File("rose.png");
  ASSERT_EQ(RunCommand("convert -size 240x180 plasma:fractal -seed 7 " + picture), 0);
  const std::string clip = dir.File("clip.avi");
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v rawvideo -pix_fmt "
                       "bgr24 " +
                       clip),
            0);

  {
    TBitMapForm w;
    w.LoadSourceFile(picture);
    w.resize(760, 520);
    w.show();
    w.SetFramePos(60, 40);
    const QImage shot = Shot(w);
    ASSERT_TRUE(shot.save(out + "/bitmap_form.png"));
    EXPECT_TRUE(w.PaintBox1->isVisible());
    EXPECT_EQ(w.Label8->text(), "X:60 Y:40 W:32 H:32");

    w.BitBtn6Click();
    w.PaintBox2MouseDown(30, 30, false);
    w.PaintBox2MouseMove(120, 100);
    const QImage crop = Shot(w);
    ASSERT_TRUE(crop.save(out + "/bitmap_form_crop.png"));
    EXPECT_TRUE(w.PaintBox3->isVisible());
    EXPECT_TRUE(w.Panel6->isVisible());
    // The magnifier shows the pixel under the pointer 7 times, the centre cell outlined.
    const QImage magnifier = w.PaintBox3->grab().toImage();
    EXPECT_EQ(magnifier.pixel(3 * 7 + 3, 3 * 7 + 3) | 0xFF000000u, w.Shown().pixel(120, 100) | 0xFF000000u);
    EXPECT_EQ(magnifier.pixel(3 * 7, 3 * 7 + 3), 0xFFFFFFFFu);
  }
  {
    TBitMapForm w;
    w.LoadSourceFile(clip);
    w.resize(760, 520);
    w.show();
    w.RightBtnClick();
    w.RightBtnClick();
    const QImage shot = Shot(w);
    ASSERT_TRUE(shot.save(out + "/bitmap_form_clip.png"));
    EXPECT_TRUE(w.ProgressPanel->isVisible());
    EXPECT_EQ(w.Label4->text(), "3");
  }
}
