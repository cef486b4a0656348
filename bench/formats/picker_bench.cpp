// Filling the icon picker from a module of 200 groups (800 pictures: reading, decoding and
// the picture list) against LoadIconsFromModule alone on the same file in the same run, and
// the picker's row painted as plain blits of the same pictures. Read the figures as ratios:
// BM_PickerFill / BM_PickerReferenceLoadIconsFromModule.

#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/formats/large_dll.h"
#include "formats/format_services.h"
#include "formats/pick_icons.h"
#include "platform/messages.h"

namespace {

using large_dll::BuildLargeDll;
using large_dll::LargeDll;

void BM_PickerFill(benchmark::State& state) {
  const LargeDll& dll = BuildLargeDll();
  if (!dll.error.empty()) return state.SkipWithError(dll.error.c_str());
  ScriptedMessages messages;
  size_t pictures = 0;
  for (auto _ : state) {
    const TPickIconList list = LoadPickIconList(dll.path, 0xFF808080, StandardPalette16(), messages);
    pictures = list.Icons.size();
    benchmark::DoNotOptimize(list.Icons.data());
  }
  state.counters["pictures"] = double(pictures);
}
BENCHMARK(BM_PickerFill)->Unit(benchmark::kMillisecond);

void BM_PickerReferenceLoadIconsFromModule(benchmark::State& state) { large_dll::LoadWholeDll(state); }
BENCHMARK(BM_PickerReferenceLoadIconsFromModule)->Unit(benchmark::kMillisecond);

// The row of pictures as the picker lays it out (cells of the largest icon plus 4, 8 pixels
// apart) copied row by row into one strip: what painting the whole row costs at least.
void BM_PickerRowBlit(benchmark::State& state) {
  const LargeDll& dll = BuildLargeDll();
  if (!dll.error.empty()) return state.SkipWithError(dll.error.c_str());
  ScriptedMessages messages;
  const TPickIconList list = LoadPickIconList(dll.path, 0xFF808080, StandardPalette16(), messages);
  const int step = list.MaxWidth + 8;
  TBitmap32 strip(20 + int(list.Icons.size()) * step, list.MaxHeight + 20);
  for (auto _ : state) {
    int x = 12;
    for (const TPickedIcon& icon : list.Icons) {
      for (int y = 0; y < icon.Height; ++y)
        std::memcpy(strip.PixelAddress(x, 12 + y), icon.Image.ScanLine(y), size_t(icon.Width) * 4);
      x += step;
    }
    benchmark::DoNotOptimize(strip.ScanLine(0));
  }
}
BENCHMARK(BM_PickerRowBlit)->Unit(benchmark::kMillisecond);

}  // namespace
