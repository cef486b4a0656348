#pragma once
// The entry of a benchmark program that starts windows: a QApplication (offscreen unless the
// caller chose a platform) around the benchmark runs. `before` runs ahead of the application,
// e.g. to point the settings at a private home; `after` runs once the benchmarks are done,
// while the application still exists.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <functional>

inline int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& before = {},
                               const std::function<void()>& after = {}) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (before) before();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (after) after();
  return 0;
}
