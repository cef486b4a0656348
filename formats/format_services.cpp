/*
 * Builds the two built-in colour tables and the services object that runs without an editor. The
 * 256-entry table starts from the 16-colour one, and both are handed out by value. The services
 * object copies them at construction, and its system palette is the 256-entry table rather than
 * anything read from a display.
 */
#include "formats/format_services.h"

namespace {

void SetEntry(LogPalette& palette, int index, uint8_t r, uint8_t g, uint8_t b) {
  palette.entries[static_cast<size_t>(index)] = PaletteEntry{r, g, b, 0};
}

LogPalette MakeStandardPalette16() {
  static const uint8_t kColors[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                         {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                         {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                         {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  LogPalette p;
  // The count covers the whole table though 16 entries are set here; MakeStandardPalette256 fills
  // the rest and keeps this count.
  p.count = 256;
  for (int i = 0; i < 16; ++i) SetEntry(p, i, kColors[i][0], kColors[i][1], kColors[i][2]);
  return p;
}

LogPalette MakeStandardPalette256() {
  LogPalette p = MakeStandardPalette16();
  int index = 16;
  // Blue varies fastest, so a colour lands at 16 + 36r + 6g + b: (5, 5, 5) is entry 231, and the
  // ramp starts at 232.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        SetEntry(p, index++, static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51));
  // 232 .. 255: a grey ramp ending in white.
  for (int i = 0; index < 256; ++i, ++index) {
    // Integer division spreads 24 greys from 8 to 255: i = 1 gives 8 + 10 = 18, i = 23 gives 8 +
    // 247.
    auto v = static_cast<uint8_t>(8 + i * 247 / 23);
    SetEntry(p, index, v, v, v);
  }
  SetEntry(p, 255, 255, 255, 255);
  return p;
}

}  // namespace

// Readers ask for a fresh system palette for every image they read; the tables are built once
// and copied out.
LogPalette StandardPalette16() {
  static const LogPalette table = MakeStandardPalette16();
  return table;
}

LogPalette StandardPalette256() {
  static const LogPalette table = MakeStandardPalette256();
  return table;
}

TStandaloneFormatServices::TStandaloneFormatServices()
    : appPalette_(StandardPalette256()), default16_(StandardPalette16()), default256_(StandardPalette256()) {
  // The 16-colour table holds only its 16 colours.
  for (int i = 16; i < 256; ++i) default16_.entries[static_cast<size_t>(i)] = PaletteEntry{};
}

// Replaces all entries, so a reader must copy its own colour table in afterwards. The request is
// rounded to a supported count: 16 or less gives 16, 17 gives 256. The count alone shrinks; the
// entries past it stay filled.
void TStandaloneFormatServices::CreateSystemPalette(int entries) {
  appPalette_ = SystemPalette();
  appPalette_.count = entries <= 16 ? 16 : 256;
}

LogPalette TStandaloneFormatServices::SystemPalette() const { return StandardPalette256(); }

bool TStandaloneFormatServices::AskYesNo(const std::string& caption, const std::string& text) {
  ++QuestionCount;
  LastQuestion = caption + "|" + text;
  return Answer;
}
