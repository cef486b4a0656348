#pragma once
// The colour depth commands on the document model: the one colour reduction of the program.
// The Image menu, the strip's depth menu, the import hand-over, group conversion and tess-paint
// all run these, so a picture reduced anywhere is reduced the same way. Reductions happen in
// memory on the quantiser and never touch alpha: only red, green and blue are replaced.

#include <array>
#include <string>

#include "editor/document.h"
#include "platform/palette.h"
#include "platform/quantize/quantize.h"

enum class DepthCommand {
  TwoColors,       // "2 Colors": optimised to 2
  Windows16,       // "16 Windows Colors": onto the 16 standard colours
  Optimized16,     // "16 Optimized Colors"
  Optimized256,    // "256 Optimized Colors"
  UserDefined256,  // "256 User Defined Colors": onto an edited palette
  TrueColor24,     // "16.7 Million Colors": relabels only
  TrueColor32,     // "16.7M Colors (32 bit XP)": relabels only
};

// The menu item of each command, as the main window and the strip's depth menu name them.
const char* DepthCommandItem(DepthCommand command);
// The command of a menu item name; false for any other name.
bool DepthCommandOfItem(const std::string& item, DepthCommand& command);

// The stored dither setting (0 none, 1 Burkes, 2 Bayer, 3 Floyd, 4 median) as the quantiser's
// method. The save dialogs and the depth commands share it so a setting means one thing.
DitherMethod DitherOfSetting(int dithermethod);

// The 16 colours "16 Windows Colors" style mapping puts in front of the program palette.
// Silver comes before gray here, the other way round from the default 16-colour table.
const std::array<PaletteEntry, 16>& Windows16Colors();

struct DepthOptions {
  DitherMethod Dither = DitherMethod::None;
  TColor32 Paper = 0xFFFFFFFF;         // "2 Colors" gives alpha-0 pixels its red, green and blue
  const LogPalette* Edited = nullptr;  // "256 User Defined Colors": the edited palette (256 entries)
  // The window was painted with the inverted colour: a 32-bit picture's pixels at alpha 1
  // invert the screen once reduced (see MaskTrueColourPicture).
  bool InvertedPainted = false;
};

// What a depth command leaves for the window: the palette the program-wide palette and the
// colour bar now show.
struct DepthResult {
  bool Changed = false;
  LogPalette AppPalette;
};

// Runs one depth command on the document. Icons and libraries reduce the canvas and store it
// in the current image (one undo step); animations reduce every frame, reload the current one
// and restart the undo chain with it. The relabelling commands change the current image only.
// The document's DepthIndex, palettes, the images' colour codes and the current image's
// stored size follow. UserDefined256 without an edited palette does nothing. A 32-bit picture
// first puts its almost clear pixels under the mask (MaskTrueColourPicture).
DepthResult ChangeColorDepth(Document& doc, DepthCommand command, const DepthOptions& options);

// Maps onto a fixed 256-entry palette: the document palette (useDocPalette) or the program
// palette with its first 16 entries replaced by Windows16Colors. Run right after
// Optimized256 on the same image; the canvas path leaves the image record alone.
DepthResult MapOntoWindowsPalette(Document& doc, bool useDocPalette, const LogPalette& appPalette, DitherMethod dither);

// "Set Palette...": maps the canvas onto the edited palette (its first 16 entries for a 2- or
// 16-colour image) and gives the document palette and the current image's palette all 256
// entries; depth, colour code and stored size stay.
DepthResult SetPaletteOnto(Document& doc, const LogPalette& edited, DitherMethod dither);

// Save's "Optimize Palette": a 16- or 256-colour image of more than one colour gets a table made
// of its own colours, so that colours its old table lacks are kept instead of being taken to the
// nearest entry. For an icon or cursor (`iconMask`) black and white are kept for its transparent
// and screen-inverting pixels (OptimizedIconPalette); a picture file writes no mask, so every
// entry goes to the colours that show. Alpha stays. Other images, and single-colour ones, are
// left alone; returns whether the image was reduced.
bool OptimizeImagePalette(tMultiRec& record, DitherMethod dither, bool iconMask);
