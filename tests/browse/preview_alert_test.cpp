// The alert a damaged icon brings up in the Open selector's preview: every reason shows, in a
// box that fits the screen with its OK button on it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include "browse/selector_preview.h"
#include "common/alert_dialog.h"
#include "common/app_palette.h"
#include "common/dialog_message_service.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An icon whose directory names `count` images that all lie past the file's end.
std::vector<uint8_t> IconWithImagesPastItsEnd(int count) {
  std::vector<uint8_t> bytes;
  PutLE(bytes, 0, 2);
  PutLE(bytes, 1, 2);
  PutLE(bytes, static_cast<uint32_t>(count), 2);
  for (int i = 0; i < count; ++i) {
    bytes.insert(bytes.end(), {32, 32, 0, 0});
    PutLE(bytes, 1, 2);
    PutLE(bytes, 32, 2);
    PutLE(bytes, 4264, 4);
    PutLE(bytes, 0x00F00000u + static_cast<uint32_t>(i), 4);
  }
  return bytes;
}

}  // namespace

TEST(PreviewAlert, EveryReasonForADamagedIconShowsInABoxThatFitsTheScreen) {
  TempDir dir;
  StartAppPalette();
  FakeMainWindow main;
  DialogMessageService service;
  SetMessageService(&service);
  service.CreateAlertDialog();
  const std::string file = dir.File("Damaged.ico");
  WriteBytes(file, IconWithImagesPastItsEnd(60));

  TSelectorPreview pane(false);
  pane.resize(160, 200);
  pane.show();
  QApplication::processEvents();

  TAlertSeen alert;
  alert.WhenShown();
  pane.ShowFile(file);
  SetMessageService(nullptr);

  ASSERT_TRUE(alert.Seen) << "no alert came up";
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(alert.Box)) << alert.Box.width() << " x " << alert.Box.height() << " on "
                                          << screen.width() << " x " << screen.height();
  EXPECT_TRUE(QRect(QPoint(0, 0), alert.Box.size()).contains(alert.OkButton)) << "OK lies inside the box";
  EXPECT_FALSE(alert.TextView.intersects(alert.OkButton)) << "the text does not lie over OK";
  // The whole text is in the balloon, the balloon holds all of it, and what the view does not
  // show at once it scrolls to.
  EXPECT_TRUE(alert.Text.contains("image 1:")) << alert.Text.toStdString();
  EXPECT_TRUE(alert.Text.contains("image 60:")) << alert.Text.toStdString();
  EXPECT_TRUE(alert.WholeTextReachable());
}
