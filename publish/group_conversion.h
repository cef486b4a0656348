#pragma once
// Converting a group of pictures and icons to one file type, size and colour depth in one run,
// without windows: the Convert dialog and tess-roundtrip --convert both run it. Each file is
// read, reduced, and written under its own name with the new extension in the destination
// folder; a file that cannot be read or written is reported and the run goes on. Nothing is
// overwritten without asking, and every file is written under a temporary name and renamed
// when complete, so a stopped run leaves no half-written file.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/pixels.h"
#include "platform/quantize/quantize.h"

class MessageService;

// The type list of the dialog, in its order.
enum class ConvertType { Bmp, Gif, Jpg, Pcx, Png, Tif, Ico };
// The colour list of the dialog, in its order.
enum class ConvertColors { Two, Sixteen, SixteenWindows, TwoFiftySix, TrueColor };

inline constexpr int kConvertTypeCount = 7;

struct GroupConversionChoices {
  ConvertType type = ConvertType::Bmp;
  ConvertColors colors = ConvertColors::TwoFiftySix;
  DitherMethod dither = DitherMethod::None;
  // Every file after the first is reduced to the first file's palette.
  bool firstPalette = false;
  int iconWidth = 32, iconHeight = 32;  // ICO only
  int nameCase = 2;                     // 0 lower, 1 upper, 2 capitalised extension
  std::string destination;
  // Where files go when the destination cannot be made (the picture-save folder, else the
  // documents folder).
  std::string fallbackDestination;
  // A destination that cannot be made ends the run before anything is written, instead of
  // falling back (the command line, where the user named the folder to write into).
  bool refuseUnmadeDestination = false;
  // Transparent pixels of icons are written in this colour (GIF's transparent colour, PNG's
  // transparent colour).
  TColor32 paperColor = 0xFFFFFFFF;
  int jpegQuality = 75;
};

struct GroupConversionEntry {
  enum Outcome { Converted, Skipped, Failed };
  std::string source;
  std::string target;
  Outcome outcome = Failed;
  std::string reason;  // why it was skipped or failed
};

// One file's result as a line: "converted SOURCE -> TARGET", "skipped SOURCE: REASON" or
// "failed SOURCE: REASON", the first word capitalised when asked.
std::string ConversionResultLine(const GroupConversionEntry& entry, bool capitalised);

struct GroupConversionReport {
  std::vector<GroupConversionEntry> entries;  // one for each file looked at, in order
  int total = 0;                              // files in the list
  bool stopped = false;                       // Stop was confirmed before the end
  bool cancelled = false;                     // Cancel at the replace question: nothing done
  bool emptyList = false;                     // nothing to convert: the list was empty
  bool destinationRefused = false;            // the destination could not be made: nothing done
  std::string destination;                    // the folder actually written to
  int Converted() const;
  bool AllConverted() const {
    return !stopped && !cancelled && !emptyList && !destinationRefused && Converted() == total;
  }
  // "converted n of m" or "stopped after n of m" (and "cancelled: nothing converted").
  std::string Summary() const;
  // The closing message's text: where the files are, the count and every file's result.
  std::string ClosingText() const;
};

// The type's extension with the letter case of nameCase (0 ".bmp", 2 ".Bmp", else ".BMP").
std::string ConvertExtension(ConvertType type, int nameCase);
// The colours the type takes: GIF holds at most 256 colours, JPEG always true colour; the
// dialog's type switch shows the same choice.
ConvertColors EffectiveColors(ConvertType type, ConvertColors colors);
// The bits per pixel of a colour choice: 1, 4, 8 or 24.
int BitsOfColors(ConvertColors colors);
// The target of a source: the destination folder, the source's name, the new extension.
std::string ConversionTarget(const std::string& source, const GroupConversionChoices& choices);

// The reduction of one picture to a colour choice, in place (alpha kept): 2, 16 and 256
// colours build an optimised palette, or map to `fixed` when it has entries; "16 Window
// Colors" always maps to the 16 standard colours; true colour is left alone. Returns the
// palette used (count 0 for true colour).
// For an icon (`icon`), an optimised 16- or 256-colour palette keeps black in entry 0 for the
// transparent pixels (OptimizedIconPalette) and gives that entry to no pixel that shows (unless
// the picture's own colours fill the table, which the icon writer then makes larger);
// `fixedMaskEntry` is such an entry of `fixed` (-1: none).
LogPalette ReducePictureColors(PixelView picture, ConvertColors colors, DitherMethod dither,
                               const LogPalette* fixed = nullptr, bool icon = false, int fixedMaskEntry = -1);

// The destination for a run: the folder given, made with its parents; when it cannot be
// made, the fallback folder (the user's picture-save folder, else the documents folder).
std::string ConversionDestination(const std::string& wanted, const std::string& fallback);
// Makes the folder with its parents; false when it is not a folder afterwards (or is empty).
bool MakeDestination(const std::string& folder);

// Runs the conversion of files. Messages, the replace question and the progress window go
// through messages; Stop is seen after every file and between the steps of each.
GroupConversionReport ConvertGroup(const std::vector<std::string>& files, GroupConversionChoices choices,
                                   MessageService& messages);
