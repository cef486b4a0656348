#pragma once
// The document part of making a new icon from a picture that did not come from an icon file
// (the clipboard, a scanner or camera, the screen, a picture file through the import window):
// which callers differ how, what the picture's parameters are, and how the one image of the
// new document is built from the import window's answer. Plain C++ over the document, so the
// test tools build what a user gets without any window.

#include <cstdint>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/palette.h"

class TImageDocument;

// Who hands a picture over.
enum class TImportCaller {
  PasteAsNewIcon,
  ScreenCapture,
  ScannerDialog,        // UseAltTwain 1: source chosen, then one page
  ScannerEvents,        // UseAltTwain 0: every page of a run, device kept open
  ScannerPlainDraw,     // UseAltTwain 2: the page drawn as it is
  ScannerAltComponent,  // any other UseAltTwain value
  PictureFile,          // the import window's own file road
};

// How a caller's hand-over differs from the others.
struct TImportRow {
  TImportCaller Caller;
  bool AlwaysTrueColor;  // OK gives 257 colours whatever the colour list says
  bool PlainStretch;     // a stretched picture is copied by a plain stretch, no filter
  bool FullLayout;       // the single-image layout (else only the strip panel is hidden)
  bool AlphaFlag;        // a 32-bit result shows its channel tabs
  bool ReduceByEntry;    // after OK, by the colour list entry remembered at OK
  bool ReduceByCombo;    // after either answer, by the colour list's current entry
};
const TImportRow& ImportRowOf(TImportCaller caller);
const std::vector<TImportRow>& ImportRows();

// The picture with the parameters the hand-over reads: bits per sample, samples per pixel,
// the colour map (0xRRGGBB entries) and the resolution. Always those of this picture.
struct TImportPicture {
  TBitmap32 Bitmap;
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  std::vector<uint32_t> ColorMap;
  int DpiX = 0, DpiY = 0;
  // A colour the file marks transparent (a GIF's transparent index, a PNG's background with
  // transparency): after OK its pixels become the paper colour with alpha 0.
  bool HasTransparent = false;
  TColor32 TransparentColor = 0;
};
// Parameters derived from the pixels: 4 samples when any pixel is not opaque, else 3.
void DeriveImportParameters(TImportPicture& picture);
// Whether any pixel of the picture is not opaque.
bool PictureHasAlpha(const TBitmap32& picture);

// A pixel of the picture (cut or scaled) as an image made from it holds it. A picture without
// alpha gives opaque pixels. One with alpha keeps it in a 32-bit image (colorCount 32); any
// other image has only a mask, under which go the pixels of alpha up to kHardMaskAlpha, the rest
// opaque. Under the mask, and wherever alpha is 0 or 1 (the mark of a pixel that inverts the
// screen), lies `clear` (the paper colour, alpha 0): the colour a file hides there was never
// seen.
TColor32 ImportedPixel(TColor32 c, bool pictureHasAlpha, int colorCount, TColor32 clear);

// The import window's answer and the controls the build reads.
enum TImportResult : int { irOk = 1, irCancel = 2, irEdit = 3 };
struct TImportChoice {
  int Result = irEdit;
  int ColorIndex = 2;  // "2 Colors", "16 Colors", "256 Colors", "16.7 Million Colors", "16.7M (32 bit XP)"
  bool Stretch = false;
  bool IncludeWindows16 = false;
  int FrameLeft = 0, FrameTop = 0, FrameWidth = 32, FrameHeight = 32;
  // What the part of the frame beyond the picture becomes (with alpha 0).
  TColor32 PaperColor = 0xFFFFFFFF;
};

// Colour commands run after the build, in order.
enum class TImportReduce { N2Colors, N16Colors, N16WindowColors, N256Colors, N256WinColorsKeepDefault };

struct TImportOutcome {
  int ColorCount = 0;  // the record's colour code (-1: no valid list entry)
  int DepthIndex = 0;
  std::string ColorCaption;
  int RulerX = 75, RulerY = 75;
  bool ChannelTabs = false;
  std::vector<TImportReduce> Reductions;
};

// Builds the document's single image from the picture for an Edit or OK answer (Cancel must
// not reach here): canvas, record, palettes (docPalette and appPalette take the colour map;
// after OK appPalette and the record take the default table), colour code and label.
TImportOutcome BuildImportedImage(TImageDocument& doc, const TImportPicture& picture, const TImportChoice& choice,
                                  TImportCaller caller, LogPalette& appPalette);

// "Untitled " + " " + n: two blanks before the number.
std::string ImportedCaption(int untitledCounter);
// Trunc(32 x magnification) + extra, no larger than room (when room is positive).
int ImportedWindowSide(float magnification, int extra, int room);
