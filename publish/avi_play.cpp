/*
 * Plays a clip from a timer: each tick moves the current frame on and has Render decode and
 * compose it, while the sound feeds itself, a finished buffer queueing the next. Play, Stop and
 * SeekFrame set the frame and the play state; Render combines them with the layout flags and
 * delivers to the grab bitmap or to shown_, which paintEvent copies to the window. Sound and
 * pictures are started together at each pass and not compared in between. busy_ keeps a rendering
 * from being entered again, and backgroundNeeded_ marks the captured parent pixels as stale.
 */
#include "publish/avi_play.h"

#include <QEvent>
#include <QMoveEvent>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "common/app_palette.h"
#include "platform/avi_reader.h"
#include "platform/shared_library.h"

// ---------------------------------------------------------------------------------------------
// The frame clock on the user-interface thread.

namespace {

class TTimerClock : public TPlayClock {
 public:
  TTimerClock() { timer_.setTimerType(Qt::PreciseTimer); }
  void Start(int periodMs, std::function<void()> tick) override {
    timer_.stop();
    // Every Start connects a new callback, so the earlier one has to go first; otherwise a second
    // Start would run both ticks at each timeout.
    QObject::disconnect(&timer_, nullptr, nullptr, nullptr);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    // A QTimer with interval 0 fires whenever the event loop is idle, so a period of 0 is raised
    // to 1 ms.
    timer_.start(std::max(1, periodMs));
  }
  void Stop() override { timer_.stop(); }
  bool Running() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

std::unique_ptr<TPlayClock> MakeTimerClock() { return std::make_unique<TTimerClock>(); }

std::unique_ptr<TAudioDevice> MakeSystemAudioDevice() {
  // Qt Multimedia and the sound server's libraries behind it are a dozen shared objects: they
  // live in the sound module beside the program, opened at the first clip played with sound
  // rather than when the program starts. Without the module there is no sound, as without a
  // device.
  using Factory = TAudioDevice* (*)();
#ifdef TESS_SOUND_MODULE
  constexpr const char* buildTreeModule = TESS_SOUND_MODULE;
#else
  constexpr const char* buildTreeModule = nullptr;
#endif
  // Being static, the lookup runs once per process and its failure is kept too: after a null
  // result later calls return no device without searching again.
  static const Factory make = reinterpret_cast<Factory>(
      FindModuleFunction(ProgramModulePlaces(kSoundModuleName, buildTreeModule), kSoundFactoryName));
  return std::unique_ptr<TAudioDevice>(make ? make() : nullptr);
}

// ---------------------------------------------------------------------------------------------
// TAudioPlay

TAudioPlay::TAudioPlay(TAudioDeviceFactory factory) : factory_(std::move(factory)) {}

TAudioPlay::~TAudioPlay() { Stop(); }

bool TAudioPlay::Open(AviReader* stream) {
  if (!stream || !stream->HasAudio()) return false;
  const AviAudioFormat format = stream->Audio();
  if (format.sampleSize <= 0 || format.channels <= 0 || format.sampleRate <= 0) return false;
  // The output is 16-bit whatever the clip's own sample size. Stereo takes 4 bytes per sample, so
  // a 2048-byte buffer holds 512 samples; the max keeps room for at least one sample however many
  // channels there are.
  sampleBytes_ = format.channels * 2;
  bufferSize_ = std::max(sampleBytes_, kMinBufferBytes);
  if (!device_) device_ = factory_ ? factory_() : nullptr;
  if (!device_) return false;
  device_->BufferDone = [this] { BufferDone(); };
  return device_->Open(format.channels, format.sampleRate);
}

// The stream is borrowed, not owned, and is read again from BufferDone, so it must stay alive
// until Stop. The device is paused while the buffers are queued, so sound starts with all of them
// waiting: for 44100 Hz stereo, 8 x 512 samples, about 93 ms.
bool TAudioPlay::Play(AviReader* stream, int64_t start, int64_t end) {
  Stop();
  if (!stream || !stream->HasAudio()) return false;
  if (start < 0) start = 0;
  if (end < 0) end = stream->AudioSampleAtFrame(stream->FrameCount());
  if (start >= end || !Open(stream)) return false;
  stream_ = stream;
  device_->Pause();
  first_ = next_ = start;
  end_ = end;
  playing_ = true;
  for (int i = 0; i < kBuffers; ++i) QueueBuffer();
  device_->Restart();
  return true;
}

// Returning without a Write is how the stream runs out: refills come only from finished buffers,
// so the number in flight then falls to zero. next_ moves on only after a complete read; a short
// one is dropped.
void TAudioPlay::QueueBuffer() {
  const int64_t count = std::min<int64_t>(end_ - next_, bufferSize_ / sampleBytes_);
  if (count <= 0) return;
  std::vector<int16_t> samples;
  try {
    samples = stream_->ReadAudio(next_, next_ + count);
  } catch (const std::exception&) {
    return;  // sound that cannot be decoded plays no further
  }
  if (static_cast<int64_t>(samples.size()) != count * (sampleBytes_ / 2)) return;
  next_ += count;
  std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize_), 0);
  std::memcpy(buffer.data(), samples.data(), samples.size() * 2);
  // The last buffer is cut to what was read, so no silence is appended: with 100 stereo samples
  // left, 400 bytes are written instead of 2048.
  buffer.resize(samples.size() * 2);
  device_->Write(std::move(buffer));
}

