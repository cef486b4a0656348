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

  bool seen = false;
  QString shown;
  QRect box, okButton, view;
  int balloonHeight = 0, textHeight = 0, viewShows = 0, scrollRange = 0;
  WhenModal([&](QWidget* w) {
    auto* alert = qobject_cast<TAlertDialog*>(w);
    ASSERT_NE(alert, nullptr);
    seen = true;
    shown = alert->Prompt->DisplayText();
    box = alert->frameGeometry();
    okButton = QRect(alert->OkButton->mapTo(alert, QPoint(0, 0)), alert->OkButton->size());
    view = QRect(alert->PromptView->mapTo(alert, QPoint(0, 0)), alert->PromptView->size());
    balloonHeight = alert->Prompt->height();
    textHeight = alert->Prompt->TextHeight();
    viewShows = alert->PromptView->viewport()->height();
    scrollRange = alert->PromptView->verticalScrollBar()->maximum();
    alert->OkButton->click();
  });
  pane.ShowFile(file);
  SetMessageService(nullptr);

  ASSERT_TRUE(seen);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(box)) << box.width() << " x " << box.height() << " on " << screen.width() << " x "
                                    << screen.height();
  EXPECT_TRUE(QRect(QPoint(0, 0), box.size()).contains(okButton)) << "OK lies inside the box";
  EXPECT_FALSE(view.intersects(okButton)) << "the text does not lie over OK";
  // The whole text is in the balloon, the balloon holds all of it, and what the view does not
  // show at once it scrolls to.
  EXPECT_TRUE(shown.contains("image 1:")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("image 60:")) << shown.toStdString();
  EXPECT_LE(textHeight, balloonHeight);
  EXPECT_GE(viewShows + scrollRange, balloonHeight);
}
