#pragma once
// The colour tables built into the program: the default working palette (its first sixteen
// entries are the standard colours) and the colours a palette display keeps for itself.
// Plain data; the program-wide palette that starts from them lives in common/app_palette.h.

#include <array>

#include "platform/palette.h"

using PaletteEntries = std::array<PaletteEntry, 256>;

// The 16 standard colours in entries 0-15, the rest black.
const PaletteEntries& BuiltInDefault16Palette();
// The default working palette.
const PaletteEntries& BuiltInDefault256Palette();
// A palette display's palette before any program realises one: its twenty static colours
// in entries 0-9 and 246-255, black between.
const PaletteEntries& StaticSystemPalette();