void TAudioPlay::BufferDone() {
  if (playing_) QueueBuffer();
}

void TAudioPlay::Stop() {
  if (!device_) return;
  // Cleared before Close, so a device that reports its dropped buffers as done while closing does
  // not get new ones queued.
  playing_ = false;
  device_->Close();
}

// ---------------------------------------------------------------------------------------------
// TDCAVIPlay

TDCAVIPlay::TDCAVIPlay(QWidget* parent, std::unique_ptr<TPlayClock> clock, TAudioDeviceFactory audio)
    : QWidget(parent), clock_(clock ? std::move(clock) : MakeTimerClock()) {
  audio_ = std::make_unique<TAudioPlay>(audio ? std::move(audio) : TAudioDeviceFactory(&MakeSystemAudioDevice));
  const QColor window = palette().color(QPalette::Window);
  Color = MakeColor32(static_cast<uint8_t>(window.red()), static_cast<uint8_t>(window.green()),
                      static_cast<uint8_t>(window.blue()));
  // Qt no longer clears the window before a paint, so whatever paintEvent draws has to cover all
  // of it; Render therefore starts from a full background or fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(100, 50);
  WatchSiblings();
}

// OnStop and OnClose can still be called from here, so whatever the handlers refer to must outlive
// the control, or they must be unset first.
TDCAVIPlay::~TDCAVIPlay() {
  Stop();
  Close();
}

// The background under a transparent control goes stale when the parent or a sibling beside
// it repaints, resizes or appears; the control hears of it through a filter on each of them.
void TDCAVIPlay::WatchSiblings() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  parent->installEventFilter(this);
  for (QObject* child : parent->children())
    if (child != this && child->isWidgetType() && !qobject_cast<TDCAVIPlay*>(child)) child->installEventFilter(this);
}

bool TDCAVIPlay::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Handled ahead of the early return below, so that a sibling added while the control is opaque
  // or busy is watched as well.
  if (type == QEvent::ChildAdded && watched == parentWidget()) {
    auto* added = static_cast<QChildEvent*>(event)->child();
    if (added != this && added->isWidgetType() && !qobject_cast<TDCAVIPlay*>(added)) added->installEventFilter(this);
  }
  // Capturing the background makes the parent paint, and that paint arrives here too; without the
  // busy_ test each capture would mark itself stale and ask for another.
  if (busy_ || !transparent_ || (type != QEvent::Paint && type != QEvent::Resize && type != QEvent::Show)) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  // The control's geometry is in the parent's coordinates, as a sibling's is; the parent's own
  // geometry is not, so its rect is taken instead.
  const QRect theirs = widget == parentWidget() ? widget->rect() : widget->geometry();
  if (theirs.intersects(geometry())) {
    backgroundNeeded_ = true;
    update();
  }
  return false;
}

