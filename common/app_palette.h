#pragma once
// The program-wide logical palette: the palette in which 256-colour images are created and
// shown, the one the colour bar and the palette tools edit, and the one the program's own
// controls select before they paint on a palette display.
//
// A palette "handle" is a shared LogPalette; an empty pointer is the null handle. Realising a
// palette does nothing on a true-colour display; the display depth comes from
// DisplayBitsPerPixel() (common/shared_helpers.h), which tests set to 8 to reach the
// palette-display branches.

#include <memory>

#include "platform/default_palettes.h"

using PaletteHandle = std::shared_ptr<LogPalette>;

// The 16 standard colours in entries 0-15, the rest black. Mutable: the palette editor may
// change the working tables while the program runs.
PaletteEntries& Default16Palette();
// The default working palette.
PaletteEntries& Default256Palette();
// They start as BuiltInDefault16Palette and BuiltInDefault256Palette (platform/default_palettes.h).

// The one accessor of the program-wide palette; empty until StartAppPalette.
PaletteHandle& AppPalette();
// The colour count that goes with AppPalette (256 before start-up).
int AppPaletteSize();
// The display's colour class taken at start-up: 256 or 16777216.
int ScreenColors();

// Start-up: measures the display, creates AppPalette and fills it with Default256Palette.
// Calling it again measures the display afresh (tests switch the depth between cases).
void StartAppPalette();
// Exit: deletes AppPalette.
void EndAppPalette();

// 8 bits per pixel or fewer gives 256, more gives 16777216.
int ScreenColorCount();

// Replaces the handle with a new 256-entry palette holding the display's current system
// palette (black where a true-colour display supplies nothing). The previous palette is not
// touched; true when a palette was made.
bool CreateSystemPalette(PaletteHandle& palette);
// The same with the first 16 system entries.
bool CreateSystemPalette16(PaletteHandle& palette);

// Selects the palette into the screen and realises it; true when the screen took any entry.
// Does nothing (false) without AppPalette or on a true-colour display.
bool RealizePaletteOnScreen(const PaletteHandle& palette, bool background);
bool RealizeAppPalette();
// Stores count as AppPaletteSize and, when AppPalette exists, loads its 256 entries from
// Default16Palette (count 16), the given entries (count 256) or Default256Palette (any other
// count), then realises it.
void SetAppPaletteEntries(const PaletteEntries& entries, int count);
// The colour of an AppPalette entry with red in the low byte; black without AppPalette.
TColor AppPaletteColor(int index);

// The palette a palette display currently shows (what realising put there); for tests.
const PaletteEntries& ScreenSystemPalette();
