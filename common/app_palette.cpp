/*
 * Holds the program's palette state in one function-local static and imitates a palette display on
 * top of it. Start-up resets the simulated screen, creates the application palette from it and
 * loads the default colours. Later loads go through SetAppPaletteEntries, which also realises
 * them. Realising copies entries into the simulated screen table, which is what later system
 * palettes are built from on a palette display.
 */
#include "common/app_palette.h"

#include "common/shared_helpers.h"

namespace {

struct PaletteModule {
  PaletteHandle palette;
  int size = 256;
  int screenColors = 16777216;
  PaletteEntries default16 = BuiltInDefault16Palette();
  PaletteEntries default256 = BuiltInDefault256Palette();
  PaletteEntries screen = StaticSystemPalette();
};

PaletteModule& Module() {
  static PaletteModule module;
  return module;
}

bool PaletteDisplay() { return DisplayBitsPerPixel() <= 8; }

// The new palette is built in a local pointer and moved into the handle last, so an exception
// leaves the handle empty and the result false. Other holders of the previous palette keep theirs,
// because only this handle is reset.
bool MakeSystemPalette(PaletteHandle& palette, int count) {
  palette.reset();
  try {
    auto made = std::make_shared<LogPalette>();
    made->count = count;
    if (PaletteDisplay()) {
      for (int i = 0; i < count; ++i) made->entries[i] = Module().screen[i];
    }
    for (auto& e : made->entries) e.flags = 0;
    palette = std::move(made);
    return true;
  } catch (...) {
    palette.reset();
    return false;
  }
}

}  // namespace

PaletteEntries& Default16Palette() { return Module().default16; }
PaletteEntries& Default256Palette() { return Module().default256; }

PaletteHandle& AppPalette() { return Module().palette; }
int AppPaletteSize() { return Module().size; }
int ScreenColors() { return Module().screenColors; }

int ScreenColorCount() { return PaletteDisplay() ? 256 : 16777216; }

void StartAppPalette() {
  PaletteModule& m = Module();
  m.screenColors = ScreenColorCount();
  m.size = m.screenColors;
  // Order matters: the screen table is reset before CreateSystemPalette copies it, and the palette
  // must exist before SetAppPaletteEntries, which otherwise stores the count and returns.
  m.screen = StaticSystemPalette();
  CreateSystemPalette(m.palette);
  SetAppPaletteEntries(m.default256, m.size);
}

void EndAppPalette() { Module().palette.reset(); }

bool CreateSystemPalette(PaletteHandle& palette) { return MakeSystemPalette(palette, 256); }
bool CreateSystemPalette16(PaletteHandle& palette) { return MakeSystemPalette(palette, 16); }

bool RealizePaletteOnScreen(const PaletteHandle& palette, bool background) {
  if (!AppPalette() || !palette) return false;
  if (!PaletteDisplay()) return false;
  // The display keeps its twenty static colours; a foreground palette takes the free slots
  // in between, a background one only those no foreground palette holds, which with a
  // single program on screen are the same slots.
  (void)background;
  int taken = 0;
  // A 16-entry palette therefore sets only slots 10 to 15, and one of ten entries or fewer takes
  // none and gives false.
  for (int i = 10; i < 246 && i < palette->count; ++i) {
    Module().screen[i] = palette->entries[i];
    Module().screen[i].flags = 0;
    ++taken;
  }
  return taken > 0;
}

bool RealizeAppPalette() { return RealizePaletteOnScreen(AppPalette(), false); }

void SetAppPaletteEntries(const PaletteEntries& entries, int count) {
  PaletteModule& m = Module();
  m.size = count;
  if (!m.palette) return;
  const PaletteEntries& source = count == 16 ? m.default16 : (count == 256 ? entries : m.default256);
  m.palette->count = 256;
  for (int i = 0; i < 256; ++i) {
    m.palette->entries[i] = source[i];
    m.palette->entries[i].flags = 0;
  }
  RealizeAppPalette();
}

TColor AppPaletteColor(int index) {
  const PaletteHandle& p = AppPalette();
  if (!p) return 0;
  // The mask wraps the index into 0 to 255: 256 reads entry 0 and -1 reads entry 255.
  const PaletteEntry& e = p->entries[static_cast<size_t>(index) & 255];
  return TColor{e.red} | (TColor{e.green} << 8) | (TColor{e.blue} << 16);
}

const PaletteEntries& ScreenSystemPalette() { return Module().screen; }
