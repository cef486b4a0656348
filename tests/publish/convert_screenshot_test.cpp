// Pictures of the Convert dialog with a list, its progress window during a run and the
// create-icon assistant, taken off screen. tests/publish/screenshot_convert.sh keeps them
// (TESS_SCREENSHOT_DIR); the test checks that each window drew its controls.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <cstdlib>
#include <set>

#include "common/progress_report.h"
#include "platform/imageio/image_file_types.h"
#include "platform/registry.h"
#include "publish/convert_form.h"
#include "publish/create_icon_form.h"
#include "tests/support/test_support.h"

namespace {

// More than one colour in a grab: the window drew something besides its background.
int ColoursIn(const QImage& image) {
  std::set<QRgb> seen;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}

TEST(ConvertScreenshots, DialogProgressAndAssistant) {
  TempDir dir;
  Registry::SetUserFile(dir.File("registry.conf"));
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  const QString out = wanted && *wanted ? QString(wanted) : QString::fromStdString(dir.File("shots"));
  QDir().mkpath(out);

  std::vector<std::string> files;
  for (const char* name : {"Holiday.JPG", "logo.png", "Toolbar.bmp", "App.tif"}) {
    files.push_back(dir.File(name));
    WriteImageFile(files.back(), RasterImage(ImageFrame(8, 8)));
  }
  TConvertFormHost host;
  host.ChooseFiles = [files](const std::string&, const std::string&, const std::string&) { return files; };
  TConvertForm convert(std::move(host));
  convert.BitBtn1Click();
  convert.ComboBox1->setCurrentIndex(6);
  convert.ComboBox2->setCurrentIndex(3);
  convert.SplitEdit->setText("/home/designer/Pictures/icons");
  convert.show();
  const QImage dialog = convert.grab().toImage();
  ASSERT_TRUE(dialog.save(out + "/convert_form.png"));
  EXPECT_GT(ColoursIn(dialog), 8);

  TProgressReport progress;
  progress.ProgressBar->setRange(0, 4);
  progress.ProgressBar->setValue(2);
  progress.SetStatus("Progress", QString::fromStdString("Converting: " + files[1]));
  const QImage window = progress.grab().toImage();
  ASSERT_TRUE(window.save(out + "/convert_progress.png"));
  EXPECT_GT(ColoursIn(window), 4);

  TCreateIconForm assistant{TCreateIconFormHost{}};
  assistant.show();
  const QImage shot = assistant.grab().toImage();
  ASSERT_TRUE(shot.save(out + "/create_icon_form.png"));
  EXPECT_GT(ColoursIn(shot), 8);
  Registry::SetUserFile(dir.File("unused.conf"));
}

}  // namespace
