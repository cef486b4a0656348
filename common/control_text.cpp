/*
 * Lays out, measures and draws control captions with accelerator markers, tabs and optional word
 * wrap. Measuring and drawing both take their lines from LayoutLines, so given the same width and
 * format they break the text alike. Drawing strips the caption a second time to learn the
 * accelerator's position, then finds the line that contains it.
 */
#include "common/control_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

// The first single "&" that has a character after it sets the mark, an index into the stripped
// text; a doubled one becomes a literal "&". "A&&B &Cut" gives "A&B Cut" with mark 4, the C.
// Without a marker the mark is -1.
std::string StripAccelerator(const std::string& caption, int* accel) {
  std::string out;
  int mark = -1;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
        continue;
      }
      if (i + 1 < caption.size() && mark < 0) mark = static_cast<int>(out.size());
      continue;
    }
    out += caption[i];
  }
  if (accel) *accel = mark;
  return out;
}

char AcceleratorOf(const std::string& caption) {
  size_t at = caption.find('&');
  if (at == std::string::npos || at + 1 >= caption.size()) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[at + 1])));
}

namespace {

std::string ExpandTabs(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') {
      // Adds at least one space and stops at a multiple of 8 characters: "ab" gets six, while a
      // line already 8 long gets eight more.
      do out += ' ';
      while (out.size() % 8 != 0);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> LayoutLines(TCanvas& canvas, const std::string& caption, int width,
                                     const TControlTextFormat& format) {
  std::string text = format.Prefix ? StripAccelerator(caption) : caption;
  std::vector<std::string> paragraphs;
  if (format.SingleLine) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    paragraphs.push_back(ExpandTabs(text));
    return paragraphs;
  }
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // Lets CR LF line ends break like a plain LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    paragraphs.push_back(ExpandTabs(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (!format.WordWrap) return paragraphs;
  std::vector<std::string> lines;
  for (const std::string& p : paragraphs) {
    std::string current;
    size_t i = 0;
    // The word loop yields nothing for an empty paragraph, so its blank line is added here.
    if (p.empty()) lines.push_back("");
    while (i < p.size()) {
      size_t next = p.find(' ', i);
      std::string word = p.substr(i, next == std::string::npos ? std::string::npos : next - i);
      std::string candidate = current.empty() ? word : current + " " + word;
      // A line breaks only when it already holds something, so a word wider than the width gets
      // its own line and runs over.
      if (!current.empty() && canvas.TextWidth(candidate) > width) {
        lines.push_back(current);
        current = word;
      } else {
        current = candidate;
      }
      if (next == std::string::npos) break;
      i = next + 1;
    }
    if (!current.empty()) lines.push_back(current);
  }
  return lines;
}

TSize MeasureControlText(TCanvas& canvas, const std::string& caption, int width, const TControlTextFormat& format) {
  std::vector<std::string> lines = LayoutLines(canvas, caption, width, format);
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, canvas.TextWidth(l));
  return {w, canvas.TextHeight("Wg") * static_cast<int>(lines.size())};
}

int DrawControlText(TCanvas& canvas, const TRect& r, const std::string& caption, const TControlTextFormat& format) {
  int accel = -1;
  if (format.Prefix) StripAccelerator(caption, &accel);
  std::vector<std::string> lines = LayoutLines(canvas, caption, r.Width(), format);
  const int lineHeight = canvas.TextHeight("Wg");
  const int total = lineHeight * static_cast<int>(lines.size());
  int y = r.Top;
  if (format.VCenter && format.SingleLine) y = r.Top + (r.Height() - total) / 2;
  // The current clip is copied by value, so it can be put back after the text's own clip replaces
  // it.
  const TRegion* saved = canvas.ClipRegion();
  std::optional<TRegion> previous;
  if (saved) previous = *saved;
  TRegion box = TRegion::FromRect(r);
  // Intersecting with the earlier clip keeps the text inside both that clip and the rectangle.
  TRegion clip = previous ? TRegion::Combine(*previous, box, TRegionCombine::rcAnd) : box;
  canvas.SetClipRegion(&clip);
  int offset = 0;  // characters of the stripped caption before this line
  for (const std::string& line : lines) {
    int w = canvas.TextWidth(line);
    int x = r.Left;
    if (format.Align & tfCenter) x = r.Left + (r.Width() - w) / 2;
    if (format.Align & tfRight) x = r.Right - w;
    canvas.TextOut(x, y, line);
    // A mark of -1 never matches, since offset starts at 0 and only grows.
    if (accel >= offset && accel < offset + static_cast<int>(line.size())) {
      int ux = x + canvas.TextWidth(line.substr(0, static_cast<size_t>(accel - offset)));
      int uw = canvas.TextWidth(line.substr(static_cast<size_t>(accel - offset), 1));
      // The underline borrows the canvas pen in the font's colour, then restores it.
      TPen pen = canvas.Pen;
      canvas.Pen.Style = psSolid;
      canvas.Pen.Width = 1;
      canvas.Pen.Mode = pmCopy;
      canvas.Pen.Color = canvas.Font.Color;
      canvas.MoveTo(ux, y + lineHeight - 2);
      canvas.LineTo(ux + uw, y + lineHeight - 2);
      canvas.Pen = pen;
    }
    // The extra 1 stands for the space or line feed swallowed at the break: with "Save As" split
    // in two, "As" starts at offset 5.
    offset += static_cast<int>(line.size()) + 1;
    y += lineHeight;
  }
  canvas.SetClipRegion(previous ? &*previous : nullptr);
  // This is the full text height, even where the rectangle cut some of it off.
  return total;
}