// With no clip open, Play returns early and active_ stays false, so setting true has no lasting
// effect.
void TDCAVIPlay::SetActive(bool value) {
  if (value == active_) return;
  if (value)
    Play(startFrame_, stopFrame_, repetitions_);
  else
    Stop();
}

void TDCAVIPlay::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  AdjustSize();
}

void TDCAVIPlay::SetCenter(bool value) {
  if (value == center_) return;
  center_ = value;
  if (!transparent_) update();
  Render();
}

void TDCAVIPlay::SetFileName(const std::string& value) {
  if (value == fileName_) return;
  fileName_ = value;
  // Read before Close, which ends the play and clears active_. Open then resets the frame range,
  // so a resumed play runs over the new clip's range; if the new file did not open, the play is
  // not resumed.
  const bool wasActive = active_;
  Close();
  Open();
  update();
  Render();
  if (fileName_.empty()) {
    // The old frame must go from the parent at once.
    backgroundNeeded_ = true;
    if (QWidget* parent = parentWidget()) parent->repaint();
  }
  if (wasActive) SetActive(true);
}

void TDCAVIPlay::SetPlaySound(bool value) {
  if (value == playSound_) return;
  playSound_ = value;
  if (!active_) return;
  // Sound switched on during a play begins at the current frame, to join the pictures where they
  // are.
  if (value)
    StartAudio(current_, stopFrame_);
  else
    audio_->Stop();
}

void TDCAVIPlay::SetRepetitions(int value) { repetitions_ = value; }

// Clamped only while a clip is open; a value set earlier is kept as given but replaced by the next
// Open. Tick reads the range afresh, so a change during play moves the pictures' loop at once,
// while the sound follows at the next pass.
void TDCAVIPlay::SetStartFrame(int value) {
  if (Opened()) value = std::clamp(value, 0, frameCount_ - 1);
  startFrame_ = value;
}

void TDCAVIPlay::SetStopFrame(int value) {
  if (Opened()) value = std::clamp(value, 0, frameCount_ - 1);
  stopFrame_ = value;
}

void TDCAVIPlay::SetStretch(bool value) {
  if (value == stretch_) return;
  stretch_ = value;
  if (!value) update();
  if (!active_) Render();
}

void TDCAVIPlay::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  backgroundNeeded_ = true;
  update();
  Render();
}

bool TDCAVIPlay::Open() {
  openError_.clear();
  if (fileName_.empty()) return false;
  try {
    reader_ = std::make_unique<AviReader>(fileName_);
  } catch (const std::exception& e) {
    reader_.reset();
    openError_ = e.what();
    return false;
  }
  soundReader_.reset();
  if (reader_->HasAudio()) {
    try {
      soundReader_ = std::make_unique<AviReader>(fileName_);
    } catch (const std::exception&) {
      // The pictures play without their sound.
    }
  }
  frameCount_ = reader_->FrameCount();
  frameWidth_ = reader_->Width();
  frameHeight_ = reader_->Height();
  frameTime_ = reader_->FrameTime();
  // Frames count from 0, so a clip of 100 frames stops at 99. Both ends are reset at every open,
  // whatever was set before.
  startFrame_ = std::clamp(reader_->Start(), 0, frameCount_ - 1);
  stopFrame_ = frameCount_ - 1;
  current_ = startFrame_;
  AdjustSize();
  backgroundNeeded_ = true;
  Render();
  if (QWidget* parent = parentWidget()) parent->update();
  DoOpen();
  return true;
}

std::string TDCAVIPlay::CutShortNote() const { return reader_ ? reader_->CutShortNote() : std::string(); }

