// The sound module: the system's sound output through Qt Multimedia, made by the one function
// it exports. Kept out of the program so that Qt Multimedia and the sound server's libraries
// are loaded at the first clip played with sound, not at every start (see audio_device.h).

#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutex>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "publish/audio_device.h"

namespace {

// Serves queued buffers to the sound output as it pulls; each buffer that has been handed
// over whole is reported back on the user-interface thread.
class TBufferQueue : public QIODevice {
 public:
  explicit TBufferQueue(std::function<void()> done) : done_(std::move(done)) {}
  void Push(std::vector<uint8_t> buffer) {
    QMutexLocker lock(&mutex_);
    queue_.push_back(std::move(buffer));
  }
  void Clear() {
    QMutexLocker lock(&mutex_);
    queue_.clear();
    offset_ = 0;
  }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    QMutexLocker lock(&mutex_);
    qint64 n = 0;
    for (const auto& b : queue_) n += static_cast<qint64>(b.size());
    return n - offset_ + QIODevice::bytesAvailable();
  }

 protected:
  qint64 readData(char* data, qint64 max) override {
    qint64 given = 0;
    int finished = 0;
    {
      QMutexLocker lock(&mutex_);
      while (given < max && !queue_.empty()) {
        const auto& front = queue_.front();
        const qint64 n = std::min<qint64>(max - given, static_cast<qint64>(front.size()) - offset_);
        std::memcpy(data + given, front.data() + offset_, static_cast<size_t>(n));
        given += n;
        offset_ += n;
        if (offset_ == static_cast<qint64>(front.size())) {
          queue_.pop_front();
          offset_ = 0;
          ++finished;
        }
      }
    }
    for (int i = 0; i < finished; ++i) done_();
    return given;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::function<void()> done_;
  mutable QMutex mutex_;
  std::deque<std::vector<uint8_t>> queue_;
  qint64 offset_ = 0;
};

class TSystemAudioDevice : public QObject, public TAudioDevice {
 public:
  bool Open(int channels, int sampleRate) override {
    Close();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) return false;
    QAudioFormat format;
    format.setChannelCount(channels);
    format.setSampleRate(sampleRate);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!output.isFormatSupported(format)) return false;
    QPointer<QObject> self(this);
    queue_ = std::make_unique<TBufferQueue>([self, this] {
      QMetaObject::invokeMethod(
          this,
          [self, this] {
            if (self && BufferDone) BufferDone();
          },
          Qt::QueuedConnection);
    });
    queue_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(output, format);
    sink_->start(queue_.get());
    return sink_->error() == QAudio::NoError;
  }
  void Write(std::vector<uint8_t> buffer) override {
    if (queue_) queue_->Push(std::move(buffer));
  }
  void Pause() override {
    if (sink_) sink_->suspend();
  }
  void Restart() override {
    if (sink_) sink_->resume();
  }
  void Close() override {
    if (sink_) sink_->stop();
    sink_.reset();
    if (queue_) queue_->Clear();
    queue_.reset();
  }
  ~TSystemAudioDevice() override { Close(); }

 private:
  std::unique_ptr<TBufferQueue> queue_;
  std::unique_ptr<QAudioSink> sink_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TAudioDevice* TessMakeSystemAudioDevice() {
  if (QMediaDevices::defaultAudioOutput().isNull()) return nullptr;
  return new TSystemAudioDevice();
}
