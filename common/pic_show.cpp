/*
 * Shows a picture in a widget by running a transition from what the control last displayed to the
 * new image. Execute prepares a snapshot of the old view and a copy of the new one, then OneStep
 * moves progress_ towards 100, or towards 0 in reverse, and DrawFrame renders each stage into
 * screen_. Paint composes colour, background and screen_ into paintBuffer_, which also supplies
 * the next run's snapshot. Steps come from an inline loop that pumps events, from a worker thread
 * that posts them to the user-interface thread, or, in manual mode, from the caller through
 * SetProgress.
 */
#include "common/pic_show.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "common/bitmap32_qt.h"
#include "platform/numeric.h"

// What the worker and the user-interface thread share about one threaded run. The worker
// never touches the control itself: it posts each step to the control and waits here.
struct TStepHandoff {
  // Guards the four flags below, which both threads read and write.
  std::mutex m;
  std::condition_variable cv;
  bool stepDone = false;
  bool keepGoing = true;      // set by each step: false once the run is done, manual or stopping
  bool endRequested = false;  // Stop: end after the current step
  bool cancelled = false;     // the control is going away: end now, post nothing more
};

// Keeps the pace of a threaded run. The control owns it and waits for it when destroyed, so
// no step can reach a destroyed control: a step still queued dies with the control's events.
class TAnimateThread : public QThread {
 public:
  TAnimateThread(TMfPicShow* control, std::shared_ptr<TStepHandoff> handoff, std::function<int64_t()> clock, int delay)
      : control_(control), handoff_(std::move(handoff)), clock_(std::move(clock)), delay_(delay) {}

 protected:
  // One pass posts a step, waits until the control has carried it out, then sleeps for what is
  // left of the delay. At most one step of this worker is therefore queued at a time, however slow
  // the drawing is.
  void run() override {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(handoff_->m);
        if (handoff_->cancelled || handoff_->endRequested || !handoff_->keepGoing) return;
        // Cleared before the step is posted: a flag left from the previous step would end the wait
        // below at once.
        handoff_->stepDone = false;
      }
      const int64_t started = clock_();
      // The posted step holds its own reference, so the handoff outlives DropWorker resetting the
      // control's pointer and the thread object.
      std::shared_ptr<TStepHandoff> h = handoff_;
      TMfPicShow* control = control_;
      QMetaObject::invokeMethod(
          control_,
          [control, h] {
            {
              // A step still queued when its worker was dropped ends here and cannot advance a
              // later run. The lock is released before OneStep, because handlers called from there
              // may reach Stop or DropWorker, which take the same non-recursive mutex.
              std::lock_guard<std::mutex> lock(h->m);
              if (h->cancelled) return;
            }
            control->OneStep();
            const bool more = !control->RunDone() && !control->manual_ && !control->stopping_;
            std::lock_guard<std::mutex> lock(h->m);
            h->keepGoing = more;
            h->stepDone = true;
            h->cv.notify_all();
          },
          Qt::QueuedConnection);
      std::unique_lock<std::mutex> lock(handoff_->m);
      // The condition also covers a step that finishes before this wait begins, and spurious
      // wake-ups.
      handoff_->cv.wait(lock, [&] { return handoff_->stepDone || handoff_->cancelled; });
      if (handoff_->cancelled || !handoff_->keepGoing || handoff_->endRequested) return;
      const int64_t took = clock_() - started;
      // The delay counts from the start of the step: with a delay of 40 and a step that took 15
      // the pause is 25, and a step that took 60 is followed at once. Stop or DropWorker cuts the
      // pause short.
      if (took < delay_)
        handoff_->cv.wait_for(lock, std::chrono::milliseconds(delay_ - took),
                              [&] { return handoff_->cancelled || handoff_->endRequested; });
    }
  }

 private:
  TMfPicShow* control_;
  std::shared_ptr<TStepHandoff> handoff_;
  std::function<int64_t()> clock_;
  int delay_;
};

