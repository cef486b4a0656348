// Start-up of the editor to its first shown main window, against a bare Qt main window as
// the reference, the whole process start of a second copy handing over to the first, and
// the quit of a copy without documents, from the close request to the end of the process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "bench/support/bench_home.h"
#include "bench/support/peer_ratio.h"
#include "bench/support/widget_bench_main.h"
#include "platform/registry.h"
#include "shell/instance.h"
#include "shell/main_form.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchHome() {
  static fs::path home = BenchHomeFolder("tess-bench-shell");
  return home;
}

// The application lives in main, so it is gone before the statics of the libraries.
void App() { BenchHome(); }

template <class Window>
void ShowAndWait(Window& w) {
  w.show();
  QApplication::processEvents();
}

}  // namespace

static void BM_BareMainWindowShown(benchmark::State& state) {
  App();
  for (auto _ : state) {
    QMainWindow w;
    w.resize(800, 600);
    ShowAndWait(w);
  }
}
BENCHMARK(BM_BareMainWindowShown)->Unit(benchmark::kMillisecond);

// Creation (menus, bars, settings, clean-up) to the first show and activation.
static void BM_MainFormShown(benchmark::State& state) {
  App();
  for (auto _ : state) {
    TMainForm form({"tessarine"});
    ShowAndWait(form);
    state.PauseTiming();
    form.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MainFormShown)->Unit(benchmark::kMillisecond);

// A first start, the whole process: from exec until its window is shown and its event loop
// answers a hand-over (the loop runs only after the main window was shown).
static void BM_FirstStartUntilShown(benchmark::State& state) {
  App();
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/tessarine";
  if (!fs::exists(program)) {
    state.SkipWithError("tessarine not built");
    return;
  }
  std::string socket = InstanceSocketPath();
  for (auto _ : state) {
    QProcess first;
    first.start(QString::fromStdString(program.string()), {});
    first.waitForStarted(5000);
    while (HandOverToRunningCopy({}, socket, 2000) != HandOverResult::HandedOver) {
      if (first.state() == QProcess::NotRunning) {
        state.SkipWithError("the first start ended");
        return;
      }
      ::usleep(500);
    }
    state.PauseTiming();
    first.terminate();
    first.waitForFinished(10000);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstStartUntilShown)->Unit(benchmark::kMillisecond)->Iterations(20);

// A second start: the whole process, from exec to its end after the hand-over.
static void BM_SecondStartHandOver(benchmark::State& state) {
  App();
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/tessarine";
  if (!fs::exists(program)) {
    state.SkipWithError("tessarine not built");
    return;
  }
  TInstanceServer first;
  if (!first.Listen()) {
    state.SkipWithError("cannot listen");
    return;
  }
  first.SetHandler([](const HandOverRequest&) {});
  for (auto _ : state) {
    QProcess second;
    second.start(QString::fromStdString(program.string()), {"/tmp/a.ico"});
    // The first copy answers from this process's event loop.
    while (second.state() != QProcess::NotRunning) {
      second.waitForFinished(5);
      QApplication::processEvents();
    }
  }
}
BENCHMARK(BM_SecondStartHandOver)->Unit(benchmark::kMillisecond);

namespace {

// Starts the editor and returns once its event loop answers a hand-over, i.e. its window is
// shown and idle; false when it ended instead.
bool StartFirstCopy(QProcess& first, const fs::path& program) {
  first.start(QString::fromStdString(program.string()), {});
  first.waitForStarted(5000);
  while (HandOverToRunningCopy({}, InstanceSocketPath(), 2000) != HandOverResult::HandedOver) {
    if (first.state() == QProcess::NotRunning) return false;
    ::usleep(500);
  }
  return true;
}

// Seconds from exec of tess-bare-window (with `args`) until its window is shown and its event
// loop runs; negative when it did not get there.
double BareWindowSeconds(const QStringList& args) {
  QElapsedTimer t;
  QProcess peer;
  t.start();
  peer.start(TESS_BARE_WINDOW, args);
  bool shown = false;
  while (!shown && peer.waitForReadyRead(10000)) shown = peer.readAll().contains("shown");
  const double seconds = t.nsecsElapsed() / 1e9;
  peer.terminate();
  peer.waitForFinished(10000);
  return shown ? seconds : -1.0;
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Rounds of one start each side, ours first: a start is long enough to time alone. Reports
// the ratio against the bare window, or an error when a start failed.
void ReportAlternatingStarts(benchmark::State& state, int rounds, const std::function<double()>& ours,
                             const std::function<double()>& bare) {
  std::vector<double> ratios, mine, theirs;
  for (int round = 0; round < rounds; ++round) {
    const double a = ours(), b = bare();
    if (a <= 0 || b <= 0) {
      state.SkipWithError("a start failed");
      return;
    }
    ratios.push_back(a / b);
    mine.push_back(a);
    theirs.push_back(b);
  }
  TPeerRatio r;
  r.median = MedianOf(ratios);
  r.low = *std::min_element(ratios.begin(), ratios.end());
  r.high = *std::max_element(ratios.begin(), ratios.end());
  r.oursSeconds = MedianOf(mine);
  r.peerSeconds = MedianOf(theirs);
  ReportPeerRatio(state, "bare_window", r);
}

}  // namespace

// The whole first start against a plain Qt main window's (tess-bare-window), each from exec
// until its window is shown and its event loop runs, alternating (see peer_ratio.h).
static void BM_FirstStartVersusBareWindow(benchmark::State& state) {
  App();
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/tessarine";
  if (!fs::exists(program)) {
    state.SkipWithError("tessarine not built");
    return;
  }
  auto ours = [&] {
    QProcess first;
    if (!StartFirstCopy(first, program)) state.SkipWithError("the first start ended");
    first.terminate();
    first.waitForFinished(10000);
  };
  // Our side is timed to the hand-over answered; the quit after it is not counted.
  auto timedOurs = [&] {
    QElapsedTimer t;
    QProcess first;
    t.start();
    const bool started = StartFirstCopy(first, program);
    const double seconds = t.nsecsElapsed() / 1e9;
    first.terminate();
    first.waitForFinished(10000);
    return started ? seconds : -1.0;
  };
  for (auto _ : state) ours();
  ReportAlternatingStarts(state, 7, timedOurs, [] { return BareWindowSeconds({}); });
}
BENCHMARK(BM_FirstStartVersusBareWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor under the row above: the same bare window showing one word of text, against the
// bare window, alternating. Any window with text pays at least this for its fonts.
static void BM_OneLabelWindowVersusBareWindow(benchmark::State& state) {
  App();
  for (auto _ : state) BareWindowSeconds({"--label"});
  ReportAlternatingStarts(
      state, 15, [] { return BareWindowSeconds({"--label"}); }, [] { return BareWindowSeconds({}); });
}
BENCHMARK(BM_OneLabelWindowVersusBareWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// Quit without documents: the close request (as Exit, the window's close box or the end of
// the session make it) to the end of the process. Settings and recent files are written.
static void BM_QuitWithoutDocuments(benchmark::State& state) {
  App();
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/tessarine";
  if (!fs::exists(program)) {
    state.SkipWithError("tessarine not built");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    QProcess first;
    if (!StartFirstCopy(first, program)) {
      state.SkipWithError("the first start ended");
      return;
    }
    state.ResumeTiming();
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    first.waitForFinished(10000);
  }
}
BENCHMARK(BM_QuitWithoutDocuments)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same quit in this process: Exit on a shown main window to the window freed.
static void BM_MainFormExitAndFree(benchmark::State& state) {
  App();
  for (auto _ : state) {
    state.PauseTiming();
    auto* form = new TMainForm({"tessarine"});
    ShowAndWait(*form);
    state.ResumeTiming();
    form->RunCommand("Exit1");
    delete form;
    QApplication::processEvents();
  }
}
BENCHMARK(BM_MainFormExitAndFree)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunWidgetBenchmarks(
      argc, argv, [] { BenchHome(); },
      [] {
        std::error_code ec;
        fs::remove_all(BenchHome(), ec);
      });
}
