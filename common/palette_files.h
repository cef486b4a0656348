#pragma once
// Reading palette files into the program-wide palette.
//
// Palette files (.PAL, .ACT) are recognised by content: exactly 768 bytes is a raw RGB table,
// a first byte "R" a RIFF palette, anything else JASC-PAL text. Colour lookup tables (.LUT)
// are 768, 800 or 970 bytes of planar red, green and blue values, or text.
//
// Both loaders parse the whole file before anything changes: a file that cannot be read or
// holds a malformed number raises EInOutError and leaves the palette as it was. A palette
// file that ends before the entries it names (a RIFF palette cut inside its entries, JASC-PAL
// text cut inside its list, an .ACT colour table shorter than its 768 bytes) is damaged: the
// entries read are loaded and the loader gives the note that says so.

#include <cstdint>
#include <string>
#include <vector>

#include "common/app_palette.h"

// Palette files larger than this are refused (code 106) before they are read.
inline constexpr int64_t kMaxPaletteFileBytes = 16 * 1024 * 1024;

// What a palette file gave: the entries it supplies over base (the rest keep base), and what
// was wrong when it ended before them ("the file is cut short (n of m entries read)"; empty
// for a whole file).
struct PaletteFileContents {
  LogPalette palette;
  std::string damage;
  bool Damaged() const { return !damage.empty(); }
};

// The palette a palette file gives. A text file that is not JASC-PAL gives base unchanged,
// unless colorTableName (the file's name ends in .ACT, the raw colour table's own extension):
// then fewer than 768 bytes are a colour table cut short. Raises EInOutError: 100 for an
// empty file, 106 for a malformed number.
PaletteFileContents ParsePaletteFileContents(const std::vector<uint8_t>& bytes, const LogPalette& base,
                                             bool colorTableName);
// Replaces AppPalette with a new palette: a copy of the system palette with the file's
// entries over it. Does not realise it; callers refresh what shows it. Gives the note to
// show for a damaged file ("<name>: the file is cut short (...)"), empty for a whole one.
std::string LoadPaletteFile(const std::string& fileName);

// The 256 entries of a lookup table; entries a text table does not name are black.
PaletteEntries ParseLutPaletteFile(const std::vector<uint8_t>& bytes);
// Sets the 256 entries of AppPalette from a lookup table. A missing file does nothing.
void LoadLutPaletteFile(const std::string& fileName);

// The JASC-PAL text of 256 entries: "JASC-PAL", "0100", "256", then "r g b" per entry, every
// line ended by CR LF.
std::string JascPaletteText(const PaletteEntries& entries);
// Writes the entries as JASC-PAL through a temporary file renamed over the target, so a
// failed write leaves an existing file as it was. Raises EInOutError.
void SavePaletteFile(const std::string& fileName, const PaletteEntries& entries);

// "Default.pal": the user's copy under the data folder (Marrowfine/Tessarine), which
// "Set Default Palette" writes, and the one shipped beside the program.
std::string UserDefaultPaletteFile();
// The default palette to load at start: the user's when it exists, else the one in the
// program folder; an empty string when neither exists.
std::string DefaultPaletteFileToLoad(const std::string& programFolder);