namespace {

// A steady clock, so setting the system time cannot stretch or skip a pause.
int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The frames are opaque, whatever the picture's alpha.
void CopyOpaque(const TBitmap32& from, TBitmap32& to, int x, int y) {
  // Pixels that fall outside the target are skipped, so offsets may be negative: at x = -10 the
  // first ten columns are dropped.
  for (int row = 0; row < from.Height(); ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= to.Height()) continue;
    const TColor32* s = from.ScanLine(row);
    TColor32* d = to.ScanLine(ty);
    for (int col = 0; col < from.Width(); ++col) {
      const int tx = x + col;
      if (tx >= 0 && tx < to.Width()) d[tx] = s[col] | 0xFF000000u;
    }
  }
}

// TRect's right and bottom are exclusive while QRect::right() is left + width - 1, so the edges
// come from the sizes: a width of 100 at 0 gives 100, not 99.
TRect ToTRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

TMfPicShow::TMfPicShow(QWidget* parent)
    : QWidget(parent), random_(static_cast<uint32_t>(ProgramRandom().Next(0x7FFFFFFF))), clock_(SteadyMilliseconds) {
  resize(100, 100);
  paintBuffer_.SetSize(100, 100);
  // Qt then does not erase the background before a paint event; Paint fills the whole buffer
  // instead.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TMfPicShow::~TMfPicShow() {
  // Set first, so that nothing reached from here on calls handlers or invalidates a picture area.
  destroying_ = true;
  DropWorker();
}

// Cancels the worker and blocks until its thread has ended. The lock must be released before the
// wait, since the worker needs the mutex to wake and see the flag.
void TMfPicShow::DropWorker() {
  if (!worker_) return;
  {
    std::lock_guard<std::mutex> lock(handoff_->m);
    handoff_->cancelled = true;
    handoff_->cv.notify_all();
  }
  worker_->wait();
  worker_.reset();
  handoff_.reset();
  // The dropped worker's finished signal may still be queued; the new number makes the handler in
  // RunSteps ignore it.
  ++workerGeneration_;
}

// A running transition is not disturbed, because its frames come from runPicture_, a copy made
// when the run began.
void TMfPicShow::SetPicture(const TBitmap32& picture) {
  if (picture.Empty())
    picture_.MakeEmpty();
  else
    picture_.Assign(picture);
  if (destroying_) return;
  if (!picture_.Empty() && autoSize_) AdjustSize();
  if (OnChange) OnChange();
}

void TMfPicShow::SetBgPicture(const TBitmap32& picture) {
  if (picture.Empty())
    bgPicture_.MakeEmpty();
  else
    bgPicture_.Assign(picture);
  if (bgMode_ != TBackgroundMode::bmNone && !painting_) InvalidateControl();
}

void TMfPicShow::SetBgMode(TBackgroundMode mode) {
  if (mode == bgMode_) return;
  bgMode_ = mode;
  if (!bgPicture_.Empty() && !painting_) InvalidateControl();
}

// At least 1, so that each step makes progress and a run can end; a step of 4 takes 25 steps.
void TMfPicShow::SetStep(int step) { step_ = static_cast<uint16_t>(std::clamp(step, 1, 100)); }

void TMfPicShow::SetCenter(bool on) {
  if (on == center_) return;
  center_ = on;
  if (!picture_.Empty()) {
    PlacePicture();
    if (!screen_.Empty() && !painting_) InvalidateControl();
  }
}

void TMfPicShow::SetStretch(bool on) {
  if (on == stretch_) return;
  stretch_ = on;
  if (!screen_.Empty() && !painting_) InvalidateControl();
}

void TMfPicShow::SetStretchFine(bool on) {
  if (on == stretchFine_) return;
  stretchFine_ = on;
  if (!screen_.Empty() && !painting_) InvalidateControl();
}

void TMfPicShow::SetAutoSize(bool on) {
  if (on == autoSize_) return;
  autoSize_ = on;
  if (on) AdjustSize();
}

// Outside a run this rewinds progress to its starting end. During a run, switching manual off
// resumes the steps from the current progress, while switching it on lets the inline loop or
// worker end by its own check and leaves Busy set.
void TMfPicShow::SetManual(bool on) {
  if (on == manual_) return;
  manual_ = on;
  if (!Busy)
    progress_ = Reverse ? 100 : 0;
  else if (!on)
    RunSteps();
}

void TMfPicShow::AdjustSize() {
  if (!picture_.Empty() && Align == TPicShowAlign::alNone) resize(picture_.Width(), picture_.Height());
}

