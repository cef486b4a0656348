// The AVI player control driven tick by tick with a fake clock, its sound collected by a fake
// device, and its pictures read from the window's last composition or the grab bitmap.

#include "publish/avi_play.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <fstream>
#include <sstream>

#include "common/app_palette.h"
#include "platform/avi_reader.h"
#include "platform/avi_writer.h"
#include "tests/platform/avi_clips.h"
#include "tests/support/test_support.h"

namespace {

class FakeClock : public TPlayClock {
 public:
  void Start(int periodMs, std::function<void()> tick) override {
    period = periodMs;
    tick_ = std::move(tick);
    running = true;
  }
  void Stop() override { running = false; }
  bool Running() const override { return running; }
  // Ticks n times while running; gives the ticks made.
  int Fire(int n) {
    int made = 0;
    for (; made < n && running; ++made) tick_();
    return made;
  }
  int period = 0;
  bool running = false;

 private:
  std::function<void()> tick_;
};

class FakeAudio : public TAudioDevice {
 public:
  struct Log {
    int opens = 0, channels = 0, rate = 0;
    std::vector<std::vector<uint8_t>> buffers;
    bool open = false;
    TAudioDevice* device = nullptr;
  };
  explicit FakeAudio(Log* log) : log_(log) { log_->device = this; }
  bool Open(int channels, int rate) override {
    ++log_->opens;
    log_->channels = channels;
    log_->rate = rate;
    log_->open = true;
    return true;
  }
  void Write(std::vector<uint8_t> buffer) override { log_->buffers.push_back(std::move(buffer)); }
  void Pause() override {}
  void Restart() override {}
  void Close() override { log_->open = false; }

 private:
  Log* log_;
};

// A parent painted in two colours: red on the left half, green on the right.
class PaintedParent : public QWidget {
 public:
  int paints = 0;
  QColor left{255, 0, 0}, right{0, 255, 0};

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter p(this);
    p.fillRect(0, 0, width() / 2, height(), left);
    p.fillRect(width() / 2, 0, width() - width() / 2, height(), right);
  }
};

TColor32 FrameColour(int f) { return MakeColor32(static_cast<uint8_t>(10 + f * 20), 0x40, 0x90); }

// A 24-bit clip of `frames` frames, each one colour, at 10 frames a second.
std::string ColourClip(const TempDir& dir, const std::string& name, int frames, int w = 12, int h = 8) {
  AviVideoFormat format;
  format.width = w;
  format.height = h;
  AviWriter writer(dir.File(name), format);
  for (int f = 0; f < frames; ++f) writer.AddFrame(ImageFrame(w, h, FrameColour(f)));
  writer.Finish();
  return dir.File(name);
}

struct Player {
  PaintedParent parent;
  FakeClock* clock = nullptr;
  FakeAudio::Log audio;
  TDCAVIPlay* avi = nullptr;
  int opens = 0, closes = 0, starts = 0, stops = 0;
  Player() {
    parent.resize(80, 60);
    auto fake = std::make_unique<FakeClock>();
    clock = fake.get();
    avi = new TDCAVIPlay(&parent, std::move(fake), [this] { return std::make_unique<FakeAudio>(&audio); });
    avi->OnOpen = [this](TDCAVIPlay*) { ++opens; };
    avi->OnClose = [this](TDCAVIPlay*) { ++closes; };
    avi->OnStart = [this](TDCAVIPlay*) { ++starts; };
    avi->OnStop = [this](TDCAVIPlay*) { ++stops; };
  }
  // The colour the window shows at its centre.
  TColor32 Shown() const {
    const QImage& s = avi->Shown();
    return s.isNull() ? 0 : s.pixel(s.width() / 2, s.height() / 2);
  }
};

