#include "common/app_palette.h"

#include <cstdint>

#include "common/shared_helpers.h"

namespace {

// RRGGBB, sixteen a row.
constexpr uint32_t kDefault256[256] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    0x0000C3, 0x0000CF, 0x0000DB, 0x0000E7, 0x0000F3, 0x0000FF, 0x1717FF, 0x2F2FFF,
    0x5353FF, 0x676BFF, 0x7F7FFF, 0x8B8BFF, 0x9797FF, 0xA3A3FF, 0xAFAFFF, 0xBBBBFF,
    0xC7C7FF, 0xC7CFFF, 0xDBDBFF, 0xE7E7FF, 0xF3F3FF, 0xF7FBFF, 0x532B2B, 0x5F3737,
    0x6B4343, 0x774F4F, 0x7F5757, 0x8B6363, 0x976F6F, 0xA77F7F, 0xB38B8B, 0xBF9797,
    0xCFA7A7, 0xDBB3B3, 0xE7BFBF, 0xEFC7C7, 0xF7CFCF, 0x2B2B53, 0x37375F, 0x43436B,
    0x4F4F77, 0x5B5B83, 0x67678F, 0x73739B, 0x7F7FA7, 0x8B8BB3, 0x9797BF, 0xA3A3CB,
    0xAFAFD7, 0xBBBBE3, 0xC3C3EB, 0xD3D3FB, 0x2F532F, 0x3B5F3B, 0x476B47, 0x537753,
    0x5F835F, 0x6B8F6B, 0x779B77, 0x83A783, 0x8FB38F, 0x9BBF9B, 0xA7CBA7, 0xB3D7B3,
    0xBFE3BF, 0xCBEFCB, 0xD7FBD7, 0x976F87, 0xA77F97, 0xB78FA7, 0xC39BB3, 0xD3ABC3,
    0xDFB7CF, 0xEBC3DB, 0x6F978B, 0x7BA393, 0x87AF9F, 0x93BBAB, 0x9FC7B7, 0xB3DBCB,
    0xBFE7D7, 0xCBF3E3, 0x9B6F0B, 0xA37B0F, 0xAF8713, 0xB78F17, 0xC39B1B, 0xCFA717,
    0xDBB31B, 0xE7BF23, 0xF3CB2B, 0xFFD737, 0xFFF3FF, 0xFFEBFF, 0xFFDFFF, 0xFFD3FF,
    0xFFC7FF, 0xFFB7FF, 0xFFA3FF, 0xFF97FF, 0xFF83FF, 0xFF6BFF, 0xFF4BFF, 0xE700E7,
    0xD700D7, 0xC700C3, 0xB700B7, 0xA700A3, 0x970097, 0x8B008B, 0x770077, 0x670067,
    0x53004F, 0x33002F, 0xFFFFEB, 0xFFFFE7, 0xFFFFDF, 0xFFFFD3, 0xFFFFBB, 0xFFFF9B,
    0xFFFF3F, 0xF7F300, 0xEBE700, 0xDFDF00, 0xD3D300, 0xC7C700, 0xBBBB00, 0xAFB300,
    0xA7A700, 0x979B00, 0x8F9700, 0x7F7F00, 0x777700, 0x5F5F00, 0x474700, 0x333300,
    0xF7FFFF, 0xE7FFFF, 0xDBFFFF, 0xC7FFFF, 0xBBFFFF, 0x97FFFF, 0x7FFFFF, 0x53FFFF,
    0x00EFEF, 0x00E3E3, 0x00D7D7, 0x00CBCB, 0x00BFBF, 0x00B3B3, 0x00A3A3, 0x009397,
    0x00838B, 0x007B7B, 0x006B67, 0x005B5B, 0x004B47, 0x002323, 0xF3FFF3, 0xE7FFDF,
    0xD7FFD7, 0xCFFFC3, 0xBBFFBB, 0xA3FFA3, 0x87FF87, 0x67FF67, 0x37FF37, 0x00FF0B,
    0x00F300, 0x00EB00, 0x00E300, 0x00D700, 0x00CB00, 0x00BF00, 0x00B300, 0x00A700,
    0x009F00, 0x009300, 0x008700, 0x007F00, 0x007700, 0x006F00, 0x006700, 0x005F00,
    0x005300, 0x004700, 0x003700, 0x002300, 0xFFF3F7, 0xFFEBEB, 0xFFDFDF, 0xFFD3D3,
    0xFFC3C3, 0xFFAFAF, 0xFF9B9B, 0xFF8B8B, 0xFF7777, 0xFF6767, 0xFF5353, 0xFF4343,
    0xFF2F2F, 0xFF1717, 0x470000, 0x570000, 0x670000, 0x730000, 0x7F0000, 0x8B0000,
    0x970000, 0xA30000, 0xAF0000, 0xBB0000, 0xC30000, 0xCF0000, 0xDB0000, 0xE70000,
    0xF30000, 0x54007C, 0x69009B, 0x7E00BA, 0x9300D9, 0xAA00F0, 0xB624FF, 0xC248FF,
    0xCE6CFF, 0xDA90FF, 0xE6B4FF, 0xF0F0F0, 0xDCDCDC, 0xC8C8C8, 0xB4B4B4, 0xA0A0A0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The twenty colours a palette display keeps for itself, at both ends of its palette.
constexpr uint32_t kStaticLow[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                     0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
constexpr uint32_t kStaticHigh[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                      0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

PaletteEntry Entry(uint32_t rgb) {
  return PaletteEntry{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 0};
}

PaletteEntries Build256() {
  PaletteEntries t{};
  for (int i = 0; i < 256; ++i) t[i] = Entry(kDefault256[i]);
  return t;
}

PaletteEntries Build16() {
  PaletteEntries t{};
  for (int i = 0; i < 16; ++i) t[i] = Entry(kDefault256[i]);
  return t;
}

PaletteEntries BuildSystemPalette() {
  PaletteEntries t{};
  for (int i = 0; i < 10; ++i) {
    t[i] = Entry(kStaticLow[i]);
    t[246 + i] = Entry(kStaticHigh[i]);
  }
  return t;
}

struct PaletteModule {
  PaletteHandle palette;
  int size = 256;
  int screenColors = 16777216;
  PaletteEntries default16 = Build16();
  PaletteEntries default256 = Build256();
  PaletteEntries screen = BuildSystemPalette();
};

PaletteModule& Module() {
  static PaletteModule module;
  return module;
}

bool PaletteDisplay() { return DisplayBitsPerPixel() <= 8; }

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

const PaletteEntries& BuiltInDefault16Palette() {
  static const PaletteEntries table = Build16();
  return table;
}

const PaletteEntries& BuiltInDefault256Palette() {
  static const PaletteEntries table = Build256();
  return table;
}

PaletteHandle& AppPalette() { return Module().palette; }
int AppPaletteSize() { return Module().size; }
int ScreenColors() { return Module().screenColors; }

int ScreenColorCount() { return PaletteDisplay() ? 256 : 16777216; }

void StartAppPalette() {
  PaletteModule& m = Module();
  m.screenColors = ScreenColorCount();
  m.size = m.screenColors;
  m.screen = BuildSystemPalette();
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
  const PaletteEntry& e = p->entries[static_cast<size_t>(index) & 255];
  return TColor{e.red} | (TColor{e.green} << 8) | (TColor{e.blue} << 16);
}

const PaletteEntries& ScreenSystemPalette() { return Module().screen; }