void TMfPicShow::SetProgress(int value) {
  value = std::min(value, 100);
  if (!Busy || value == progress_) return;
  // Going back must restore areas that later stages had drawn, so the whole picture is marked, not
  // just what the renderer reports.
  if (value < progress_ && !painting_) InvalidatePictureRect(screen_.BoundsRect());
  progress_ = value;
  DrawFrame();
  if (!destroying_ && OnProgress) OnProgress();
}

void TMfPicShow::DrawFrame() {
  if (!snapshot_ || !runPicture_) return;
  TTransitionFrame f;
  f.Snapshot = snapshot_.get();
  f.Picture = runPicture_.get();
  f.Screen = &screen_;
  f.Progress = progress_;
  f.Style = Style;
  f.Step = step_;
  f.Reverse = Reverse;
  f.Random = &random_;
  f.Invalidate = [this](const TRect& r) { InvalidatePictureRect(r); };
  f.BeforeNewFrame = OnBeforeNewFrame;
  f.CustomDraw = OnCustomDraw;
  f.AfterNewFrame = OnAfterNewFrame;
  {
    // Recursive because a handler called during rendering may ask for RepaintNow, whose Paint
    // takes the lock again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(screenLock_);
    const int forced = RenderFrame(f);
    // A result of 0 or more replaces the progress, and stepping continues from there; a negative
    // one leaves it alone.
    if (forced >= 0) progress_ = forced;
  }
  // Shown at once, not at the next idle moment: a caller taking frames sees each one.
  if (!painting_ && !pending_.isEmpty()) {
    // Emptied before painting, so areas marked while painting are kept for the next frame.
    QRegion area = pending_;
    pending_ = QRegion();
    if (isVisible())
      repaint(area);
    else if (isEnabled())
      Paint();  // hidden: keep the buffer a next run starts from
  }
}

void TMfPicShow::Execute() {
  if (Busy || picture_.Empty()) return;
  Busy = true;
  try {
    PrepareFrames();
  } catch (...) {
    // A failed preparation leaves no half-built run behind, and Execute can be called again.
    snapshot_.reset();
    runPicture_.reset();
    Busy = false;
    throw;
  }
  if (!manual_) RunSteps();
}

void TMfPicShow::PrepareFrames() {
  if (!bgPicture_.Empty()) {
    screen_.SetSize(bgPicture_.Width(), bgPicture_.Height());
    CopyOpaque(bgPicture_, screen_, 0, 0);
  } else {
    screen_.SetSize(picture_.Width(), picture_.Height());
    screen_.Clear(Color | 0xFF000000u);
  }
  // Needs the new size of screen_, and must precede the snapshot, which is cut from pictureRect_.
  PlacePicture();
  // What the control showed last, where the new picture will appear.
  snapshot_ = std::make_unique<TBitmap32>(screen_.Width(), screen_.Height());
  QRect source = pictureRect_;
  if (stretch_) source = stretchFine_ ? FitPictureRect(pictureRect_, rect()) : rect();
  if (paintBuffer_.Empty())
    snapshot_->Clear(Color | 0xFF000000u);
  else
    TransitionStretchCopy(*snapshot_, snapshot_->BoundsRect(), paintBuffer_, ToTRect(source));
  for (int y = 0; y < snapshot_->Height(); ++y) {
    TColor32* row = snapshot_->ScanLine(y);
    for (int x = 0; x < snapshot_->Width(); ++x) row[x] |= 0xFF000000u;
  }
  // Outside Picture (a larger background) the new frame keeps the background.
  runPicture_ = std::make_unique<TBitmap32>(screen_);
  CopyOpaque(picture_, *runPicture_, 0, 0);
  // Draws the first frame; it works only because Execute has already set Busy.
  SetProgress(Reverse ? 100 : 0);
}

void TMfPicShow::PlacePicture() {
  if (screen_.Empty()) return;
  pictureRect_ = QRect(0, 0, screen_.Width(), screen_.Height());
  // A screen larger than the control gets a negative offset: 140 wide in a control of 100 starts
  // at -20.
  if (center_) pictureRect_.translate((width() - screen_.Width()) / 2, (height() - screen_.Height()) / 2);
}

