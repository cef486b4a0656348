#include "common/pic_show.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/numeric.h"
#include "tests/support/test_support.h"

namespace {

TBitmap32 Plain(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// A clock that moves one millisecond each time it is read, so the inline path's waits end
// after a known number of reads, whatever the machine's speed.
struct FakeClock {
  std::shared_ptr<std::atomic<int64_t>> now = std::make_shared<std::atomic<int64_t>>(0);
  std::function<int64_t()> Fn() const {
    auto n = now;
    return [n] { return ++*n; };
  }
};

struct Recorder {
  std::vector<int> progress;
  std::vector<int64_t> times;
  int completes = 0;
};

std::unique_ptr<TMyPicShow> MakeControl(Recorder& rec, const FakeClock& clock, bool threaded = false) {
  auto c = std::make_unique<TMyPicShow>();
  c->Threaded = threaded;
  c->SetClock(clock.Fn());
  c->Color = 0xFF000000;
  TMyPicShow* raw = c.get();
  auto now = clock.now;
  c->OnProgress = [&rec, raw, now] {
    rec.progress.push_back(raw->Progress());
    rec.times.push_back(*now);
  };
  c->OnComplete = [&rec] { ++rec.completes; };
  c->SetPicture(Plain(20, 10, 0xFFFFFFFF));
  return c;
}

bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < kTestPatienceMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

std::vector<int> Range(int from, int to, int step) {
  std::vector<int> v;
  for (int i = from; step > 0 ? i <= to : i >= to; i += step) v.push_back(i);
  return v;
}

}  // namespace

TEST(PicShow, PropertiesStartAtTheirDefaultsAndClamp) {
  TMyPicShow c;
  EXPECT_EQ(c.Style, 51);
  EXPECT_EQ(c.Step(), 4);
  EXPECT_EQ(c.Delay, 40);
  EXPECT_TRUE(c.AutoSize());
  EXPECT_TRUE(c.Threaded);
  EXPECT_FALSE(c.Busy);
  EXPECT_EQ(c.Progress(), 0);
  EXPECT_EQ(c.BgMode(), TBackgroundMode::bmTiled);
  EXPECT_EQ(c.size(), QSize(100, 100));
  for (auto [in, out] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {55, 55}, {100, 100}, {250, 100}}) {
    c.SetStep(in);
    EXPECT_EQ(c.Step(), out) << in;
  }
  // Progress is the run's: written while idle it stays.
  c.SetProgress(50);
  EXPECT_EQ(c.Progress(), 0);
}

TEST(PicShow, InlineRunsStepAtThePaceOfDelay) {
  const struct {
    int step;
    bool reverse;
    std::vector<int> expected;
  } cases[] = {
      {4, false, Range(4, 100, 4)},      // 25 steps
      {0, false, Range(1, 100, 1)},      // Step 0 behaves as 1
      {250, false, {100}},               // and 250 as 100
      {30, false, {30, 60, 90, 100}},    // the last step is clamped
      {30, true, {100, 70, 40, 10, 0}},  // reversed: starts on the full picture
  };
  for (const auto& k : cases) {
    Recorder rec;
    FakeClock clock;
    auto c = MakeControl(rec, clock);
    c->SetStep(k.step);
    c->Reverse = k.reverse;
    c->Execute();
    EXPECT_FALSE(c->Busy);
    EXPECT_EQ(rec.progress, k.expected) << k.step;
    EXPECT_EQ(rec.completes, 1);
    for (size_t i = 1 + (k.reverse ? 1 : 0); i < rec.times.size(); ++i)
      EXPECT_GT(rec.times[i] - rec.times[i - 1], 40) << "steps wait more than Delay";
    // The last frame is the new picture, or the old (black) image again after a reversed run.
    const TColor32 expect = k.reverse ? 0xFF000000u : 0xFFFFFFFFu;
    EXPECT_EQ(c->ScreenBitmap().Pixel(10, 5), expect);
  }
}

TEST(PicShow, ExecuteIgnoresBusyAndEmptyAndRestartsAfterARun) {
  Recorder rec;
  FakeClock clock;
  auto c = MakeControl(rec, clock);
  int nested = 0;
  c->OnProgress = [&] {
    rec.progress.push_back(c->Progress());
    if (c->Progress() == 8) {
      c->Execute();  // busy: nothing
      ++nested;
    }
  };
  c->Execute();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(rec.progress, Range(4, 100, 4));
  EXPECT_EQ(rec.completes, 1);
  // A second run starts from 0 again.
  rec.progress.clear();
  c->Execute();
  EXPECT_EQ(rec.progress.front(), 0);
  EXPECT_EQ(rec.progress.back(), 100);
  EXPECT_EQ(rec.completes, 2);
  // No picture: nothing starts.
  c->SetPicture(TBitmap32());
  c->Execute();
  EXPECT_FALSE(c->Busy);
  EXPECT_EQ(rec.completes, 2);
}

