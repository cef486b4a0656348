#include "paint/text_layout.h"

#include <algorithm>

namespace {

// One character (its UTF-8 bytes) and whether an "&" marked it.
struct Char {
  std::string bytes;
  bool marked = false;
};

size_t CharLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  return 1;
}

std::vector<Char> Characters(const std::string& text, bool prefixes) {
  std::vector<Char> out;
  bool mark = false;
  for (size_t i = 0; i < text.size();) {
    const size_t n = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
    std::string c = text.substr(i, n);
    i += n;
    if (prefixes && c == "&" && !mark) {
      mark = true;
      continue;
    }
    out.push_back({c, mark && c != "&"});
    mark = false;
  }
  return out;
}

bool IsBreak(const std::string& c) { return c == "\r" || c == "\n"; }
bool IsBlank(const std::string& c) { return c == " "; }

class LineBuilder {
 public:
  LineBuilder(const TTextLayoutOptions& o, const TMeasure& m) : o_(o), measure_(m) {}

  // Width of the characters [from, to) laid out from the line's start.
  TTextLine Build(const std::vector<Char>& chars, size_t from, size_t to) const {
    TTextLine line;
    TTextRun run;
    int x = 0;
    auto flush = [&] {
      if (!run.Text.empty()) {
        x = run.X + measure_(run.Text);
        line.Runs.push_back(run);
      }
      run = TTextRun{};
      run.X = x;
    };
    for (size_t i = from; i < to; ++i) {
      const Char& c = chars[i];
      if (o_.ExpandTabs && c.bytes == "\t") {
        flush();
        const int tab = std::max(1, o_.TabWidth);
        x = (x / tab + 1) * tab;
        run.X = x;
        continue;
      }
      if (c.marked && line.MarkWidth == 0) {
        line.MarkX = run.X + measure_(run.Text);
        line.MarkWidth = measure_(c.bytes);
      }
      run.Text += c.bytes;
    }
    flush();
    line.Width = x;
    if (line.Runs.empty()) line.Runs.push_back({0, ""});
    return line;
  }

  int Width(const std::vector<Char>& chars, size_t from, size_t to) const { return Build(chars, from, to).Width; }

 private:
  const TTextLayoutOptions& o_;
  const TMeasure& measure_;
};

}  // namespace

std::vector<TTextLine> LayoutText(const std::string& text, const TTextLayoutOptions& options, const TMeasure& measure) {
  std::vector<Char> chars = Characters(text, options.Prefixes);
  LineBuilder builder(options, measure);
  std::vector<TTextLine> lines;
  if (options.SingleLine) {
    std::vector<Char> kept;
    for (const Char& c : chars)
      if (!IsBreak(c.bytes)) kept.push_back(c);
    lines.push_back(builder.Build(kept, 0, kept.size()));
    return lines;
  }
  size_t start = 0;
  while (true) {
    // The paragraph runs to the next line break (CR, LF or CR LF).
    size_t end = start;
    while (end < chars.size() && !IsBreak(chars[end].bytes)) ++end;
    if (!options.WordBreak) {
      lines.push_back(builder.Build(chars, start, end));
    } else {
      size_t pos = start;
      do {
        // Longest run of whole words from pos that fits; blanks at the break are dropped.
        size_t fit = pos, i = pos;
        while (i < end) {
          size_t wordEnd = i;
          while (wordEnd < end && IsBlank(chars[wordEnd].bytes)) ++wordEnd;
          while (wordEnd < end && !IsBlank(chars[wordEnd].bytes)) ++wordEnd;
          if (builder.Width(chars, pos, wordEnd) > options.Width && fit > pos) break;
          fit = wordEnd;
          i = wordEnd;
          if (builder.Width(chars, pos, wordEnd) > options.Width) break;
        }
        if (fit == pos) fit = end;
        // A single word too wide for the line: broken between characters where asked.
        if (options.BreakWords && builder.Width(chars, pos, fit) > options.Width) {
          size_t cut = pos + 1;
          while (cut < fit && builder.Width(chars, pos, cut + 1) <= options.Width) ++cut;
          size_t lastBlank = pos;
          for (size_t k = pos; k < cut; ++k)
            if (IsBlank(chars[k].bytes)) lastBlank = k;
          fit = lastBlank > pos && cut < fit ? lastBlank : cut;
        }
        size_t lineEnd = fit;
        while (lineEnd > pos && IsBlank(chars[lineEnd - 1].bytes)) --lineEnd;
        lines.push_back(builder.Build(chars, pos, lineEnd));
        pos = fit;
        while (pos < end && IsBlank(chars[pos].bytes)) ++pos;
      } while (pos < end);
    }
    if (end >= chars.size()) break;
    start = end + 1;
    if (chars[end].bytes == "\r" && start < chars.size() && chars[start].bytes == "\n") ++start;
  }
  return lines;
}