// The largest centred rectangle that keeps the picture's proportions. A 200 x 100 picture in a 100
// x 100 target has ratios 1 for height and 0.5 for width, so width limits it: 100 x 50, placed 25
// down.
QRect TMfPicShow::FitPictureRect(const QRect& picture, const QRect& target) {
  const int pw = picture.width(), ph = picture.height(), tw = target.width(), th = target.height();
  if (pw <= 0 || ph <= 0) return QRect(target.topLeft(), QSize(0, 0));
  int w, h;
  if (double(th) / ph > double(tw) / pw) {
    w = tw;
    h = MulDiv(ph, tw, pw);
  } else {
    w = MulDiv(pw, th, ph);
    h = th;
  }
  return QRect(target.left() + (tw - w) / 2, target.top() + (th - h) / 2, w, h);
}

QRect TMfPicShow::StretchTarget() const { return stretchFine_ ? FitPictureRect(pictureRect_, rect()) : rect(); }

// Takes a rectangle in picture coordinates and marks the matching area of the control. Stretched,
// a picture 200 wide shown 100 wide maps a left edge of 50 to 25 from the target's left; otherwise
// the rectangle is shifted if centred and clipped to the picture.
void TMfPicShow::InvalidatePictureRect(TRect r) {
  if (stretch_) {
    const QRect t = StretchTarget();
    const int pw = std::max(pictureRect_.width(), 1), ph = std::max(pictureRect_.height(), 1);
    r = {t.left() + MulDiv(r.Left, t.width(), pw), t.top() + MulDiv(r.Top, t.height(), ph),
         t.left() + MulDiv(r.Right, t.width(), pw), t.top() + MulDiv(r.Bottom, t.height(), ph)};
  } else {
    if (center_)
      r = {r.Left + pictureRect_.left(), r.Top + pictureRect_.top(), r.Right + pictureRect_.left(),
           r.Bottom + pictureRect_.top()};
    const TRect p = ToTRect(pictureRect_);
    r = {std::max(r.Left, p.Left), std::max(r.Top, p.Top), std::min(r.Right, p.Right), std::min(r.Bottom, p.Bottom)};
  }
  if (destroying_ || r.Right <= r.Left || r.Bottom <= r.Top) return;
  const QRect area(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  // Kept besides Qt's own update region, so DrawFrame can paint exactly this area at once.
  pending_ += area;
  update(area);
}

void TMfPicShow::InvalidateControl() {
  pending_ += rect();
  update();
}

void TMfPicShow::RunSteps() {
  if (Threaded) {
    // A worker that has not wound down yet (Manual switched off and on again quickly) goes
    // first; its end notification then belongs to no run.
    DropWorker();
    handoff_ = std::make_shared<TStepHandoff>();
    worker_ = std::make_unique<TAnimateThread>(this, handoff_, clock_, Delay);
    // Ties the finished handler to this run; DropWorker and a later RunSteps both change the
    // number.
    const uint64_t run = ++workerGeneration_;
    connect(
        worker_.get(), &QThread::finished, this,
        [this, run] {
          if (run == workerGeneration_ && worker_) FinishRun();
        },
        Qt::QueuedConnection);
    worker_->start(priority_);
    return;
  }
  RunStepsInline();
}

void TMfPicShow::RunStepsInline() {
  // Handlers run by a step or by processEvents may delete the control, so members are touched
  // afterwards only once this pointer has been checked.
  QPointer<TMfPicShow> alive(this);
  for (;;) {
    const int64_t started = clock_();
    OneStep();
    if (!alive) return;
    const bool done = RunDone();
    if (!done) {
      // Events are handled during the pause, so the program stays responsive and Stop can be
      // called; the short sleep keeps the loop from using a whole processor core.
      while (alive && clock_() - started <= Delay && Busy && !manual_ && !stopping_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (alive) QThread::usleep(200);
      }
      if (!alive) return;
    }
    if (done) {
      FinishRun();
      return;
    }
    // Stop called while events were handled has already finished the run and cleared Busy; a
    // switch to manual leaves the run open for the caller.
    if (!Busy || manual_ || stopping_) return;
  }
}

// The last step is cut to fit: with a step of 30 progress goes 30, 60, 90, 100, or in reverse 70,
// 40, 10, 0.
void TMfPicShow::OneStep() {
  if (Reverse)
    SetProgress(progress_ < step_ ? 0 : progress_ - step_);
  else
    SetProgress(progress_ + step_);
}

void TMfPicShow::Stop() {
  if (!Busy || stopping_) return;
  stopping_ = true;
  // With a worker this is only a request: Busy stays set until the thread's finished signal brings
  // FinishRun. Without one the run ends before Stop returns.
  if (worker_) {
    std::lock_guard<std::mutex> lock(handoff_->m);
    handoff_->endRequested = true;
    handoff_->cv.notify_all();
  } else {
    FinishRun();
  }
  stopping_ = false;
}

void TMfPicShow::FinishRun() {
  if (worker_) {
    // The finished signal comes slightly before the thread is really over, and a QThread must not
    // be destroyed while running.
    worker_->wait();
    worker_.reset();
    handoff_.reset();
  }
  // A run switched to manual keeps Busy and its frames, so the caller can go on with SetProgress.
  if (!stopping_ && manual_) return;
  // Cleared before OnComplete, so the handler can start the next run with Execute.
  Busy = false;
  snapshot_.reset();
  runPicture_.reset();
  if (OnComplete && !destroying_ && !stopping_) OnComplete();
}

void TMfPicShow::Clear() {
  if (Busy || screen_.Empty()) return;
  // Gives up instead of waiting if another thread holds the screen.
  std::unique_lock<std::recursive_mutex> lock(screenLock_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  screen_ = TBitmap32();
  InvalidateControl();
}

void TMfPicShow::RepaintNow() {
  if (painting_) return;
  if (isVisible())
    repaint();
  else if (isEnabled())
    Paint();
}

void TMfPicShow::Paint() {
  // At least one pixel each way, so a control of zero size still has a valid buffer.
  paintBuffer_.SetSize(std::max(width(), 1), std::max(height(), 1));
  paintBuffer_.Clear(Color | 0xFF000000u);
  const int cw = width(), ch = height();
  if (!bgPicture_.Empty()) {
    const int bw = bgPicture_.Width(), bh = bgPicture_.Height();
    switch (bgMode_) {
      case TBackgroundMode::bmTiled:
        // The inclusive bounds cover a partly visible last tile: 100 wide with tiles of 40 draws
        // columns at 0, 40 and 80, and CopyOpaque clips the excess.
        for (int row = 0; row <= ch / bh; ++row)
          for (int col = 0; col <= cw / bw; ++col) CopyOpaque(bgPicture_, paintBuffer_, col * bw, row * bh);
        break;
      case TBackgroundMode::bmStretched:
        TransitionStretchCopy(paintBuffer_, {0, 0, cw, ch}, bgPicture_, bgPicture_.BoundsRect());
        break;
      case TBackgroundMode::bmCentered:
        CopyOpaque(bgPicture_, paintBuffer_, (cw - bw) / 2, (ch - bh) / 2);
        break;
      case TBackgroundMode::bmNone:
        break;
    }
  }
  std::lock_guard<std::recursive_mutex> lock(screenLock_);
  if (!screen_.Empty()) {
    if (!stretch_)
      CopyOpaque(screen_, paintBuffer_, pictureRect_.left(), pictureRect_.top());
    else
      TransitionStretchCopy(paintBuffer_, ToTRect(StretchTarget()), screen_, screen_.BoundsRect());
  }
  for (int y = 0; y < paintBuffer_.Height(); ++y) {
    TColor32* row = paintBuffer_.ScanLine(y);
    for (int x = 0; x < paintBuffer_.Width(); ++x) row[x] |= 0xFF000000u;
  }
}

void TMfPicShow::paintEvent(QPaintEvent*) {
  if (!isEnabled() || painting_) return;
  // While this is set, setters skip their invalidation and RepaintNow returns, so painting cannot
  // trigger itself again.
  painting_ = true;
  Paint();
  QPainter painter(this);
  painter.drawImage(0, 0, ImageOf(paintBuffer_));
  painting_ = false;
}

void TMfPicShow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The centred position depends on the control's size, so it is worked out again before the
  // repaint.
  if (!picture_.Empty()) PlacePicture();
  if (!screen_.Empty() && !painting_) InvalidateControl();
}

void TMfPicShow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter();
}

void TMfPicShow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave();
}