TEST(PicShow, StopManualAndClearDuringAnInlineRun) {
  {  // Stop: the run ends at once and no OnComplete fires.
    Recorder rec;
    FakeClock clock;
    auto c = MakeControl(rec, clock);
    c->OnProgress = [&] {
      rec.progress.push_back(c->Progress());
      if (c->Progress() == 40) c->Stop();
    };
    c->Execute();
    EXPECT_FALSE(c->Busy);
    EXPECT_EQ(rec.progress.back(), 40);
    EXPECT_EQ(rec.completes, 0);
  }
  {  // Manual halts with Busy kept; switching it off resumes from where it stood.
    Recorder rec;
    FakeClock clock;
    auto c = MakeControl(rec, clock);
    c->OnProgress = [&] {
      rec.progress.push_back(c->Progress());
      if (c->Progress() == 20 && rec.completes == 0 && rec.progress.size() == 5) c->SetManual(true);
    };
    c->Execute();
    EXPECT_TRUE(c->Busy);
    EXPECT_EQ(c->Progress(), 20);
    // The caller drives the run itself meanwhile.
    c->SetProgress(50);
    EXPECT_EQ(c->Progress(), 50);
    // Clear during a run does nothing.
    c->Clear();
    EXPECT_FALSE(c->ScreenBitmap().Empty());
    c->SetManual(false);
    EXPECT_FALSE(c->Busy);
    EXPECT_EQ(rec.completes, 1);
    EXPECT_EQ(rec.progress.back(), 100);
    EXPECT_EQ(rec.progress[rec.progress.size() - 2], 98);  // 50 + 4k
    // Idle: Clear blanks, Manual resets Progress without drawing.
    c->Clear();
    EXPECT_TRUE(c->ScreenBitmap().Empty());
    c->Reverse = true;
    c->SetManual(true);
    EXPECT_EQ(c->Progress(), 100);
    EXPECT_TRUE(c->ScreenBitmap().Empty());
  }
}

TEST(PicShow, StyleZeroWithoutAHandlerEndsEitherWay) {
  for (bool reverse : {false, true}) {
    Recorder rec;
    FakeClock clock;
    auto c = MakeControl(rec, clock);
    c->Style = 0;
    c->Reverse = reverse;
    c->Execute();
    EXPECT_FALSE(c->Busy) << reverse;
    EXPECT_EQ(rec.completes, 1);
    EXPECT_EQ(c->Progress(), reverse ? 0 : 100);
  }
}

TEST(PicShow, ThreadedRunsStepOnTheInterfaceThread) {
  Recorder rec;
  FakeClock clock;
  auto c = MakeControl(rec, clock, true);
  c->Delay = 2;
  c->SetClock([] { return int64_t(QDateTime::currentMSecsSinceEpoch()); });
  const QThread* ui = QThread::currentThread();
  bool offThread = false;
  c->OnProgress = [&] {
    rec.progress.push_back(c->Progress());
    offThread |= QThread::currentThread() != ui;
  };
  c->Execute();
  EXPECT_TRUE(c->Busy);
  ASSERT_TRUE(WaitUntil([&] { return !c->Busy; }));
  EXPECT_FALSE(offThread);
  EXPECT_EQ(rec.progress, Range(4, 100, 4));
  EXPECT_EQ(rec.completes, 1);
  EXPECT_FALSE(c->HasWorker());
}

TEST(PicShow, ThreadedStopFinishesThroughTheWorkerAndFiresComplete) {
  Recorder rec;
  FakeClock clock;
  auto c = MakeControl(rec, clock, true);
  c->Delay = 2;
  c->SetClock([] { return int64_t(QDateTime::currentMSecsSinceEpoch()); });
  c->OnProgress = [&] {
    rec.progress.push_back(c->Progress());
    if (c->Progress() == 40) c->Stop();
  };
  c->Execute();
  ASSERT_TRUE(WaitUntil([&] { return !c->Busy; }));
  EXPECT_EQ(rec.progress.back(), 40);
  EXPECT_EQ(rec.completes, 1);
}

TEST(PicShow, ThreadedManualPausesAndResumes) {
  Recorder rec;
  FakeClock clock;
  auto c = MakeControl(rec, clock, true);
  c->Delay = 1;
  c->SetClock([] { return int64_t(QDateTime::currentMSecsSinceEpoch()); });
  c->OnProgress = [&] {
    rec.progress.push_back(c->Progress());
    if (c->Progress() == 20 && rec.progress.size() == 5) c->SetManual(true);
  };
  c->Execute();
  ASSERT_TRUE(WaitUntil([&] { return !c->HasWorker(); }));
  EXPECT_TRUE(c->Busy);
  EXPECT_EQ(c->Progress(), 20);
  c->SetManual(false);
  ASSERT_TRUE(WaitUntil([&] { return !c->Busy; }));
  EXPECT_EQ(rec.progress.back(), 100);
  EXPECT_EQ(rec.completes, 1);
}

