// "Create an ANI icon" in the import window: a 100-frame animation of 32 x 32 images built
// from every frame of a 320 x 240 clip, beside reading the same 100 frames with the AVI
// reader alone in the same run. Counter animation_over_reading is their time ratio (what the
// window adds: seeking through its one player, the frame copies, the document's images).
// Then long 32 x 32 GIFs made into an animation by the window against tess-roundtrip making
// the same GIF into an ANI: ms_per_frame stays the same from the short GIF to the long one
// when each frame costs the same however many were made before it, and vs_roundtrip is the
// window's time over the tool's (start-up, reading and writing included on the tool's side).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <chrono>
#include <filesystem>

#include "bench/support/bench_home.h"
#include "bench/support/peer_ratio.h"
#include "bench/support/widget_bench_main.h"
#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/avi_reader.h"
#include "platform/avi_writer.h"
#include "publish/bitmap_form.h"
#include "shell/document_window.h"
#include "shell/main_form.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 100, kWidth = 320, kHeight = 240;

fs::path BenchHome() {
  static fs::path home = BenchHomeFolder("tess-bench-import-animation");
  return home;
}

const std::string& Clip() {
  static const std::string path = [] {
    const std::string p = (BenchHome() / "clip.avi").string();
    AviVideoFormat format;
    format.width = kWidth;
    format.height = kHeight;
    AviWriter writer(p, format);
    for (int f = 0; f < kFrames; ++f) {
      ImageFrame frame(kWidth, kHeight);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          frame.At(x, y) = MakeColor32(uint8_t(x + f), uint8_t(y * 2), uint8_t((x ^ y) + f * 3));
      writer.AddFrame(frame);
    }
    writer.Finish();
    return p;
  }();
  return path;
}

double ReadSeconds() {
  const auto start = std::chrono::steady_clock::now();
  AviReader reader(Clip());
  for (int f = 0; f < reader.FrameCount(); ++f) {
    ImageFrame frame = reader.ReadFrame(f);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Desk {
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;
  Desk() {
    form->DontSaveSettings = true;
    commands = &InstallDocumentCommands(*form);
  }
  ~Desk() {
    for (DocumentWindow* d : form->DocumentWindows()) d->SetCloseAnswered(true);
    delete form;
  }
};

Desk& TheDesk() {
  static Desk* desk = new Desk;
  return *desk;
}

void CloseDocuments() {
  for (TChildForm* c : TheDesk().commands->Children()) {
    c->SetCloseAnswered(true);
    c->parentWidget()->close();
    delete c->parentWidget();
  }
}

void BM_ReadClip_Reference(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(ReadSeconds());
}
BENCHMARK(BM_ReadClip_Reference)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AnimationFromClip(benchmark::State& state) {
  Desk& desk = TheDesk();
  double built = 0, read = 0;
  int runs = 0;
  for (auto _ : state) {
    TBitMapForm window(desk.form, desk.commands);
    window.LoadSourceFile(Clip());
    window.ComboBox2->setCurrentIndex(3);
    window.SpinEdit1->setValue(1);
    const auto start = std::chrono::steady_clock::now();
    window.SpeedButton1Click();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.PauseTiming();
    if (desk.commands->Children().empty() || desk.commands->Children().back()->doc.ImageCount() != kFrames)
      state.SkipWithError("the animation does not hold every frame");
    CloseDocuments();
    built += seconds;
    read += ReadSeconds();
    ++runs;
    state.ResumeTiming();
  }
  state.counters["animation_over_reading"] = read > 0 ? built / read : 0;
}
BENCHMARK(BM_AnimationFromClip)->UseManualTime()->Unit(benchmark::kMillisecond);

// A GIF of `frames` 32 x 32 frames, each different from the one before, made once per count.
std::string Gif(int frames) {
  const std::string p = (BenchHome() / ("long" + std::to_string(frames) + ".gif")).string();
  if (fs::exists(p)) return p;
  const std::string script =
      "import sys\nfrom PIL import Image\nn = int(sys.argv[2])\nframes = []\nfor i in range(n):\n"
      "    im = Image.new('P', (32, 32), i % 200)\n    im.putpalette([(k * 37 + c * 11) % 256 for k in "
      "range(256) for c in range(3)])\n    im.putpixel((i % 32, (i // 32) % 32), 255)\n"
      "    frames.append(im)\nframes[0].save(sys.argv[1], save_all=True, append_images=frames[1:], duration=50, "
      "loop=0, optimize=False, disposal=1)\n";
  if (RunProgram({"/usr/bin/python3", "-c", script, p, std::to_string(frames)}).seconds < 0) return std::string();
  return p;
}

void BM_AnimationFromLongGif(benchmark::State& state) {
  const int frames = int(state.range(0));
  const std::string gif = Gif(frames);
  if (gif.empty()) {
    state.SkipWithError("python3-pil could not make the GIF");
    return;
  }
  Desk& desk = TheDesk();
  double built = 0, tool = 0;
  for (auto _ : state) {
    TBitMapForm window(desk.form, desk.commands);
    window.LoadSourceFile(gif);
    window.SpinEdit1->setValue(1);
    const auto start = std::chrono::steady_clock::now();
    window.SpeedButton1Click();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.PauseTiming();
    if (desk.commands->Children().empty() || desk.commands->Children().back()->doc.ImageCount() != frames)
      state.SkipWithError("the animation does not hold every frame");
    CloseDocuments();
    built += seconds;
    tool += RunProgram({TESS_ROUNDTRIP, gif, (BenchHome() / "tool.ani").string()}).seconds;
    state.ResumeTiming();
  }
  state.counters["ms_per_frame"] = built * 1000 / double(frames) / double(state.iterations());
  state.counters["vs_roundtrip"] = tool > 0 ? built / tool : -1;
}
BENCHMARK(BM_AnimationFromLongGif)
    ->Arg(300)
    ->Arg(1200)
    ->Arg(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return RunWidgetBenchmarks(
      argc, argv, [] { BenchHome(); },
      [] {
        delete &TheDesk();
        std::error_code ec;
        fs::remove_all(BenchHome(), ec);
      });
}
