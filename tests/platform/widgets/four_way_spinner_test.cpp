// The four-way spinner: which arrow a press lands on, the signal it sends, repeating while
// held, and the gathering of quick clicks into one move.

#include "platform/widgets/four_way_spinner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <vector>

namespace {

// Builds a left-button event at a widget position and delivers it through sendEvent, which returns
// after the widget has handled it, so a test can read the results on its next line.
void Press(QWidget* w, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
  // The buttons argument is the state after the event, so a release carries NoButton while a press
  // carries the left button.
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Runs the event loop for the given time instead of sleeping, because timers of the widgets fire
// only while events are processed.
void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

TEST(FourWaySpinner, DirectionOfAPoint) {
  struct Case {
    int x, y, w, h;
    // The corner rows settle ties between two edges: (0, 0) is Up rather than Left, and (32, 32)
    // is Down rather than Right.
    SpinDirection want;
  } cases[] = {
      {16, 2, 33, 33, SpinDirection::Up},     {16, 30, 33, 33, SpinDirection::Down},
      {2, 16, 33, 33, SpinDirection::Left},   {30, 16, 33, 33, SpinDirection::Right},
      {0, 0, 33, 33, SpinDirection::Up},      {32, 32, 33, 33, SpinDirection::Down},
      {5, 10, 60, 20, SpinDirection::Left},   {55, 10, 60, 20, SpinDirection::Right},
      {30, 1, 60, 20, SpinDirection::Up},     {30, 19, 60, 20, SpinDirection::Down},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpinDirectionAt(c.x, c.y, c.w, c.h), c.want) << c.x << "," << c.y << " in " << c.w << "x" << c.h;
}

TEST(FourWaySpinner, PressSendsItsDirectionAndOnlyEnabled) {
  TFourWaySpinner spinner;
  spinner.SetRepeat(0, 0);
  QSignalSpy spy(&spinner, &TFourWaySpinner::Clicked);
  const std::pair<QPoint, SpinDirection> presses[] = {{{16, 3}, SpinDirection::Up},
                                                      {{29, 16}, SpinDirection::Right},
                                                      {{16, 29}, SpinDirection::Down},
                                                      {{3, 16}, SpinDirection::Left}};
  for (const auto& [at, want] : presses) {
    Press(&spinner, at);
    Press(&spinner, at, QEvent::MouseButtonRelease);
    ASSERT_FALSE(spy.isEmpty());
    // takeLast removes one signal, so a press that sent two would leave one behind and fail the
    // isEmpty check at the end.
    EXPECT_EQ(spy.takeLast().at(0).value<SpinDirection>(), want);
  }
  spinner.setEnabled(false);
  Press(&spinner, {16, 3});
  EXPECT_TRUE(spy.isEmpty());
}

TEST(FourWaySpinner, HeldButtonRepeatsUntilReleased) {
  TFourWaySpinner spinner;
  spinner.SetRepeat(20, 10);
  QSignalSpy spy(&spinner, &TFourWaySpinner::Clicked);
  Press(&spinner, {3, 16});
  Wait(120);
  Press(&spinner, {3, 16}, QEvent::MouseButtonRelease);
  const int held = spy.count();
  // More than two signals means that the button repeated at least twice after the first one; the
  // loose bound allows for slow timers.
  EXPECT_GT(held, 2);
  // A repeat timer still running after the release would raise the count during this wait.
  Wait(60);
  EXPECT_EQ(spy.count(), held);
}

TEST(SpinStepCoalescer, QuickClicksAddUpToOneMove) {
  TSpinStepCoalescer steps(nullptr, 40);
  QSignalSpy spy(&steps, &TSpinStepCoalescer::Steps);
  // Right and Down count +1, Left and Up -1: x is 1 + 1 - 1 = 1 and y is -1 + 1 + 1 = 1. No events
  // are processed in the loop, so the timer cannot fire before the checks below.
  for (SpinDirection d : {SpinDirection::Right, SpinDirection::Right, SpinDirection::Up, SpinDirection::Left,
                          SpinDirection::Down, SpinDirection::Down})
    steps.Add(d);
  EXPECT_TRUE(spy.isEmpty());
  EXPECT_EQ(steps.PendingX(), 1);
  EXPECT_EQ(steps.PendingY(), 1);
  EXPECT_TRUE(spy.wait(1000));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
  EXPECT_EQ(spy.at(0).at(1).toInt(), 1);
  EXPECT_FALSE(steps.Pending());
  EXPECT_EQ(steps.PendingX(), 0);

  // A burst that cancels out reports nothing; the next burst starts afresh.
  steps.Add(SpinDirection::Up);
  steps.Add(SpinDirection::Down);
  // Flush ends the burst at once, without waiting for the 40 ms timer.
  steps.Flush();
  EXPECT_EQ(spy.count(), 1);
  steps.Add(SpinDirection::Left);
  steps.Flush();
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(1).at(0).toInt(), -1);
  EXPECT_EQ(spy.at(1).at(1).toInt(), 0);
}

TEST(SpinStepCoalescer, WaitRunsFromTheFirstStepOfABurst) {
  // A held button keeps adding steps; the move must still come at the timer's pace.
  TSpinStepCoalescer steps(nullptr, 60);
  QSignalSpy spy(&steps, &TSpinStepCoalescer::Steps);
  QElapsedTimer t;
  t.start();
  // If each Add restarted the 60 ms timer, steps 10 ms apart would hold the move back until the
  // 400 ms limit ends the loop.
  while (t.elapsed() < 400 && spy.isEmpty()) {
    steps.Add(SpinDirection::Down);
    Wait(10);
  }
  ASSERT_EQ(spy.count(), 1);
  EXPECT_LT(t.elapsed(), 300);
  // Several Down steps must arrive in the one signal, not just the first.
  EXPECT_GT(spy.at(0).at(1).toInt(), 1);
}
