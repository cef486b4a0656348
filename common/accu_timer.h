#pragma once
// TAccuTimer: a timer that also measures: Start and Stop add the time between them to Total.
// The clock is replaceable so tests measure without waiting.

#include <QTimer>
#include <cstdint>
#include <functional>

class TAccuTimer : public QTimer {
  Q_OBJECT
 public:
  using Clock = std::function<uint32_t()>;  // milliseconds, wrapping like the system tick count
  explicit TAccuTimer(QObject* parent = nullptr);

  void SetClock(Clock clock) { clock_ = std::move(clock); }
  void Start();
  void Stop();

  bool Running() const { return running_; }
  uint32_t Total() const { return total_; }
  uint32_t StartTick() const { return startTick_; }
  uint32_t EndTick() const { return endTick_; }

 private:
  Clock clock_;
  uint32_t startTick_ = 0;
  uint32_t total_ = 0;
  uint32_t endTick_ = 0;
  bool running_ = false;
};
