#pragma once
// The AVI player control: opens a clip, draws its frames into its window (transparent over its
// parent or opaque, centred or stretched), plays them at the clip's frame rate with its sound,
// and renders any frame into a bitmap its owner attaches (the grab bitmap), which is how the
// import road turns clip frames into pictures.
//
// Everything runs on the user-interface thread: the frame clock is a timer there, so a tick
// never races a drawing. The clock and the sound device are behind small interfaces so that
// tests drive play tick by tick and collect the sound buffers.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "publish/audio_device.h"

class AviReader;
class QTimer;

// The frame clock: calls back every period milliseconds until stopped.
class TPlayClock {
 public:
  virtual ~TPlayClock() = default;
  virtual void Start(int periodMs, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};
std::unique_ptr<TPlayClock> MakeTimerClock();

// The system's sound output through Qt Multimedia (in the sound module, see audio_device.h);
// nullptr when there is no device or no module.
std::unique_ptr<TAudioDevice> MakeSystemAudioDevice();
using TAudioDeviceFactory = std::function<std::unique_ptr<TAudioDevice>()>;

// Streams a range of a clip's sound to a device, in 8 queued buffers of at least 2048 bytes,
// one refilled as each finishes.
class TAudioPlay {
 public:
  static constexpr int kBuffers = 8;
  static constexpr int kMinBufferBytes = 2048;

  explicit TAudioPlay(TAudioDeviceFactory factory);
  ~TAudioPlay();
  // Stops, then plays samples start..end-1 (a negative start: from the stream's start, a
  // negative end: to its end). False when nothing can play: no sound, sample size 0, an
  // empty range or no device.
  bool Play(AviReader* stream, int64_t start, int64_t end);
  void Stop();
  bool Playing() const { return playing_; }
  int BufferSize() const { return bufferSize_; }

 private:
  bool Open(AviReader* stream);
  void QueueBuffer();
  void BufferDone();

  TAudioDeviceFactory factory_;
  std::unique_ptr<TAudioDevice> device_;
  AviReader* stream_ = nullptr;
  int bufferSize_ = 0;
  int sampleBytes_ = 0;  // of the 16-bit output: channels x 2
  int64_t first_ = 0, next_ = 0, end_ = 0;
  bool playing_ = false;
};

class TDCAVIPlay : public QWidget {
  Q_OBJECT

 public:
  explicit TDCAVIPlay(QWidget* parent = nullptr, std::unique_ptr<TPlayClock> clock = nullptr,
                      TAudioDeviceFactory audio = nullptr);
  ~TDCAVIPlay() override;

  bool Active() const { return active_; }
  void SetActive(bool value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& value);
  bool PlaySound() const { return playSound_; }
  void SetPlaySound(bool value);
  int Repetitions() const { return repetitions_; }
  void SetRepetitions(int value);
  int StartFrame() const { return startFrame_; }
  void SetStartFrame(int value);
  int StopFrame() const { return stopFrame_; }
  void SetStopFrame(int value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // The fill where no frame is drawn; the window colour by default.
  TColor32 Color;

  std::function<void(TDCAVIPlay*)> OnOpen, OnClose, OnStart, OnStop;

  // Attached by the owner, who creates, sizes and frees it: every rendering goes into it.
  TBitmap32* GrabBitmap = nullptr;

  // Opens FileName; false leaves the control closed and OpenError() says why.
  bool Open();
  void Close();
  // Plays frames from..to, the range `repetitions` times (0: until stopped).
  void Play(int from, int to, int repetitions);
  void Stop();
  void SeekFrame(int frame);
  void Render();

  bool Opened() const { return reader_ != nullptr; }
  const std::string& OpenError() const { return openError_; }
  // What the user is told of an open clip cut short; empty for a whole one.
  std::string CutShortNote() const;
  int FrameCount() const { return frameCount_; }
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  int CurrentFrame() const { return current_; }
  int FrameTime() const { return frameTime_; }
  const TAudioPlay& Audio() const { return *audio_; }
  // The picture the window shows, as last composed.
  const QImage& Shown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Layout {
    int x = 0, y = 0;
    int insetX = 0, insetY = 0;
    int sourceWidth = 0, sourceHeight = 0;
    int destWidth = 0, destHeight = 0;
  };
  Layout ComputeLayout() const;
  void AdjustSize();
  void CaptureBackground();
  void Tick();
  void EndOfPlay();
  void StartAudio(int from, int to);
  void DoOpen();
  void DoClose();
  void DoStart();
  void DoStop();
  void WatchSiblings();

  std::unique_ptr<TPlayClock> clock_;
  std::unique_ptr<TAudioPlay> audio_;
  std::unique_ptr<AviReader> reader_;
  std::unique_ptr<AviReader> soundReader_;  // its own reader, so sound never moves the frames
  std::string fileName_, openError_;
  bool active_ = false, autoSize_ = true, center_ = true, playSound_ = true, stretch_ = false, transparent_ = true;
  int repetitions_ = 0, startFrame_ = 1, stopFrame_ = 0;
  int frameCount_ = 0, frameWidth_ = 0, frameHeight_ = 0, current_ = 0, frameTime_ = 0, passesLeft_ = 0;
  bool busy_ = false, backgroundNeeded_ = true;
  bool painting_ = false;  // rendering for a paint event: no further invalidation
  QImage background_;
  QImage shown_;
};
