// The program-wide palette as the palette editor changes it: loading and saving palette files,
// shifting, greying and grading its entries, and drawing it onto the image. The palette lives
// for the whole run, so one step's palette is the next step's.

#include <exception>
#include <string>

#include "common/app_palette.h"
#include "common/palette_files.h"
#include "effects/palette_colors.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

// The 256 entries the palette editor works on, started as the program starts them.
PaletteEntries& Entries() {
  if (!AppPalette()) StartAppPalette();
  AppPalette()->count = 256;
  return AppPalette()->entries;
}

TColor EntryColor(int index) {
  const PaletteEntry& e = Entries()[size_t(index)];
  return RGB(e.red, e.green, e.blue);
}

const std::string& FileKey(const StepArgs& a) {
  if (a.Text("file").empty()) throw Exception("a palette file is needed");
  return a.Text("file");
}

// A reader's message may not say which file it was about; the tool's one error line does.
template <typename Run>
void WithFile(const std::string& file, Run run) {
  try {
    run();
  } catch (const std::exception& e) {
    const std::string what = e.what();
    throw Exception(what.find(file) == std::string::npos ? file + ": " + what : what);
  }
}

// A damaged palette file is an error here, as a damaged picture is for the tools' reads.
void Load(Sheet&, const StepArgs& a) {
  WithFile(FileKey(a), [&] {
    const std::string damage = LoadPaletteByExtension(FileKey(a), Entries());
    if (!damage.empty()) throw Exception(damage);
  });
}

void Save(Sheet&, const StepArgs& a) {
  WithFile(FileKey(a), [&] { SavePaletteFile(FileKey(a), Entries()); });
}

// Entry i at (i mod width, i div width), opaque; entries past the last row are left out.
void Draw(Sheet& s, const StepArgs&) {
  TBitmap32& canvas = s.doc.Canvas;
  const int w = canvas.Width();
  for (int i = 0; i < 256 && i / w < canvas.Height(); ++i) {
    const PaletteEntry& e = Entries()[size_t(i)];
    canvas.SetPixel(i % w, i / w, MakeColor32(e.red, e.green, e.blue));
  }
  Commit(s);
}

void Shift(Sheet&, const StepArgs& a) { ShiftPaletteEntries(Entries(), a.Int("index", 0, 255)); }

// The 16-colour layout (4 columns) keeps the standard colours in entries 0-15.
void Gray(Sheet&, const StepArgs& a) { MakeAllGrayEntries(Entries(), a.Choice("columns", {"4", "16"}) == 0); }

// Colours left empty are the entries at the ends, as the gradient window shows them first.
void Gradient(Sheet&, const StepArgs& a) {
  const int from = a.Int("from", 0, 255), to = a.Int("to", 0, 255);
  const TColor fromColor = a.Text("color").empty() ? EntryColor(from) : Color32ToWinColor(a.Color("color"));
  const TColor toColor = a.Text("color2").empty() ? EntryColor(to) : Color32ToWinColor(a.Color("color2"));
  PaletteGradientEntries(Entries(), from, to, fromColor, toColor);
}

const OpFamily kOps({
    {"palette-load", {{"file", ""}}, Load},
    {"palette-save", {{"file", ""}}, Save},
    {"palette-draw", {}, Draw},
    {"palette-shift", {{"index", "0"}}, Shift},
    {"palette-gray", {{"columns", "16"}}, Gray},
    {"palette-gradient", {{"from", "16"}, {"to", "100"}, {"color", ""}, {"color2", ""}}, Gradient},
});

}  // namespace