void TDCAVIPlay::Close() {
  if (!reader_) return;
  if (active_) Stop();
  // The sound must stop before soundReader_ goes: TAudioPlay holds a plain pointer to it and would
  // read through it at the next finished buffer.
  audio_->Stop();
  soundReader_.reset();
  reader_.reset();
  frameCount_ = 0;
  DoClose();
}

// A play already running is ended first, with its OnStop, even when no clip is open to start
// another. The given range also replaces the StartFrame and StopFrame properties, so a later
// SetActive(true) repeats it.
void TDCAVIPlay::Play(int from, int to, int repetitions) {
  Stop();
  if (!reader_) return;
  current_ = from;
  startFrame_ = from;
  stopFrame_ = to;
  passesLeft_ = repetitions;
  frameTime_ = reader_->FrameTime();
  DoStart();
  active_ = true;
  StartAudio(current_, stopFrame_);
  clock_->Start(frameTime_, [this] { Tick(); });
}

void TDCAVIPlay::StartAudio(int from, int to) {
  if (!soundReader_ || !playSound_) return;
  // The result is not looked at: without a device or with an empty range the pictures play on
  // silently.
  audio_->Play(soundReader_.get(), soundReader_->AudioSampleAtFrame(from), soundReader_->AudioSampleAtFrame(to));
}

void TDCAVIPlay::Stop() {
  clock_->Stop();
  // Keeps OnStop to one call per play: stopping an idle control only stops the clock.
  if (!active_) return;
  EndOfPlay();
}

void TDCAVIPlay::EndOfPlay() {
  audio_->Stop();
  active_ = false;
  DoStop();
  // With active_ now false, a transparent control captures its background anew here, instead of
  // keeping the one reused during play.
  Render();
}

// A pass is counted when its last frame has been up for a full period. With frames 0 to 2 and 2
// repetitions, the ticks go 1, 2, then 0 with one pass left, 1, 2, and the next tick ends the
// play. Repetitions of 0 never enter the countdown, so the range loops until Stop.
void TDCAVIPlay::Tick() {
  if (current_ >= stopFrame_) {
    if (passesLeft_ > 0) {
      --passesLeft_;
      if (passesLeft_ == 0) {
        clock_->Stop();
        EndOfPlay();
        return;
      }
    }
    // One before the start, because the increment below is shared with the ordinary step.
    current_ = startFrame_ - 1;
    StartAudio(startFrame_, stopFrame_);
  }
  ++current_;
  // A tick that finds a rendering in progress skips the frame's drawing.
  if (!busy_) Render();
}

void TDCAVIPlay::SeekFrame(int frame) {
  Stop();
  if (reader_) frame = std::clamp(frame, 0, frameCount_ - 1);
  current_ = frame;
  update();
  // update() only schedules a paint; an attached grab bitmap is filled right here, so its owner
  // can read the frame as soon as the call returns.
  if (GrabBitmap) Render();
}

// A frame larger than the control gets negative offsets and is cropped evenly: in a 100 x 50
// control an 80 x 60 frame lands at x 10, y -5. Without a clip the control's own size stands in,
// which gives offsets of 0.
TDCAVIPlay::Layout TDCAVIPlay::ComputeLayout() const {
  Layout l;
  l.sourceWidth = reader_ ? frameWidth_ : width();
  l.sourceHeight = reader_ ? frameHeight_ : height();
  if (!stretch_ && center_) {
    l.x = (width() - l.sourceWidth) / 2;  // C++ division rounds toward zero, as div does
    l.y = (height() - l.sourceHeight) / 2;
  }
  // The inset is the border, which the control only has at design time: always 0 here.
  l.destWidth = stretch_ ? width() : l.sourceWidth;
  l.destHeight = stretch_ ? height() : l.sourceHeight;
  return l;
}

