#pragma once
// Captions of the painted controls: "&" marks the accelerator ("&&" is a literal "&"), tabs
// expand to eight-character stops, and a word-wrapped caption breaks at blanks.

#include <string>
#include <vector>

#include "paint/canvas.h"

// The caption without its markers; accel receives the position of the underlined character
// in the result, or -1.
std::string StripAccelerator(const std::string& caption, int* accel = nullptr);
// The character after the first single "&", upper-cased; 0 when there is none.
char AcceleratorOf(const std::string& caption);

struct TControlTextFormat {
  uint32_t Align = tfLeft;  // tfLeft, tfCenter or tfRight
  bool VCenter = false;
  bool SingleLine = false;
  bool WordWrap = false;
  bool Prefix = true;  // "&" underlines the next character
};

// The lines the caption is laid out in within the given width.
std::vector<std::string> LayoutLines(TCanvas& canvas, const std::string& caption, int width,
                                     const TControlTextFormat& format);
// Size of the laid-out caption: width of the widest line and the lines' total height.
TSize MeasureControlText(TCanvas& canvas, const std::string& caption, int width, const TControlTextFormat& format);
// Draws the caption in the canvas font, clipped to r; gives the text's height.
int DrawControlText(TCanvas& canvas, const TRect& r, const std::string& caption, const TControlTextFormat& format);
