// The four-way spinner: which arrow a press lands on, the signal it sends, repeating while
// held, and the gathering of quick clicks into one move.

#include "common/four_way_spinner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <vector>

#include "tests/support/event_wait.h"
#include "tests/support/test_support.h"

namespace {

void Press(QWidget* w, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// What a spinner or a step gatherer sent, in order.
struct Clicks {
  std::vector<SpinDirection> seen;
  explicit Clicks(TFourWaySpinner& s) {
    QObject::connect(&s, &TFourWaySpinner::Clicked, [this](SpinDirection d) { seen.push_back(d); });
  }
};
struct StepsSeen {
  std::vector<std::pair<int, int>> seen;
  explicit StepsSeen(TSpinStepCoalescer& c) {
    QObject::connect(&c, &TSpinStepCoalescer::Steps, [this](int x, int y) { seen.emplace_back(x, y); });
  }
};

// Runs the event loop for `ms`: a timer due within that time fires in it, however busy the
// machine (a late pass fires every timer already due). Only for showing that nothing comes.
void RunEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  QApplication::processEvents();
}

}  // namespace

TEST(FourWaySpinner, DirectionOfAPoint) {
  struct Case {
    int x, y, w, h;
    SpinDirection want;
  } cases[] = {
      {16, 2, 33, 33, SpinDirection::Up},   {16, 30, 33, 33, SpinDirection::Down},
      {2, 16, 33, 33, SpinDirection::Left}, {30, 16, 33, 33, SpinDirection::Right},
      {0, 0, 33, 33, SpinDirection::Up},    {32, 32, 33, 33, SpinDirection::Down},
      {5, 10, 60, 20, SpinDirection::Left}, {55, 10, 60, 20, SpinDirection::Right},
      {30, 1, 60, 20, SpinDirection::Up},   {30, 19, 60, 20, SpinDirection::Down},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpinDirectionAt(c.x, c.y, c.w, c.h), c.want) << c.x << "," << c.y << " in " << c.w << "x" << c.h;
}

TEST(FourWaySpinner, PressSendsItsDirectionAndOnlyEnabled) {
  TFourWaySpinner spinner;
  spinner.SetRepeat(0, 0);
  Clicks spy(spinner);
  const std::pair<QPoint, SpinDirection> presses[] = {{{16, 3}, SpinDirection::Up},
                                                      {{29, 16}, SpinDirection::Right},
                                                      {{16, 29}, SpinDirection::Down},
                                                      {{3, 16}, SpinDirection::Left}};
  for (const auto& [at, want] : presses) {
    Press(&spinner, at);
    Press(&spinner, at, QEvent::MouseButtonRelease);
    ASSERT_EQ(spy.seen.size(), 1u);
    EXPECT_EQ(spy.seen.back(), want);
    spy.seen.clear();
  }
  spinner.setEnabled(false);
  Press(&spinner, {16, 3});
  EXPECT_TRUE(spy.seen.empty());
}

TEST(FourWaySpinner, HeldButtonRepeatsUntilReleased) {
  TFourWaySpinner spinner;
  spinner.SetRepeat(20, 10);
  Clicks spy(spinner);
  Press(&spinner, {3, 16});
  ASSERT_TRUE(WaitForEvents([&] { return spy.seen.size() > 2; }));
  Press(&spinner, {3, 16}, QEvent::MouseButtonRelease);
  const size_t held = spy.seen.size();
  for (SpinDirection d : spy.seen) EXPECT_EQ(d, SpinDirection::Left);
  RunEventsFor(60);  // six repeat intervals
  EXPECT_EQ(spy.seen.size(), held);
}

TEST(SpinStepCoalescer, QuickClicksAddUpToOneMove) {
  TSpinStepCoalescer steps(nullptr, 40);
  StepsSeen spy(steps);
  for (SpinDirection d : {SpinDirection::Right, SpinDirection::Right, SpinDirection::Up, SpinDirection::Left,
                          SpinDirection::Down, SpinDirection::Down})
    steps.Add(d);
  EXPECT_TRUE(spy.seen.empty());
  EXPECT_EQ(steps.PendingX(), 1);
  EXPECT_EQ(steps.PendingY(), 1);
  ASSERT_TRUE(WaitForEvents([&] { return !spy.seen.empty(); }));
  ASSERT_EQ(spy.seen.size(), 1u);
  EXPECT_EQ(spy.seen[0], std::make_pair(1, 1));
  EXPECT_FALSE(steps.Pending());
  EXPECT_EQ(steps.PendingX(), 0);

  // A burst that cancels out reports nothing; the next burst starts afresh.
  steps.Add(SpinDirection::Up);
  steps.Add(SpinDirection::Down);
  steps.Flush();
  EXPECT_EQ(spy.seen.size(), 1u);
  steps.Add(SpinDirection::Left);
  steps.Flush();
  ASSERT_EQ(spy.seen.size(), 2u);
  EXPECT_EQ(spy.seen[1], std::make_pair(-1, 0));
}

TEST(SpinStepCoalescer, WaitRunsFromTheFirstStepOfABurst) {
  // A held button keeps adding steps; the move must still come although the steps never
  // pause for the interval.
  TSpinStepCoalescer steps(nullptr, 30);
  StepsSeen spy(steps);
  // Two steps before the events run: however late the loop below first runs, the burst holds
  // more than one.
  steps.Add(SpinDirection::Down);
  steps.Add(SpinDirection::Down);
  QElapsedTimer t;
  t.start();
  int added = 2;
  while (t.elapsed() < kTestPatienceMs && spy.seen.empty()) {
    steps.Add(SpinDirection::Down);
    ++added;
    QApplication::processEvents();
  }
  ASSERT_EQ(spy.seen.size(), 1u);
  EXPECT_GT(spy.seen[0].second, 1);
  EXPECT_EQ(spy.seen[0].second + steps.PendingY(), added);
}

TEST(FourWaySpinner, TheCentrePartOnlyWhenAsked) {
  struct Case {
    int x, y;
    SpinDirection want;
  } cases[] = {
      {16, 16, SpinDirection::Centre}, {11, 11, SpinDirection::Centre}, {21, 21, SpinDirection::Centre},
      {16, 3, SpinDirection::Up},      {16, 29, SpinDirection::Down},   {3, 16, SpinDirection::Left},
      {29, 16, SpinDirection::Right},  {10, 16, SpinDirection::Left},
  };
  for (const Case& c : cases) EXPECT_EQ(SpinDirectionWithCentreAt(c.x, c.y, 33, 33), c.want) << c.x << "," << c.y;
  TFourWaySpinner spinner;
  spinner.SetRepeat(0, 0);
  Clicks spy(spinner);
  Press(&spinner, {16, 16});
  Press(&spinner, {16, 16}, QEvent::MouseButtonRelease);
  ASSERT_EQ(spy.seen.size(), 1u);
  EXPECT_NE(spy.seen.back(), SpinDirection::Centre) << "no centre part: the middle goes to a side";
  spinner.SetCentre(true);
  Press(&spinner, {16, 16});
  Press(&spinner, {16, 16}, QEvent::MouseButtonRelease);
  EXPECT_EQ(spy.seen.back(), SpinDirection::Centre);
}
