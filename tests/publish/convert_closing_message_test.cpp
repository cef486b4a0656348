// The Convert dialog's closing message in the real alert: the result of every file shows,
// however many failed, in a box that fits the screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>

#include "common/alert_dialog.h"
#include "common/dialog_message_service.h"
#include "platform/registry.h"
#include "publish/convert_form.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/support/test_support.h"

TEST(ConvertClosingMessage, EveryFilesResultShowsInTheAlert) {
  TempDir dir;
  Registry::SetUserFile(dir.File("registry.conf"));
  FakeMainWindow main;
  DialogMessageService service;
  SetMessageService(&service);
  service.CreateAlertDialog();

  // Twenty-five pictures that cannot be read, each with a long name.
  std::vector<std::string> files;
  for (int i = 1; i <= 25; ++i) {
    files.push_back(dir.File("a picture with a rather long name number " + std::to_string(i) + ".bmp"));
    WriteText(files.back(), "BM not really");
  }
  TConvertFormHost host;
  host.FallbackFolder = dir.File("fallback");
  host.ChooseFiles = [files](const std::string&, const std::string&, const std::string&) { return files; };
  TConvertForm form(host);
  form.BitBtn1Click();
  form.SplitEdit->setText(QString::fromStdString(dir.File("out")));

  TAlertSeen alert;
  alert.WhenShown();
  form.FindButtonClick();
  SetMessageService(nullptr);
  Registry::SetUserFile(dir.File("unused.conf"));

  ASSERT_TRUE(alert.Seen) << "no alert came up";
  EXPECT_TRUE(alert.Text.contains("0 of 25 files converted.")) << alert.Text.toStdString();
  for (const std::string& file : files)
    EXPECT_TRUE(alert.Text.contains(QString::fromStdString("Failed " + file + ": "))) << file;
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(alert.Box))
      << alert.Box.width() << " x " << alert.Box.height();
  EXPECT_TRUE(alert.WholeTextReachable());
}
