// A tool change with twenty open 256 x 256 documents: the release hands the tool to every
// document (the retouch tool copies each canvas as its source, the paint brush installs its
// tip). The reference copies the twenty canvases once, so the figure reads as the tool
// change's cost in canvas copies.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>

#include "bench/support/bench_home.h"
#include "bench/support/widget_bench_main.h"
#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "shell/tool_box.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDocuments = 20;
constexpr int kSide = 256;

fs::path BenchHome() {
  static fs::path home = BenchHomeFolder("tess-bench-toolbox");
  return home;
}

struct Desk {
  TMainForm* form = nullptr;
  TDocumentCommands* commands = nullptr;
  std::vector<TChildForm*> docs;
  Desk() {
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    form->BrushTipFile = (BenchHome() / "brush.bmp").string();
    commands = &InstallDocumentCommands(*form);
    for (int i = 0; i < kDocuments; ++i) {
      TChildForm* d = commands->NewFile("doc " + std::to_string(i), kSide, kSide, 4, 0);
      d->doc.Canvas.Clear(0xFF000000u | uint32_t(i * 997));
      docs.push_back(d);
    }
    QApplication::processEvents();
  }
  ~Desk() {
    for (TChildForm* d : docs) d->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }
};

Desk& TheDesk() {
  static Desk* desk = new Desk;
  return *desk;
}

}  // namespace

static void BM_ToolChange20Documents(benchmark::State& state) {
  Desk& desk = TheDesk();
  TToolBox& box = *desk.form->ToolBox;
  const ToolBoxTool* retouch = ToolNamed("SpecialTool");
  const ToolBoxTool* brush = ToolNamed("DrawingTool");
  bool flip = false;
  for (auto _ : state) {
    const ToolBoxTool* tool = flip ? brush : retouch;
    flip = !flip;
    box.Button(tool->name)->setChecked(true);
    box.ToolWasDown = false;
    box.ToolMouseUp(*tool, tmbLeft, box.Button(tool->name));
  }
}
BENCHMARK(BM_ToolChange20Documents)->Unit(benchmark::kMillisecond);

// Reference: one plain copy of each of the twenty canvases.
static void BM_CopyCanvases20_Reference(benchmark::State& state) {
  Desk& desk = TheDesk();
  std::vector<TBitmap32> copies(kDocuments);
  for (auto _ : state) {
    for (int i = 0; i < kDocuments; ++i) copies[size_t(i)] = desk.docs[size_t(i)]->doc.Canvas;
    benchmark::DoNotOptimize(copies.data());
  }
}
BENCHMARK(BM_CopyCanvases20_Reference)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunWidgetBenchmarks(
      argc, argv, [] { BenchHome(); },
      [] {
        delete &TheDesk();
        std::error_code ec;
        fs::remove_all(BenchHome(), ec);
      });
}