TEST(PicShow, DestroyingTheControlMidRunStopsItsWorker) {
  // Repeated so the destruction lands at different moments of the worker's cycle (posting,
  // waiting for its step, sleeping); the sanitizer build checks nothing touches freed memory.
  for (int round = 0; round < 20; ++round) {
    Recorder rec;
    FakeClock clock;
    auto c = MakeControl(rec, clock, true);
    c->Delay = round % 3;
    c->SetClock([] { return int64_t(QDateTime::currentMSecsSinceEpoch()); });
    c->Execute();
    WaitUntil([&] { return rec.progress.size() >= size_t(1 + round % 5); });
    const bool finished = !c->Busy;  // a fast run may already be over
    const size_t seen = rec.progress.size();
    c.reset();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QThread::msleep(5);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // Nothing reaches the control after it is gone: no step, no completion.
    EXPECT_EQ(rec.progress.size(), seen);
    EXPECT_EQ(rec.completes, finished ? 1 : 0);
  }
}

TEST(PicShow, SizesToThePictureAndFitsIntoTargets) {
  TMyPicShow c;
  c.SetPicture(Plain(30, 12, 0xFF00FF00));
  EXPECT_EQ(c.size(), QSize(30, 12));
  c.Align = TPicShowAlign::alClient;
  c.SetPicture(Plain(50, 50, 0xFF00FF00));
  EXPECT_EQ(c.size(), QSize(30, 12));
  c.Align = TPicShowAlign::alNone;
  c.SetAutoSize(false);
  c.SetPicture(Plain(40, 40, 0xFF00FF00));
  EXPECT_EQ(c.size(), QSize(30, 12));

  const struct {
    QRect picture, target, fitted;
  } fits[] = {
      {{0, 0, 20, 10}, {0, 0, 100, 100}, {0, 25, 100, 50}},  // enlarges, centred vertically
      {{0, 0, 10, 20}, {0, 0, 100, 100}, {25, 0, 50, 100}},
      {{0, 0, 300, 100}, {0, 0, 60, 60}, {0, 20, 60, 20}},  // shrinks
      {{0, 0, 3, 2}, {0, 0, 7, 7}, {0, 1, 7, 5}},           // MulDiv(2, 7, 3) = 4.67 rounds to 5
  };
  for (const auto& f : fits) EXPECT_EQ(TMfPicShow::FitPictureRect(f.picture, f.target), f.fitted) << f.target.width();
}

TEST(PicShow, PaintShowsBackgroundAndFrameAndNothingWhenDisabled) {
  Recorder rec;
  FakeClock clock;
  auto c = MakeControl(rec, clock);
  c->SetAutoSize(false);
  c->resize(40, 20);
  c->Color = 0xFF0000FF;
  c->Execute();  // white 20 x 10 at the top-left on blue
  c->grab();     // paints through paintEvent, shown or not
  const TBitmap32& buf = c->PaintBuffer();
  ASSERT_EQ(buf.Width(), 40);
  EXPECT_EQ(buf.Pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(buf.Pixel(30, 15), 0xFF0000FFu);
  // Centred, then stretched over the whole client area.
  c->SetCenter(true);
  c->grab();
  EXPECT_EQ(c->PaintBuffer().Pixel(2, 2), 0xFF0000FFu);
  EXPECT_EQ(c->PaintBuffer().Pixel(20, 10), 0xFFFFFFFFu);
  c->SetStretch(true);
  c->grab();
  EXPECT_EQ(c->PaintBuffer().Pixel(2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(c->PaintBuffer().Pixel(38, 18), 0xFFFFFFFFu);
  // A stretched background under the cleared display.
  c->Clear();
  c->SetBgPicture(Plain(4, 4, 0xFFFF0000));
  c->SetBgMode(TBackgroundMode::bmStretched);
  c->grab();
  EXPECT_EQ(c->PaintBuffer().Pixel(38, 18), 0xFFFF0000u);
  // Disabled: the buffer keeps what it had.
  c->setEnabled(false);
  c->SetBgMode(TBackgroundMode::bmNone);
  c->grab();
  EXPECT_EQ(c->PaintBuffer().Pixel(38, 18), 0xFFFF0000u);
}

TEST(PicShow, ServesAsAFrameGenerator) {
  // A caller takes every composed frame from OnAfterNewFrame; its handler may repaint.
  Recorder rec;
  FakeClock clock;
  auto c = MakeControl(rec, clock);
  c->Style = 5;  // uncovered from the left
  std::vector<TBitmap32> frames;
  c->OnAfterNewFrame = [&](TBitmap32& picture, TBitmap32& screen) {
    EXPECT_EQ(picture.Width(), 20);
    frames.push_back(screen);
    c->RepaintNow();
  };
  c->Execute();
  ASSERT_EQ(frames.size(), 25u);
  // Frame k shows the new picture on its left 4k percent: columns below MulDiv(20, 4k, 100).
  for (size_t k = 0; k < frames.size(); ++k) {
    const int ex = MulDiv(20, int(4 * (k + 1)), 100);
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(frames[k].Pixel(x, 3), x < ex ? 0xFFFFFFFFu : 0xFF000000u) << "frame " << k << " x " << x;
  }
  EXPECT_EQ(c->PaintBuffer().Pixel(19, 9), 0xFFFFFFFFu);
}
