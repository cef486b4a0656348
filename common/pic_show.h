#pragma once
// The transition control: shows a picture and changes from what it shows to a new picture
// through one of the transition styles, stepping a progress from 0 to 100 (or back). Every
// step composes one whole frame (RenderFrame), shows it at once and hands it to the frame
// events, so a caller can also use the control as a frame generator: set Picture, Style,
// Step and Reverse, then Execute (or drive Progress with Manual set) and take each frame from
// OnAfterNewFrame.
//
// All drawing, events and Progress changes happen on the user-interface thread. A threaded
// run only keeps the pace on a worker: it hands each step to the user-interface thread and
// waits for it, then sleeps the rest of Delay. An inline run pumps the application's events
// between steps instead.
//
// The frames (screen, snapshot and picture bitmaps) are opaque: the alpha of Picture is not
// carried into them.

#include <QRegion>
#include <QThread>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "paint/bitmap32.h"
#include "paint/transition_frames.h"
#include "platform/random.h"

struct TStepHandoff;

enum class TBackgroundMode { bmNone, bmTiled, bmStretched, bmCentered };
enum class TPicShowAlign { alNone, alClient };

class TMfPicShow : public QWidget {
  Q_OBJECT
 public:
  explicit TMfPicShow(QWidget* parent = nullptr);
  ~TMfPicShow() override;

  // The new picture of the next run; an empty bitmap clears it. Fires OnChange.
  const TBitmap32& Picture() const { return picture_; }
  void SetPicture(const TBitmap32& picture);
  const TBitmap32& BgPicture() const { return bgPicture_; }
  void SetBgPicture(const TBitmap32& picture);
  TBackgroundMode BgMode() const { return bgMode_; }
  void SetBgMode(TBackgroundMode mode);

  int Style = 51;       // 0..kTransitionStyleMax
  uint16_t Delay = 40;  // milliseconds per step
  bool Reverse = false;
  bool Threaded = true;
  QThread::Priority ThreadPriority() const { return priority_; }
  void SetThreadPriority(int priority) { priority_ = static_cast<QThread::Priority>(priority); }
  TColor32 Color = 0xFFFFFFFF;  // the window colour behind the picture
  TPicShowAlign Align = TPicShowAlign::alNone;

  uint16_t Step() const { return step_; }
  void SetStep(int step);  // kept within 1..100
  bool Center() const { return center_; }
  void SetCenter(bool on);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool on);
  bool StretchFine() const { return stretchFine_; }
  void SetStretchFine(bool on);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  bool Manual() const { return manual_; }
  void SetManual(bool on);

  int Progress() const { return progress_; }
  void SetProgress(int value);
  bool Busy = false;

  // Starts a run to Picture; nothing happens while busy or without a picture.
  void Execute();
  // Ends a run early: inline at once without OnComplete, threaded through the worker's end.
  void Stop();
  // Blanks the display (not during a run).
  void Clear();
  // Repaints at once; a hidden control still renders its paint buffer, which the next run
  // starts from.
  void RepaintNow();
  // Sizes the control to Picture (when not aligned).
  void AdjustSize();

  // Picture rectangle fitted into the target, keeping its aspect ratio, centred.
  static QRect FitPictureRect(const QRect& picture, const QRect& target);
  // Invalidates rectangle r of the screen bitmap where it shows in the control.
  void InvalidatePictureRect(TRect r);

  // Events. Picture is the run's picture bitmap, Screen the frame under composition.
  TTransitionDrawEvent OnBeforeNewFrame;
  TTransitionDrawEvent OnCustomDraw;
  TTransitionDrawEvent OnAfterNewFrame;
  std::function<void()> OnProgress;
  std::function<void()> OnComplete;
  std::function<void()> OnChange;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;

  // Milliseconds of a steady clock; tests put in their own. Called from the worker as well.
  void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

  // What Paint shows and last painted (for the caller's frames and for tests).
  const TBitmap32& ScreenBitmap() const { return screen_; }
  const TBitmap32& PaintBuffer() const { return paintBuffer_; }
  QRect PictureRect() const { return pictureRect_; }
  bool HasWorker() const { return worker_ != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  friend class TAnimateThread;
  void PrepareFrames();
  void PlacePicture();
  void RunSteps();
  void RunStepsInline();
  void OneStep();
  bool RunDone() const { return Reverse ? progress_ == 0 : progress_ == 100; }
  void FinishRun();
  void DropWorker();
  void DrawFrame();
  void Paint();
  void InvalidateControl();
  QRect StretchTarget() const;

  TBitmap32 picture_, bgPicture_;
  TBackgroundMode bgMode_ = TBackgroundMode::bmTiled;
  uint16_t step_ = 4;
  bool center_ = false, stretch_ = false, stretchFine_ = false, autoSize_ = true, manual_ = false;
  QThread::Priority priority_ = QThread::NormalPriority;
  int progress_ = 0;

  TBitmap32 screen_;                       // the current frame
  std::unique_ptr<TBitmap32> snapshot_;    // during a run: what was shown before
  std::unique_ptr<TBitmap32> runPicture_;  // during a run: Picture at the screen's size
  TBitmap32 paintBuffer_;
  // Held while a frame is composed and while Paint reads the screen bitmap; recursive because
  // a frame handler may repaint the control from inside the composition.
  std::recursive_mutex screenLock_;
  QRect pictureRect_;
  QRegion pending_;  // invalidated during the frame under composition

  RandomGenerator random_;
  std::function<int64_t()> clock_;
  std::unique_ptr<QThread> worker_;
  std::shared_ptr<TStepHandoff> handoff_;
  uint64_t workerGeneration_ = 0;
  bool painting_ = false, stopping_ = false, destroying_ = false;
};

// The form-placed variant; it adds nothing.
class TMyPicShow : public TMfPicShow {
  Q_OBJECT
 public:
  using TMfPicShow::TMfPicShow;
};
