// Installing 50 MB with a real installer (the build's loader, setup program and uninstaller)
// against tar extracting the same files from a gzip archive, both as outside processes in the
// same run. BM_SilentInstall50MB reports vs_tar_xzf: its time over tar's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "publish/setup_compiler.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The same generated files are packed twice, once by the setup compiler and once by tar, before
// any timing. Each iteration then unpacks both packages into a fresh temporary folder, one
// straight after the other, and times each as a whole process. Only the installer's time becomes
// the benchmark's reported time; tar's is summed separately for the ratio.
constexpr int kFiles = 50;
constexpr size_t kFileSize = size_t{1} << 20;

// Half text-like records, half bytes that do not compress, as a collection of pictures and
// notes would be.
std::vector<uint8_t> FileBytes(int index) {
  // Seeding from the index alone gives each file the same bytes on every run, so results stay
  // comparable.
  std::mt19937 random(static_cast<uint32_t>(index) * 104729u + 7u);
  std::vector<uint8_t> bytes;
  bytes.reserve(kFileSize);
  if (index % 2 == 0) {
    while (bytes.size() < kFileSize) {
      std::string line = "icon " + std::to_string(random() % 100000) + " size " + std::to_string(random() % 256) + "\n";
      bytes.insert(bytes.end(), line.begin(), line.end());
    }
  } else {
    while (bytes.size() < kFileSize) bytes.push_back(static_cast<uint8_t>(random()));
  }
  // The last text line usually runs past the limit; cutting it keeps every file at exactly 1 MiB,
  // which the byte count reported below relies on.
  bytes.resize(kFileSize);
  return bytes;
}

// Goes two levels up from the running executable and into bin, so /build/bench/program gives
// /build/bin.
std::string ProgramFolder() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin").string();
}

struct Inputs {
  TempDir dir;
  std::string installer, archive;
  Inputs() {
    std::string sources = dir.File("files");
    fs::create_directories(sources);
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/file%02d.dat", i);
      WriteBytes(sources + name, FileBytes(i));
    }
    // The source files must already be on disk here, because the script's wildcard is resolved
    // against this folder during compilation.
    installer = CompileSetupScript(
        dir.Path(),
        MakeLinesReader({"[Setup]", "Bits=32", "AppName=Bench", "AppVerName=Bench 1.0", "DefaultDirName={pf}\\Bench",
                         "CompressLevel=6", "[Files]", "Source: files\\*.dat; DestDir: {app}"}),
        ProgramFolder());
    archive = dir.File("files.tar.gz");
    RunCommand("tar -czf '" + archive + "' -C '" + sources + "' .");
  }
};

Inputs& Shared() {
  static Inputs inputs;
  return inputs;
}

// Returns -1 when the command exits with anything but 0, so callers must check the sign before
// adding the result to a total.
double Seconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (RunCommand(command) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SilentInstall50MB(benchmark::State& state) {
  Inputs& in = Shared();
  double install = 0, tar = 0;
  for (auto _ : state) {
    TempDir target;
    const std::string home = target.File("home");
    // Pointing the home and XDG folders into the temporary target keeps the installer's per-user
    // files out of the real account.
    double s = Seconds("HOME='" + home + "' XDG_DATA_HOME='" + home + "/share' XDG_CONFIG_HOME='" + home +
                       "/config' '" + in.installer + "' --silent --dir '" + target.File("app") + "' --noicons");
    if (s < 0) {
      state.SkipWithError("the installer failed");
      return;
    }
    install += s;
    state.SetIterationTime(s);
    state.PauseTiming();
    fs::create_directories(target.File("tar"));
    double t = Seconds("tar -xzf '" + in.archive + "' -C '" + target.File("tar") + "'");
    if (t < 0) {
      state.SkipWithError("tar failed");
      return;
    }
    tar += t;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileSize));
  // Both sums cover the same iterations, so their quotient equals the ratio of the averages: 6 s
  // against 2 s gives 3.
  if (tar > 0) state.counters["vs_tar_xzf"] = install / tar;
}
BENCHMARK(BM_SilentInstall50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
