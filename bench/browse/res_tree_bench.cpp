// Filling the resource window's tree from a module of 200 icon groups (800 icon images: the
// resource walk, the nodes and their pictures) against the resource walk alone over the same
// file in the same run. Read the figures as ratios: BM_ResTreeFill / BM_ResTreeFill_Reference.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <functional>

#include "bench/formats/large_dll.h"
#include "bench/support/widget_bench_main.h"
#include "browse/res_form.h"
#include "formats/pe_resources.h"

namespace {

using large_dll::BuildLargeDll;
using large_dll::LargeDll;

int CountNodes(TResourceList& list) {
  int count = 0;
  for (int i = 0; i < list.Count(); ++i) {
    TResourceItem& item = list.Item(i);
    benchmark::DoNotOptimize(item.GetItemName());
    ++count;
    if (item.HasSubList()) count += CountNodes(item.GetSubList());
  }
  return count;
}

void BM_ResTreeFill(benchmark::State& state) {
  const LargeDll& dll = BuildLargeDll();
  if (!dll.error.empty()) return state.SkipWithError(dll.error.c_str());
  TResForm form;
  form.ChooseExecutable = [&] { return dll.path; };
  int nodes = 0;
  for (auto _ : state) {
    form.BitBtn1Click(true);
    nodes = form.TreeView->topLevelItemCount();
    benchmark::DoNotOptimize(nodes);
  }
  if (nodes != 1) state.SkipWithError("the tree does not hold the icons");
}
BENCHMARK(BM_ResTreeFill)->Unit(benchmark::kMillisecond);

void BM_ResTreeFill_Reference(benchmark::State& state) {
  const LargeDll& dll = BuildLargeDll();
  if (!dll.error.empty()) return state.SkipWithError(dll.error.c_str());
  int nodes = 0;
  for (auto _ : state) {
    TExeImage image(dll.path);
    nodes = CountNodes(image.Resources());
  }
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_ResTreeFill_Reference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
