#pragma once
// Image > Info and Image > Preview: the facts of the active document's file or, for a document
// never saved, of its picture, in the icon information window; and the current picture in the
// preview window. Neither changes the document.

#include <functional>
#include <string>

#include "paint/bitmap32.h"

class TDocumentCommands;
class TMainForm;

// The values of the information window, in the order it lists them.
struct TImageInfo {
  std::string FileName, DateTime, Dimension, Colors, BitsPerPixel, Planes, Size, Compression;
};

// What the window is told about a document.
struct TImageInfoSource {
  std::string Caption;    // the window caption: the file when the document was saved
  std::string SizeText;   // the size label's text
  std::string ColorText;  // the depth label's text
  int DepthIndex = 0;
  const TBitmap32* Canvas = nullptr;
  std::string TempDir;  // where a large picture is measured
  std::string Now;      // the current date and time, as shown
};

// The facts: a saved file's own (its size, date, depth and compression as its reader finds
// them), else the picture's, whose size is that of a 24-bit bitmap file of it (measured through
// a temporary file for pictures above 1200 pixels, which is removed again).
TImageInfo ImageInfoOf(const TImageInfoSource& source);

// The text without its first characters until `width` of it is at most `limit` pixels.
std::string CutFromLeft(std::string text, const std::function<int(const std::string&)>& width, int limit);

// Installs Info and Preview on the main window.
void InstallImageInfoCommands(TMainForm& form, TDocumentCommands& commands);
