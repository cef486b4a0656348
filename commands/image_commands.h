#pragma once
// The Image menu's colour commands as the main window runs them on a document window: the
// seven depth commands, "Set Palette...", the Dithering items, and the Clear button's pop-up
// of fill colours. The pixel work is the document model's (commands/color_depth.h); this
// brings the window, the program palette and the colour bar in step.

#include <functional>
#include <optional>

#include "commands/color_depth.h"

class TChildForm;
class TDocumentCommands;
class TMainForm;

// The palette editor: shown modally over `colors` (the current image's colour code; it shows
// 256 entries for 2 and 16); the edited 256 entries on OK, nothing on Cancel. The effects
// layer installs the real dialog; until then "256 User Defined Colors" and "Set Palette..."
// stay disabled.
using PaletteEditor = std::function<std::optional<LogPalette>(int colors)>;

// Installs the depth, dither and clear commands, the derived documents, Info, Preview and the
// channel separation on the main window.
void InstallImageCommands(TMainForm& form, TDocumentCommands& commands);
// Installs the palette editor and the two commands that need it.
void InstallPaletteEditor(TMainForm& form, TDocumentCommands& commands, PaletteEditor editor);

// The dither setting the Dithering items choose now: the first checked of Burkes, Bayer,
// Floyd and Median (1..4), 0 when none is.
int CheckedDithermethod(const TMainForm& form);

// Runs a depth command on one document window (the strip's depth menu passes its own window).
// UserDefined256 asks the installed palette editor first. True when the document changed.
bool RunDepthCommandOn(TMainForm& form, TChildForm& child, DepthCommand command);
// Maps the window's image onto the fixed palette (see MapOntoWindowsPalette); callers run it
// right after "256 Optimized Colors".
void n256Wincolors(TMainForm& form, TChildForm& child, bool useDocPalette);

// The Clear button's pop-up: 0 paper with alpha 0, 1 the left colour, 2 the right colour
// (both opaque), 3 black, 4 white.
TColor32 ClearVariantColor(int variant, TColor32 paper, TColor32 primary, TColor32 secondary);
// Fills the floating selection when there is one (no undo step), else the canvas (one step).
void pc1Click(TChildForm& child, int variant);
