// Compiling an installer from 50 MB of mixed files (text, incompressible bytes, pictures and
// fixed-size records) at compression level 7, against Python's zlib compressing the same files
// at the same level. Python's figure is the part of the work no compiler can avoid; the
// compile adds reading the files, the checksums, the loader, the setup program and writing.
// BM_CompileSetup50MB reports vs_python_zlib (its time over Python's, from this run) and
// size_vs_zlib (the installer's bytes over the files deflated one by one).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/pil_timing.h"
#include "formats/setup_messages.h"
#include "publish/setup_compiler.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kLevel = 7;
constexpr int kFiles = 50;
constexpr size_t kFileSize = size_t{1} << 20;

std::vector<uint8_t> MixedFile(int index) {
  std::mt19937 random(static_cast<uint32_t>(index) * 7919u + 1u);
  std::vector<uint8_t> bytes;
  bytes.reserve(kFileSize);
  switch (index % 4) {
    case 0: {  // text: lines of words from a small vocabulary
      static const char* const words[] = {"icon",  "cursor",  "palette", "image", "colour", "size",
                                          "frame", "hotspot", "mask",    "pixel", "layer",  "bitmap"};
      while (bytes.size() < kFileSize) {
        std::string line = std::to_string(random() % 100000) + ":";
        for (int w = 0, n = 4 + static_cast<int>(random() % 8); w < n; ++w)
          line += std::string(" ") + words[random() % 12];
        line += "\r\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
      }
      break;
    }
    case 1:  // bytes that do not compress (already compressed data)
      while (bytes.size() < kFileSize) bytes.push_back(static_cast<uint8_t>(random()));
      break;
    case 2: {  // a picture: gradients with a little noise
      for (size_t i = 0; bytes.size() < kFileSize; ++i) {
        const size_t x = i % 512, y = i / 512;
        bytes.push_back(static_cast<uint8_t>(x / 2 + (random() % 4)));
        bytes.push_back(static_cast<uint8_t>(y % 256));
        bytes.push_back(static_cast<uint8_t>((x + y) / 4));
        bytes.push_back(0xFF);
      }
      break;
    }
    default: {  // records: a counter, a few fields and padding
      for (uint32_t n = 0; bytes.size() < kFileSize; ++n) {
        const uint32_t fields[4] = {n, n * 3u, static_cast<uint32_t>(random() % 1000), 0x20202020u};
        const auto* p = reinterpret_cast<const uint8_t*>(fields);
        bytes.insert(bytes.end(), p, p + sizeof fields);
      }
      break;
    }
  }
  bytes.resize(kFileSize);
  return bytes;
}

struct Inputs {
  TempDir dir;
  std::string program, scripts, sources;
  uint64_t deflatedBytes = 0;
  Inputs() {
    program = dir.File("program");
    scripts = dir.File("scripts");
    sources = scripts + "/files";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(sources);
    WriteText(program + "/SETUPLDR.$$$", "MZ" + std::string(30000, '\x01'));
    std::string setup;
    for (int i = 0; i < 20000; ++i) setup += "setup program " + std::to_string(i) + "\n";
    WriteText(program + "/SETUP.$$$", setup);
    WriteText(program + "/UNINST.$$$", "uninstaller stand-in");
    WriteText(program + "/REGSVR.$$$", "registration stand-in");
    std::string messages = "[Messages]\r\n";
    for (int i = 0; i < kSetupMessageCount; ++i) messages += std::string(SetupMessageName(i)) + "=text\r\n";
    WriteText(program + "/DEFAULT.ISL", messages);
    WriteText(program + "/WIZIMAGE.BMP", "BM picture stand-in");
    for (int i = 0; i < kFiles; ++i) {
      std::vector<uint8_t> bytes = MixedFile(i);
      char name[32];
      std::snprintf(name, sizeof name, "/file%02d.dat", i);
      WriteBytes(sources + name, bytes);
      uLongf size = compressBound(bytes.size());
      std::vector<uint8_t> out(size);
      compress2(out.data(), &size, bytes.data(), bytes.size(), kLevel);
      deflatedBytes += size;
    }
  }
  std::vector<std::string> Script() const {
    return {"[Setup]",
            "Bits=32",
            "AppName=Bench",
            "AppVerName=Bench 1.0",
            "DefaultDirName={pf}\\Bench",
            "CompressLevel=" + std::to_string(kLevel),
            "OutputDir=out",
            "[Files]",
            "Source: files\\*.dat; DestDir: {app}"};
  }
};

Inputs& Shared() {
  static Inputs inputs;
  return inputs;
}

double PythonZlibSeconds() {
  static const double seconds =
      PilSecondsPerCall("import glob, zlib\nfiles = [open(p, 'rb').read() for p in sorted(glob.glob('" +
                            Shared().sources + "/*.dat'))]\n",
                        "for d in files: zlib.compress(d, " + std::to_string(kLevel) + ")");
  return seconds;
}

void BM_CompileSetup50MB(benchmark::State& state) {
  Inputs& in = Shared();
  const double python = PythonZlibSeconds();
  double total = 0;
  std::string installer;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    installer = CompileSetupScript(in.scripts, MakeLinesReader(in.Script()), in.program);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileSize));
  if (python > 0) state.counters["vs_python_zlib"] = total / static_cast<double>(state.iterations()) / python;
  state.counters["size_vs_zlib"] =
      static_cast<double>(std::filesystem::file_size(installer)) / static_cast<double>(in.deflatedBytes);
}
BENCHMARK(BM_CompileSetup50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Python's time for the same files at the same level, as the manual time of every iteration.
void BM_PythonZlibSameFiles(benchmark::State& state) {
  const double seconds = PythonZlibSeconds();
  if (seconds <= 0) {
    state.SkipWithError("python3 with zlib did not run");
    return;
  }
  for (auto _ : state) state.SetIterationTime(seconds);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_PythonZlibSameFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