TEST(AviPlayTest, DefaultsAndOpening) {
  TempDir dir;
  Player p;
  EXPECT_EQ(p.avi->size(), QSize(100, 50));
  EXPECT_FALSE(p.avi->Active());
  EXPECT_TRUE(p.avi->AutoSize());
  EXPECT_TRUE(p.avi->Center());
  EXPECT_TRUE(p.avi->PlaySound());
  EXPECT_TRUE(p.avi->Transparent());
  EXPECT_FALSE(p.avi->Stretch());
  EXPECT_EQ(p.avi->Repetitions(), 0);
  EXPECT_EQ(p.avi->StartFrame(), 1);
  EXPECT_EQ(p.avi->StopFrame(), 0);

  // Opening resets the play range and takes the frame size.
  p.avi->SetStartFrame(3);
  p.avi->SetStopFrame(9);
  p.avi->SetFileName(ColourClip(dir, "a.avi", 5, 14, 9));
  ASSERT_TRUE(p.avi->Opened());
  EXPECT_EQ(p.opens, 1);
  EXPECT_EQ(p.avi->StartFrame(), 0);
  EXPECT_EQ(p.avi->StopFrame(), 4);
  EXPECT_EQ(p.avi->size(), QSize(14, 9));
  EXPECT_EQ(p.avi->FrameTime(), 100);
  // While open the range is limited to the clip.
  p.avi->SetStopFrame(50);
  EXPECT_EQ(p.avi->StopFrame(), 4);
  p.avi->SetStartFrame(-3);
  EXPECT_EQ(p.avi->StartFrame(), 0);

  // Without AutoSize the control keeps its size.
  p.avi->SetAutoSize(false);
  p.avi->resize(30, 20);
  p.avi->SetFileName(ColourClip(dir, "b.avi", 3));
  EXPECT_EQ(p.closes, 1);
  EXPECT_EQ(p.avi->size(), QSize(30, 20));
  EXPECT_EQ(p.avi->StopFrame(), 2);

  // A file that does not open leaves the control closed and says why.
  WriteText(dir.File("bad.avi"), std::string(200, 'x'));
  p.avi->SetFileName(dir.File("bad.avi"));
  EXPECT_FALSE(p.avi->Opened());
  EXPECT_EQ(p.closes, 2);
  EXPECT_FALSE(p.avi->OpenError().empty());
  EXPECT_EQ(p.avi->FrameCount(), 0);
}

