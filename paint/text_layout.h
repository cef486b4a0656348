#pragma once
// Lines of a formatted text (TCanvas::DrawText): "&" prefixes, tab stops, hard line breaks and
// word breaking, independent of any surface; widths come from the caller's measure.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A piece of a laid-out line: its text and where it starts, in pixels from the line's start.
struct TTextRun {
  int X = 0;
  std::string Text;
};

struct TTextLine {
  std::vector<TTextRun> Runs;  // more than one only where tabs were expanded
  int Width = 0;
  // The character marked by an "&" prefix: its left edge and width in the line (Width 0: none).
  int MarkX = 0;
  int MarkWidth = 0;
};

using TMeasure = std::function<int(const std::string&)>;

struct TTextLayoutOptions {
  bool Prefixes = true;     // "&x" underlines x, "&&" is a literal "&"
  bool ExpandTabs = false;  // tabs move to the next stop, every `TabWidth` pixels
  int TabWidth = 64;
  bool SingleLine = false;  // line breaks are not breaks
  bool WordBreak = false;   // lines break at blanks to fit `Width`
  bool BreakWords = false;  // a word wider than `Width` is broken between characters
  int Width = 0;
};

std::vector<TTextLine> LayoutText(const std::string& text, const TTextLayoutOptions& options, const TMeasure& measure);
