// A picture of the AVI player playing over a coloured parent, transparent on the left and
// opaque on the right, taken off screen. tests/publish/screenshot_avi_play.sh keeps it
// (TESS_SCREENSHOT_DIR); the test itself checks that the key colour lets the parent through
// only on the transparent side.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdlib>

#include "platform/avi_writer.h"
#include "publish/avi_play.h"
#include "tests/support/test_support.h"

namespace {

class GradientParent : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(250, 180, 40));
    g.setColorAt(1, QColor(60, 120, 230));
    p.fillRect(rect(), g);
  }
};

class StepClock : public TPlayClock {
 public:
  void Start(int, std::function<void()> tick) override { tick_ = std::move(tick); }
  void Stop() override { tick_ = nullptr; }
  bool Running() const override { return static_cast<bool>(tick_); }
  void Fire(int n) {
    for (int i = 0; i < n && tick_; ++i) tick_();
  }

 private:
  std::function<void()> tick_;
};

// Eight frames of a red ball crossing a white field (white is the key colour).
std::string BallClip(const TempDir& dir) {
  AviVideoFormat format;
  format.width = 96;
  format.height = 64;
  AviWriter writer(dir.File("ball.avi"), format);
  for (int f = 0; f < 8; ++f) {
    ImageFrame frame(96, 64, 0xFFFFFFFFu);
    const int cx = 16 + f * 9, cy = 32;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 14 * 14) frame.At(x, y) = MakeColor32(220, 30, 40);
    writer.AddFrame(frame);
  }
  writer.Finish();
  return dir.File("ball.avi");
}

TEST(AviPlayScreenshots, TransparentAndOpaqueOverAColouredParent) {
  TempDir dir;
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  const QString out = wanted && *wanted ? QString(wanted) : QString::fromStdString(dir.File("shots"));
  QDir().mkpath(out);
  const std::string clip = BallClip(dir);

  GradientParent parent;
  parent.resize(260, 100);
  StepClock* clocks[2] = {};
  TDCAVIPlay* players[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto clock = std::make_unique<StepClock>();
    clocks[i] = clock.get();
    players[i] = new TDCAVIPlay(&parent, std::move(clock), [] { return std::unique_ptr<TAudioDevice>(); });
    players[i]->move(i == 0 ? 16 : 148, 18);
    players[i]->SetTransparent(i == 0);
    players[i]->SetFileName(clip);
  }
  parent.show();
  for (int i = 0; i < 2; ++i) {
    players[i]->SetActive(true);
    clocks[i]->Fire(4);  // the ball halfway across
  }
  const QImage shot = parent.grab().toImage();
  ASSERT_TRUE(shot.save(out + "/avi_play.png"));

  ASSERT_EQ(shot.size(), QSize(260, 100));
  // Top left of each clip: white is the key, so the gradient shows on the left only.
  EXPECT_NE(shot.pixel(18, 20), 0xFFFFFFFFu);
  EXPECT_EQ(shot.pixel(150, 20), 0xFFFFFFFFu);
  // The ball shows on both sides.
  EXPECT_EQ(shot.pixel(16 + 16 + 36, 18 + 32), 0xFFDC1E28u);
  EXPECT_EQ(shot.pixel(148 + 16 + 36, 18 + 32), 0xFFDC1E28u);
}

}  // namespace