TEST(AviPlayTest, SeekFrameLimitsAndFillsTheGrabBitmapWhileHidden) {
  TempDir dir;
  Player p;  // never shown
  TBitmap32 grab(12, 8);
  p.avi->GrabBitmap = &grab;
  // Without a clip the number is kept as it is.
  p.avi->SeekFrame(17);
  EXPECT_EQ(p.avi->CurrentFrame(), 17);
  p.avi->SetFileName(ColourClip(dir, "c.avi", 4));
  struct Case {
    int asked, shown;
  } cases[] = {{2, 2}, {9, 3}, {-5, 0}, {3, 3}, {1, 1}};
  for (const Case& c : cases) {
    p.avi->SeekFrame(c.asked);
    EXPECT_EQ(p.avi->CurrentFrame(), c.shown);
    // Transparent mode: the grab bitmap gets the plain frame, no background.
    EXPECT_EQ(grab.Pixel(0, 7), FrameColour(c.shown)) << c.asked;
    EXPECT_EQ(grab.Pixel(11, 0), FrameColour(c.shown)) << c.asked;
  }
  p.avi->SetTransparent(false);
  p.avi->SeekFrame(2);
  EXPECT_EQ(grab.Pixel(5, 5), FrameColour(2));

  // Without a grab bitmap the frame sought shows when the window next paints.
  p.avi->GrabBitmap = nullptr;
  p.parent.show();
  QCoreApplication::processEvents();
  p.avi->SeekFrame(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(p.Shown(), FrameColour(1));
}

TEST(AviPlayTest, RepetitionsCountPassesAndZeroLoops) {
  TempDir dir;
  Player p;
  p.avi->SetTransparent(false);  // a one-colour frame would be all key colour
  p.avi->SetFileName(ColourClip(dir, "d.avi", 3));
  p.avi->SetRepetitions(2);
  p.avi->SetActive(true);
  EXPECT_TRUE(p.avi->Active());
  EXPECT_EQ(p.starts, 1);
  EXPECT_EQ(p.clock->period, 100);
  std::vector<int> frames = {p.avi->CurrentFrame()};
  while (p.clock->Fire(1) == 1 && p.avi->Active()) frames.push_back(p.avi->CurrentFrame());
  // Frames 0 1 2, again 0 1 2, then the tick at the end of the second pass stops.
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_FALSE(p.avi->Active());
  EXPECT_FALSE(p.clock->running);
  EXPECT_EQ(p.stops, 1);
  EXPECT_EQ(p.Shown(), FrameColour(2) | 0xFF000000u);

  p.avi->SetRepetitions(0);
  p.avi->Play(1, 2, 0);
  EXPECT_EQ(p.clock->Fire(50), 50);
  EXPECT_TRUE(p.avi->Active());
  EXPECT_GE(p.avi->CurrentFrame(), 1);
  p.avi->SetActive(false);
  EXPECT_FALSE(p.clock->running);
  EXPECT_EQ(p.stops, 2);

  // Frame numbers above 16 bits are kept whole.
  p.avi->Play(70000, 70001, 1);
  EXPECT_EQ(p.avi->StartFrame(), 70000);
  EXPECT_EQ(p.avi->StopFrame(), 70001);
  p.avi->Stop();
}

TEST(AviPlayTest, EmptyFileNameClosesAndRepaintsTheParent) {
  TempDir dir;
  Player p;
  p.parent.show();
  p.avi->SetFileName(ColourClip(dir, "e.avi", 2));
  p.avi->SetActive(true);
  const int paintsBefore = p.parent.paints;
  p.avi->SetFileName("");
  EXPECT_FALSE(p.avi->Opened());
  EXPECT_FALSE(p.avi->Active());
  EXPECT_EQ(p.closes, 1);
  EXPECT_GT(p.parent.paints, paintsBefore);
}

// Frames 20 x 10 of white (white at the bottom left: the key) with a blue block in the middle.
std::string KeyClip(const TempDir& dir, int frames = 1) {
  AviVideoFormat format;
  format.width = 20;
  format.height = 10;
  AviWriter writer(dir.File("key.avi"), format);
  ImageFrame frame(20, 10, 0xFFFFFFFFu);
  for (int y = 3; y < 7; ++y)
    for (int x = 8; x < 12; ++x) frame.At(x, y) = 0xFF0000FFu;
  for (int f = 0; f < frames; ++f) writer.AddFrame(frame);
  writer.Finish();
  return dir.File("key.avi");
}

TEST(AviPlayTest, TransparentAndOpaqueComposition) {
  TempDir dir;
  Player p;
  p.parent.show();
  KeyClip(dir);
  p.avi->SetAutoSize(false);
  p.avi->setGeometry(30, 20, 20, 10);  // across the parent's red and green halves
  p.avi->SetFileName(dir.File("key.avi"));
  p.avi->Render();
  const QImage& shown = p.avi->Shown();
  ASSERT_EQ(shown.size(), QSize(20, 10));
  // Key-coloured pixels show the parent: red left of x = 40 in the parent, green right of it.
  EXPECT_EQ(shown.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(shown.pixel(9, 0), 0xFFFF0000u);
  EXPECT_EQ(shown.pixel(10, 0), 0xFF00FF00u);
  EXPECT_EQ(shown.pixel(19, 9), 0xFF00FF00u);
  EXPECT_EQ(shown.pixel(9, 4), 0xFF0000FFu);

  // Opaque and centred in a larger control: the frame in the middle, bands in Color.
  p.avi->Color = 0xFF123456u;
  p.avi->SetTransparent(false);
  p.avi->setGeometry(30, 20, 30, 16);
  p.avi->Render();
  const QImage& opaque = p.avi->Shown();
  ASSERT_EQ(opaque.size(), QSize(30, 16));
  EXPECT_EQ(opaque.pixel(0, 0), 0xFF123456u);
  EXPECT_EQ(opaque.pixel(5, 3), 0xFFFFFFFFu);  // the frame's corner at ((30-20)/2, (16-10)/2)
  EXPECT_EQ(opaque.pixel(4, 3), 0xFF123456u);
  EXPECT_EQ(opaque.pixel(5 + 9, 3 + 4), 0xFF0000FFu);
  // Stretched: the frame fills the control.
  p.avi->SetStretch(true);
  EXPECT_EQ(p.avi->Shown().pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(p.avi->Shown().pixel(15, 8), 0xFF0000FFu);
}

TEST(AviPlayTest, ParentRepaintDuringPlayRefreshesTheBackground) {
  TempDir dir;
  Player p;
  p.avi->move(4, 4);  // on the parent's red half
  p.parent.show();
  p.avi->SetFileName(KeyClip(dir, 5));
  p.avi->SetActive(true);
  p.clock->Fire(1);
  EXPECT_EQ(p.avi->Shown().pixel(0, 0), 0xFFFF0000u);
  // While playing, the background is taken again only when something under the control was
  // painted: a change the parent has not painted yet stays unseen...
  p.parent.left = QColor(255, 255, 0);
  p.clock->Fire(1);
  EXPECT_EQ(p.avi->Shown().pixel(0, 0), 0xFFFF0000u);
  // ...and its painting reaches the control through the filter on the parent.
  p.parent.update();
  QCoreApplication::processEvents();
  p.clock->Fire(1);
  EXPECT_EQ(p.avi->Shown().pixel(0, 0), 0xFFFFFF00u);
  EXPECT_EQ(p.avi->Shown().pixel(10, 5), 0xFF0000FFu);
}

TEST(AviPlayTest, ColourTablesOfAClipBecomeTheProgramPalette) {
  TempDir dir;
  StartAppPalette();
  AviVideoFormat format;
  format.width = 8;
  format.height = 4;
  format.bitsPerPixel = 8;
  format.palette.count = 3;
  format.palette.entries[1] = {0x11, 0x22, 0x33, 0};
  format.palette.entries[2] = {0xAA, 0xBB, 0xCC, 0};
  {
    AviWriter writer(dir.File("pal.avi"), format);
    ImageFrame frame(8, 4, MakeColor32(0x11, 0x22, 0x33));
    frame.At(0, 0) = MakeColor32(0xAA, 0xBB, 0xCC);
    writer.AddFrame(frame);
    writer.Finish();
  }
  Player p;
  p.avi->SetFileName(dir.File("pal.avi"));
  const PaletteEntry first = AppPalette()->entries[1], second = AppPalette()->entries[2];
  EXPECT_EQ(first, (PaletteEntry{0x11, 0x22, 0x33, 0}));
  EXPECT_EQ(second, (PaletteEntry{0xAA, 0xBB, 0xCC, 0}));
  StartAppPalette();
}

TEST(AviPlayTest, SoundStreamsInEightBuffersAndRefills) {
  TempDir dir;
  TestAviClip clip = RawClip(24, false, 10);
  AddSound(clip, 2, 22050);
  WriteBytes(dir.File("sound.avi"), BuildAvi(clip));
  Player p;
  p.avi->SetFileName(dir.File("sound.avi"));
  p.avi->Play(2, 9, 0);
  EXPECT_EQ(p.audio.channels, 2);
  EXPECT_EQ(p.audio.rate, 22050);
  ASSERT_EQ(p.audio.buffers.size(), 8u);
  for (const auto& b : p.audio.buffers) EXPECT_GE(b.size(), 2048u);
  // The range starts with the sample at frame 2's time: 200 ms.
  AviReader reader(dir.File("sound.avi"));
  const int64_t first = reader.AudioSampleAtFrame(2);
  EXPECT_EQ(first, 4410);
  std::vector<int16_t> played;
  for (const auto& b : p.audio.buffers) {
    const auto* s = reinterpret_cast<const int16_t*>(b.data());
    played.insert(played.end(), s, s + b.size() / 2);
  }
  EXPECT_TRUE(std::equal(played.begin(), played.end(), clip.sound.begin() + first * 2));
  // Each finished buffer is replaced by the next part of the range.
  p.audio.device->BufferDone();
  ASSERT_EQ(p.audio.buffers.size(), 9u);
  const auto* next = reinterpret_cast<const int16_t*>(p.audio.buffers[8].data());
  EXPECT_EQ(next[0], clip.sound[static_cast<size_t>(first * 2) + played.size()]);
  // Switched off while playing, the sound stops; switched on, it starts from the current frame.
  p.avi->SetPlaySound(false);
  EXPECT_FALSE(p.avi->Audio().Playing());
  p.audio.buffers.clear();
  p.avi->SetPlaySound(true);
  EXPECT_TRUE(p.avi->Audio().Playing());
  ASSERT_FALSE(p.audio.buffers.empty());
  EXPECT_EQ(reinterpret_cast<const int16_t*>(p.audio.buffers[0].data())[0], clip.sound[static_cast<size_t>(first * 2)]);
  p.avi->Stop();
  EXPECT_FALSE(p.audio.open);
}

TEST(AviPlayTest, NoDeviceNoSampleSizeOrSoundOffIsSilent) {
  TempDir dir;
  TestAviClip clip = RawClip(24, false, 4);
  AddSound(clip, 1, 8000);
  std::vector<uint8_t> bytes = BuildAvi(clip);
  WriteBytes(dir.File("s.avi"), bytes);
  // The same clip whose sound format gives a block (sample size) of 0 bytes.
  auto strf = std::search(bytes.begin(), bytes.end(), std::begin("strf"), std::begin("strf") + 4);
  strf = std::search(strf + 4, bytes.end(), std::begin("strf"), std::begin("strf") + 4);
  ASSERT_NE(strf, bytes.end());
  strf[8 + 12] = strf[8 + 13] = 0;
  WriteBytes(dir.File("zero.avi"), bytes);

  struct Case {
    const char* name;
    std::string file;
    bool device, sound;
  } cases[] = {{"no device", dir.File("s.avi"), false, true},
               {"sample size 0", dir.File("zero.avi"), true, true},
               {"sound off", dir.File("s.avi"), true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAudio::Log log;
    PaintedParent parent;
    auto clock = std::make_unique<FakeClock>();
    FakeClock* ticks = clock.get();
    TDCAVIPlay avi(&parent, std::move(clock), [&]() -> std::unique_ptr<TAudioDevice> {
      if (!c.device) return nullptr;
      return std::make_unique<FakeAudio>(&log);
    });
    avi.SetPlaySound(c.sound);
    avi.SetFileName(c.file);
    ASSERT_TRUE(avi.Opened()) << avi.OpenError();
    avi.SetActive(true);
    EXPECT_TRUE(avi.Active());
    EXPECT_FALSE(avi.Audio().Playing());
    EXPECT_TRUE(log.buffers.empty());
    // The pictures play on.
    EXPECT_EQ(ticks->Fire(3), 3);
    EXPECT_EQ(avi.CurrentFrame(), 3);
  }
}

}  // namespace

// The system's sound output lives in the sound module, which alone links Qt Multimedia: asking
// for the device opens the module (the device itself may be missing on a machine without a
// sound server), and the module brings Qt Multimedia with it.
TEST(SystemSound, AskingForTheSystemDeviceOpensTheSoundModule) {
  auto mapped = [](const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(name) != std::string::npos;
  };
  std::unique_ptr<TAudioDevice> device = MakeSystemAudioDevice();
  EXPECT_TRUE(mapped(kSoundModuleName));
  EXPECT_TRUE(mapped("libQt6Multimedia"));
  if (device) EXPECT_NO_THROW(device->Close());
}