void TDCAVIPlay::AdjustSize() {
  if (!autoSize_ || !reader_) return;
  // Taken before the resize, because the strip to repaint is the old area minus the new: shrinking
  // from 100 to 80 pixels wide uncovers the right-hand 20.
  const QRect old = geometry();
  resize(frameWidth_, frameHeight_);
  QWidget* parent = parentWidget();
  if (!parent) return;
  const QRegion uncovered = QRegion(old).subtracted(QRegion(geometry()));
  if (uncovered.isEmpty()) return;
  parent->update(uncovered);
  for (QObject* child : parent->children()) {
    auto* sibling = qobject_cast<QWidget*>(child);
    if (sibling && sibling != this && uncovered.intersects(sibling->geometry())) sibling->update();
  }
}

// The parent's own pixels under the control: the parent painted without its children into
// a picture clipped to the control's bounds grown by one pixel.
void TDCAVIPlay::CaptureBackground() {
  QWidget* parent = parentWidget();
  if (!parent || width() <= 0 || height() <= 0) return;
  // Saved and restored rather than cleared, so that a caller already holding busy_ keeps it.
  const bool wasBusy = busy_;
  busy_ = true;
  const QRect grown = geometry().adjusted(-1, -1, 1, 1).intersected(parent->rect());
  QImage picture(parent->size(), QImage::Format_ARGB32);
  picture.fill(QColor::fromRgba(Color | 0xFF000000u));
  // render puts the region's top left corner at the given offset, so passing that same corner
  // keeps the picture in the parent's coordinates, and copy(geometry()) can cut out the control's
  // part without a shift.
  if (!grown.isEmpty()) parent->render(&picture, grown.topLeft(), QRegion(grown), QWidget::DrawWindowBackground);
  background_ = picture.copy(geometry()).convertToFormat(QImage::Format_ARGB32);
  busy_ = wasBusy;
}

