// tess-paint: see tess_paint.cpp for what it takes and does.
//
// Most runs draw with the document window's tool classes, and those need Qt's window libraries:
// loading and relocating them is most of a short run. A run that only makes or opens a picture,
// resamples it and writes it needs the format and paint libraries alone. This program does such
// runs itself and starts as a small command-line tool does; every other run (strokes, effects,
// frames, --ops, and anything it does not fully understand, errors included) it hands to
// tess-paint-tools, built beside it, in the same process. Both give the same bytes: the
// resampling and the writers are the same code, and the tools' document only adds its undo
// steps and a working copy of the picture.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/format_services.h"
#include "paint/resample.h"
#include "platform/errors.h"
#include "tests/tools/step_values.h"
#include "tests/tools/tess_files.h"

namespace {

using namespace tess_paint;

// A whole decimal number within lo..hi, as the tools read one.
std::optional<int> Whole(const std::string& v, long lo, long hi) {
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || n < lo || n > hi) return std::nullopt;
  return int(n);
}

struct ResampleStep {
  std::string width = "current", height = "current";
  int kernel = 4;  // the resampler's spline
};

// A "resample" step with plain words and valid values, or nothing.
std::optional<ResampleStep> ParseResample(const std::string& step) {
  if (step.find_first_of("\"'\\") != std::string::npos) return std::nullopt;
  std::istringstream words(step);
  std::string word;
  if (!(words >> word) || word != "resample") return std::nullopt;
  ResampleStep r;
  while (words >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "width" || key == "height") {
      if (value != "current" && !Whole(value, 1, 4096)) return std::nullopt;
      (key == "width" ? r.width : r.height) = value;
    } else if (key == "kernel") {
      const auto k = std::find(kResampleKernels.begin(), kResampleKernels.end(), value);
      if (k == kResampleKernels.end()) return std::nullopt;
      r.kernel = kResampleKernelIndex[k - kResampleKernels.begin()];
    } else if (key == "seed") {
      if (!Whole(value, 0, 0x7FFFFFFF)) return std::nullopt;  // no random numbers in resampling
    } else {
      return std::nullopt;
    }
  }
  return r;
}

// The picture of IN as the tools open it, or nothing where the tools' own reading is needed:
// a palette picture is reduced again when written, with the editor's save options. `note` gets
// what the editor would tell of the file; it is printed only by the run that goes on with it.
std::unique_ptr<tMultiRec> Open(const std::string& in, std::string& note) {
  auto rec = std::make_unique<tMultiRec>();
  if (const NewPicture made = ParseNewPicture(in); made.isNew) {
    if (!made.sizeOk) return nullptr;
    rec->Image.SetSize(made.width, made.height, 0);
    if (!made.colour.empty()) {
      const std::optional<TColor32> c = ParseStepColour(made.colour);
      if (!c) return nullptr;
      rec->Image.Clear(*c);
    }
    rec->Width = made.width;
    rec->Height = made.height;
    rec->Colors = 32;
    return rec;
  }
  std::string path = in;
  int index = 0;
  const size_t comma = in.rfind(',');
  if (comma != std::string::npos) {
    const std::optional<int> n = Whole(in.substr(comma + 1), 0, 1 << 20);
    if (!n) return nullptr;
    path = in.substr(0, comma);
    index = *n;
  }
  TStandaloneFormatServices services;
  TImageDocument file(services);
  file.KeepsCanvas = false;
  try {
    note = ReadImageFile(file, path);
  } catch (const std::exception&) {
    return nullptr;  // the tools say what was wrong, in their words
  }
  tMultiRec* found = file.Images.At(index);
  if (!found) return nullptr;
  const int colors = found->Colors ? found->Colors : 32;
  if (colors == 16 || colors == 256) return nullptr;
  rec->Image.AssignMoving(found->Image);
  rec->Image.OnChange = nullptr;
  rec->Width = rec->Image.Width();
  rec->Height = rec->Image.Height();
  rec->Colors = colors;
  rec->Palette = found->Palette;
  rec->HotSpotX = found->HotSpotX;
  rec->HotSpotY = found->HotSpotY;
  return rec;
}

void Resample(TBitmap32& picture, const ResampleStep& step) {
  const int w = picture.Width(), h = picture.Height();
  const int dw = step.width == "current" ? w : std::atoi(step.width.c_str());
  const int dh = step.height == "current" ? h : std::atoi(step.height.c_str());
  const ResampleFilterInfo& f = ResampleFilters[step.kernel];
  TBitmap32 out(dw, dh);
  ResampleBitmap32WithAlpha(out.View(), dw, dh, picture.View(), w, h, f.filter, f.support);
  picture.AssignMoving(out);
}

void Save(std::unique_ptr<tMultiRec> rec, const std::string& out) {
  TStandaloneFormatServices services;
  TImageDocument file(services);
  rec->Width = rec->Image.Width();
  rec->Height = rec->Image.Height();
  rec->Position = 1;
  const int depth = DepthIndexOf(rec->Colors);
  file.Images.Append(std::move(rec));
  file.DepthIndex = depth;
  WriteImageFile(file, out);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 3 || std::string(argv[1]).rfind("-", 0) == 0) RunSiblingProgram("tess-paint-tools", argv);
    std::vector<ResampleStep> steps;
    for (int i = 3; i < argc; ++i) {
      std::optional<ResampleStep> step = ParseResample(argv[i]);
      if (!step) RunSiblingProgram("tess-paint-tools", argv);
      steps.push_back(*step);
    }
    std::string note;
    std::unique_ptr<tMultiRec> picture = Open(argv[1], note);
    if (!picture) RunSiblingProgram("tess-paint-tools", argv);
    PrintReadNote("tess-paint", note);
    for (const ResampleStep& step : steps) Resample(picture->Image, step);
    Save(std::move(picture), argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tess-paint: %s\n", e.what());
    return 1;
  }
}
