// The blink that marks a new hot spot: four phases of 300 ms on a timer (the cell inverted,
// restored, inverted, restored), the window responsive meanwhile and safe to close mid-blink.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "editor/img_view32.h"
#include "tests/editor/document_window_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kZoom = 4;

struct FlashWindow : DocumentWindowFixture<> {
  FlashWindow() : DocumentWindowFixture(bvPencil) {
    form->doc.AddImage(16, 16, 32);
    form->doc.Images[0]->Image.Clear(0xFF204060u);
    form->ShowDocument(0);
    form->resize(500, 400);
    form->show();
    form->SetMagnification(kZoom);
    QApplication::processEvents();
  }
  // The middle of an image pixel's cell as the canvas shows it now.
  QRgb Shown(int x, int y) const {
    const QImage shot = form->ImgView321->viewport()->grab().toImage();
    return shot.pixel(x * kZoom + kZoom / 2 - form->ImgView321->ScrollX(),
                      y * kZoom + kZoom / 2 - form->ImgView321->ScrollY()) &
           0xFFFFFF;
  }
};

}  // namespace

TEST(FlashPixel, BlinksTheCellTwiceOnATimerAndEndsUnchanged) {
  FlashWindow w;
  const QRgb plain = w.Shown(3, 2);
  ASSERT_EQ(plain, w.Shown(6, 6));
  w.form->FlashPixel(3, 2);
  // The call came back at once, the first phase still showing.
  ASSERT_EQ(w.form->FlashingPixel(), QPoint(3, 2));
  EXPECT_EQ(w.form->FlashPhase(), 0);
  EXPECT_EQ(w.Shown(3, 2), ~plain & 0xFFFFFF) << "inverted";
  EXPECT_EQ(w.Shown(6, 6), plain) << "only that cell";
  std::vector<int> phases = {0};
  std::vector<bool> inverted = {true};
  QElapsedTimer deadline;
  deadline.start();
  while (w.form->FlashingPixel() && deadline.elapsed() < kTestPatienceMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (w.form->FlashingPixel() && w.form->FlashPhase() != phases.back()) {
      phases.push_back(w.form->FlashPhase());
      inverted.push_back(w.Shown(3, 2) != plain);
    }
  }
  EXPECT_FALSE(w.form->FlashingPixel()) << "the blink ends";
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(inverted, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(w.Shown(3, 2), plain);
}

TEST(FlashPixel, AWindowClosedMidBlinkTakesItsTimerWithIt) {
  FlashWindow w;
  w.form->FlashPixel(1, 1);
  QApplication::processEvents();
  std::vector<QPointer<QTimer>> running;
  for (QTimer* t : w.form->findChildren<QTimer*>())
    if (t->isActive()) running.emplace_back(t);
  ASSERT_FALSE(running.empty()) << "the blink runs on a timer of the window";
  delete w.form;
  w.form = nullptr;
  // Gone with the window, it can never fire on it.
  for (const QPointer<QTimer>& t : running) EXPECT_TRUE(t.isNull());
  QApplication::processEvents();
}