// Composes the current frame at the grab bitmap's size if one is attached, else at the control's.
// Nothing is drawn without a parent or while another rendering runs. A frame that fails to decode
// still delivers the background or fill.
void TDCAVIPlay::Render() {
  if (busy_ || !parentWidget()) return;
  const QSize size = GrabBitmap ? QSize(GrabBitmap->Width(), GrabBitmap->Height()) : this->size();
  if (size.isEmpty()) return;
  QImage target(size, QImage::Format_ARGB32);
  const QColor fill = QColor::fromRgba(Color | 0xFF000000u);
  auto deliver = [&] {
    if (GrabBitmap) {
      for (int y = 0; y < GrabBitmap->Height(); ++y) {
        const auto* row = reinterpret_cast<const TColor32*>(target.constScanLine(y));
        for (int x = 0; x < GrabBitmap->Width(); ++x) GrabBitmap->SetPixel(x, y, row[x] | 0xFF000000u);
      }
    } else {
      shown_ = target;
      // During a paint event an update() here would schedule the next paint, and the control would
      // repaint endlessly.
      if (!painting_) update();
    }
  };
  if (!transparent_ && !reader_) {
    target.fill(fill);
    deliver();
    return;
  }
  // While playing, the captured background is reused until something marks it stale, which spares
  // a parent paint per frame; when stopped it is captured every time.
  if (transparent_ && (backgroundNeeded_ || !active_)) {
    CaptureBackground();
    backgroundNeeded_ = false;
  }
  busy_ = true;
  const Layout l = ComputeLayout();
  QImage frame;
  if (reader_) {
    try {
      LogPalette colours;
      // Play takes its range unchecked, so the frame is limited here: in a clip of 10 frames,
      // current_ 12 draws frame 9.
      const ImageFrame decoded = reader_->ReadFrame(std::clamp(current_, 0, frameCount_ - 1), &colours);
      if (colours.count > 0) {
        // The clip's colours become the program's palette.
        PaletteHandle& app = AppPalette();
        if (!app) app = std::make_shared<LogPalette>();
        for (int i = 0; i < std::min(colours.count, 256); ++i) {
          PaletteEntry e = colours.entries[static_cast<size_t>(i)];
          e.flags = 0;
          // Written into the existing palette object, so every holder of the handle sees the
          // change; entries past the clip's count keep their old colours.
          app->entries[static_cast<size_t>(i)] = e;
        }
      }
      // This image only borrows decoded's pixels, which are gone at the end of the block, hence
      // the deep copy below when the size already fits. The fast scaling mixes no colours, so the
      // key comparison still works on a stretched frame.
      const QImage plain(reinterpret_cast<const uchar*>(decoded.pixels.data()), decoded.width, decoded.height,
                         decoded.width * 4, QImage::Format_ARGB32);
      frame = (l.destWidth == decoded.width && l.destHeight == decoded.height)
                  ? plain.copy()
                  : plain.scaled(l.destWidth, l.destHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } catch (const std::exception&) {
      // A frame that cannot be decoded draws no picture.
    }
  }
  if (transparent_) {
    QImage composed = background_.size() == size ? background_.copy() : QImage(size, QImage::Format_ARGB32);
    if (background_.size() != size) composed.fill(fill);
    if (!frame.isNull() && !GrabBitmap) {
      // The bottom left pixel of the frame, after any scaling, is the transparent colour: pixels
      // exactly equal to it leave the background showing, wherever they are in the picture.
      const QRgb key = frame.pixel(0, frame.height() - 1);
      for (int y = 0; y < frame.height(); ++y) {
        const int ty = l.y + y;
        if (ty < 0 || ty >= composed.height()) continue;
        const auto* src = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(composed.scanLine(ty));
        for (int x = 0; x < frame.width(); ++x) {
          const int tx = l.x + x;
          if (tx >= 0 && tx < composed.width() && src[x] != key) dst[tx] = src[x];
        }
      }
    }
    if (GrabBitmap) {
      // The grab bitmap gets the plain frame, without the background or the key.
      target.fill(fill);
      if (!frame.isNull()) {
        QPainter painter(&target);
        painter.drawImage(0, 0, frame);
      }
    } else {
      target = composed;
    }
  } else {
    // Opaque: the frame at the layout offset; the bands around it in the fill colour.
    target.fill(fill);
    if (!frame.isNull()) {
      QPainter painter(&target);
      painter.drawImage(QRect(l.x + l.insetX, l.y + l.insetY, l.destWidth - 2 * l.insetX, l.destHeight - 2 * l.insetY),
                        frame);
    }
  }
  busy_ = false;
  deliver();
}

void TDCAVIPlay::paintEvent(QPaintEvent*) {
  // Painting renders the current frame, as everything that invalidates the window expects.
  painting_ = true;
  Render();
  painting_ = false;
  QPainter painter(this);
  // Nothing has been composed for the window yet, as when there is no parent or a grab bitmap has
  // taken every rendering so far.
  if (shown_.isNull()) {
    painter.fillRect(rect(), QColor::fromRgba(Color | 0xFF000000u));
    return;
  }
  painter.drawImage(0, 0, shown_);
}

void TDCAVIPlay::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The control now covers another part of its parent, so the captured pixels no longer match.
  backgroundNeeded_ = true;
  Render();
}

void TDCAVIPlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  background_ = QImage();
  backgroundNeeded_ = true;
  // During play the next tick draws at the new size and, the flag being set, captures the
  // background first.
  if (!active_) Render();
}

// The handlers run inside the call that triggers them and see the state at that point: in OnClose
// the clip is already gone, in OnStop Active() is already false, and in OnStart it is not yet
// true.
void TDCAVIPlay::DoOpen() {
  if (OnOpen) OnOpen(this);
}
void TDCAVIPlay::DoClose() {
  if (OnClose) OnClose(this);
}
void TDCAVIPlay::DoStart() {
  if (OnStart) OnStart(this);
}
void TDCAVIPlay::DoStop() {
  if (OnStop) OnStop(this);
}
