#include "common/accu_timer.h"

#include <chrono>

TAccuTimer::TAccuTimer(QObject* parent) : QTimer(parent) {
  clock_ = [] {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
}

void TAccuTimer::Start() {
  running_ = true;
  startTick_ = clock_();
}

void TAccuTimer::Stop() {
  endTick_ = clock_();
  // Unsigned arithmetic keeps an interval right across the tick counter's wrap.
  total_ += endTick_ - startTick_;
  running_ = false;
}
