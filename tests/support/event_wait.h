#pragma once
// Waits of the widget tests on the event loop, with the tests' shared patience.

#include <QtCore/qtestsupport_core.h>  // QTest::qWaitFor lives in QtCore

#include "tests/support/test_support.h"

// Runs the event loop until done() holds (true) or kTestPatienceMs pass (false).
template <typename Done>
bool WaitForEvents(Done done) {
  return QTest::qWaitFor(done, kTestPatienceMs);
}
