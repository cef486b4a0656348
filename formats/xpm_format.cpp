/*
 * Reads X pixmap text into a 32-bit picture and writes a picture back as such text. Reading pulls
 * quoted strings from one forward-moving scanner, so the order is fixed: the values, the colour
 * entries, then the pixel rows. Each colour entry is stored under its symbol's packed bytes, and
 * the rows look their pixels up by the same key. A bad header or colour entry refuses the file,
 * while missing rows are reported as damage. Writing first numbers the distinct colours, because
 * the symbol width depends on how many there are, and then emits the text.
 */
#include "formats/xpm_format.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <vector>

#include "formats/decoded_image.h"
#include "formats/xpm_color_names.h"

namespace {

constexpr int64_t kMaxSide = 16384;
// SymbolKey packs one byte per character into 32 bits, so a fifth character would push the first
// one out.
constexpr int kMaxCharsPerPixel = 4;
constexpr int kMinSide = 8;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> Tokens(const std::string& s, size_t from = 0) {
  std::vector<std::string> out;
  size_t i = from;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const size_t start = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool ParseCount(const std::string& token, int64_t& value) {
  // Nine digits at most keep the value below 1,000,000,000. An empty token fails here and a sign
  // fails at the digit test; after a failure the value may hold the digits read so far.
  if (token.empty() || token.size() > 9) return false;
  value = 0;
  for (char c : token) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The strings of the text in order, comments skipped.
class TXpmStrings {
 public:
  TXpmStrings(const uint8_t* data, size_t size) : p_(reinterpret_cast<const char*>(data)), end_(p_ + size) {}

  bool Next(std::string& out) {
    while (p_ < end_) {
      if (*p_ == '/' && p_ + 1 < end_ && p_[1] == '*') {
        // The search starts behind the opening mark, so its star cannot also close the comment. An
        // unclosed comment swallows the rest of the text.
        const char* close = std::search(p_ + 2, end_, kClose, kClose + 2);
        p_ = close == end_ ? end_ : close + 2;
      } else if (*p_ == '"') {
        // A backslash has no special meaning, so the next quote ends the string; the writer's
        // alphabet leaves both characters out. A string the text cuts off is still returned, with
        // closed_ false.
        const char* start = ++p_;
        while (p_ < end_ && *p_ != '"') ++p_;
        out.assign(start, p_);
        closed_ = p_ < end_;
        if (closed_) ++p_;
        return true;
      } else {
        ++p_;
      }
    }
    return false;
  }
  // False when the text ended inside the last string given.
  bool LastClosed() const { return closed_; }

 private:
  static constexpr char kClose[] = "*/";
  const char* p_;
  const char* end_;
  bool closed_ = true;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// "#RGB", "#RRGGBB", "#RRRGGGBBB" or "#RRRRGGGGBBBB", each channel scaled down to 8 bits
// (truncated, as X and ImageMagick do).
bool ParseHexColour(const std::string& value, TColor32& colour) {
  // The value must start with "#", which the caller has tested; a lone "#" has zero digits and is
  // refused.
  const size_t digits = value.size() - 1;
  if (digits == 0 || digits % 3 != 0 || digits > 12) return false;
  const size_t n = digits / 3;
  uint8_t channel[3];
  for (size_t c = 0; c < 3; ++c) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      const int d = HexDigit(value[1 + c * n + i]);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    // The largest n-digit value maps to 255. "#F80" has n = 1 and max = 15, giving 255, 8 * 255 /
    // 15 = 136 and 0; a four-digit 8000 gives 127.
    const uint64_t max = (uint64_t{1} << (4 * n)) - 1;
    channel[c] = static_cast<uint8_t>(uint64_t{v} * 255 / max);
  }
  colour = MakeColor32(channel[0], channel[1], channel[2]);
  return true;
}

// The X greys "gray0" to "gray100" (and "grey"), which the name table does not list.
bool ParseGreyLevel(const std::string& upper, TColor32& colour) {
  if (upper.size() < 5 || (upper.compare(0, 4, "GRAY") != 0 && upper.compare(0, 4, "GREY") != 0)) return false;
  int64_t level = 0;
  if (!ParseCount(upper.substr(4), level) || level > 100) return false;
  // Adding 50 rounds to the nearest step: "gray50" gives (12750 + 50) / 100 = 128.
  const auto v = static_cast<uint8_t>((level * 255 + 50) / 100);
  colour = MakeColor32(v, v, v);
  return true;
}

bool IsKey(const std::string& upper) {
  return upper == "C" || upper == "M" || upper == "G" || upper == "G4" || upper == "S";
}

struct TColourEntry {
  TColor32 Colour = 0;
  // Set for a "#" value; DecodeXpm picks the palette slot by it.
  bool Hex = false;
  int NameIndex = -1;
};

// Tokens are taken from behind the symbol, so a symbol made of spaces or key letters is not
// mistaken for a key. Words after a key are joined until the next key: "a s Back m white c light
// blue" with one character per pixel yields "light blue".
TColourEntry ParseColourEntry(const std::string& entry, size_t cpp, TColor32 blank, const std::string& file) {
  // Keys and names are matched without regard to case; the symbol keeps its own.
  const std::vector<std::string> tokens = Tokens(entry, cpp);
  std::string values[5];  // c, g, g4, m, s
  std::string* current = nullptr;
  std::string bare;
  for (const std::string& token : tokens) {
    const std::string upper = Upper(token);
    if (IsKey(upper)) {
      current = upper == "C"    ? &values[0]
                : upper == "G"  ? &values[1]
                : upper == "G4" ? &values[2]
                : upper == "M"  ? &values[3]
                                : &values[4];
      // A repeated key starts over, so its last value counts.
      current->clear();
      continue;
    }
    std::string& target = current ? *current : bare;
    if (!target.empty()) target += ' ';
    target += token;
  }
  // Words before the first key serve as the colour when no colour key has a value, so "a red" is
  // read as red. The loop stops before values[4], because a symbolic name is no colour.
  std::string value = bare;
  for (int i = 0; i < 4; ++i)
    if (!values[i].empty()) {
      value = values[i];
      break;
    }
  TColourEntry out;
  const std::string upper = Upper(value);
  if (value.empty()) RefuseFile(file, "the colour entry " + QuotedFileText(entry) + " gives no colour.");
  if (upper == "NONE") {
    out.Colour = blank & 0x00FFFFFFu;
    out.NameIndex = kXpmNoneIndex;
  } else if (value[0] == '#') {
    if (!ParseHexColour(value, out.Colour)) RefuseFile(file, QuotedFileText(value) + " is not a colour value.");
    out.Hex = true;
  } else if ((out.NameIndex = FindXpmColorName(value)) >= 0) {
    const TXpmColorName& n = XpmColorNames()[static_cast<size_t>(out.NameIndex)];
    out.Colour = MakeColor32(n.Red, n.Green, n.Blue);
  } else if (!ParseGreyLevel(upper, out.Colour)) {
    RefuseFile(file, "the colour name " + QuotedFileText(value) + " is not known.");
  }
  return out;
}

// The first character lands in the highest byte in use: "ab" gives 0x6162. The cast to uint8_t
// keeps characters above 127 from spreading sign bits over the key.
uint32_t SymbolKey(const char* s, size_t cpp) {
  uint32_t key = 0;
  for (size_t i = 0; i < cpp; ++i) key = (key << 8) | static_cast<uint8_t>(s[i]);
  return key;
}

}  // namespace

TXpmImage DecodeXpm(const uint8_t* data, size_t size, TColor32 blank, const LogPalette& base, const std::string& file) {
  TXpmStrings strings(data, size);
  std::string text;
  if (!strings.Next(text)) RefuseFile(file, "no values string found; the file is no X pixmap.");
  const std::vector<std::string> values = Tokens(text);
  int64_t width = 0, height = 0, ncolors = 0, cpp = 0;
  if (values.size() < 4 || !ParseCount(values[0], width) || !ParseCount(values[1], height) ||
      !ParseCount(values[2], ncolors) || !ParseCount(values[3], cpp))
    RefuseFile(file, "the values " + QuotedFileText(text) + " are not four whole numbers.");
  if (width < 1 || height < 1 || ncolors < 1)
    RefuseFile(file, "the values " + QuotedFileText(text) + " give no picture.");
  if (cpp < 1 || cpp > kMaxCharsPerPixel)
    RefuseFile(file, std::to_string(cpp) + " characters per pixel are not supported.");
  // The side limits are tested first, so the product is at most 16384 * 16384 * 4 = 2^30. Each
  // pixel needs cpp bytes of text, so a 100 x 100 picture at one character per pixel is refused
  // below 10000 bytes, before a picture is allocated.
  if (width > kMaxSide || height > kMaxSide || width * height * cpp > static_cast<int64_t>(size))
    RefuseFile(file, "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels does not fit in the file or is larger than this program opens.");

  const auto symbolSize = static_cast<size_t>(cpp);
  // Symbols of up to two characters index a table; longer ones a map.
  std::vector<TColor32> table;
  // Marks the symbols the list defines. The colour value cannot do this, since "None" over a black
  // blank is stored as 0.
  std::vector<uint8_t> known;
  std::unordered_map<uint32_t, TColor32> map;
  if (cpp <= 2) {
    table.assign(size_t{1} << (8 * symbolSize), 0);
    known.assign(table.size(), 0);
  }

  TXpmImage out;
  out.Colors = ncolors > 256 ? 257 : 256;
  LogPalette palette = base;
  // Collects every entry that fits, while palette is copied from it at each "#" entry. For red,
  // #112233, blue the slots are 17, 1 and 19; the copy is made at the second entry, so blue stays
  // out.
  LogPalette applied = base;
  bool anyHex = false;
  for (int64_t k = 0; k < ncolors; ++k) {
    // Nothing is sized by ncolors, so an inflated count just ends here at the first missing
    // string.
    if (!strings.Next(text))
      RefuseFile(file,
                 "the colour list ends after " + std::to_string(k) + " of " + std::to_string(ncolors) + " colours.");
    if (text.size() < symbolSize) RefuseFile(file, "the colour entry " + QuotedFileText(text) + " has no symbol.");
    const TColourEntry entry = ParseColourEntry(text, symbolSize, blank, file);
    out.ListColors.push_back(entry.Colour);
    const uint32_t key = SymbolKey(text.data(), symbolSize);
    if (cpp <= 2) {
      // A symbol defined twice takes its later colour, though ListColors keeps both entries.
      table[key] = entry.Colour;
      known[key] = 1;
    } else {
      map[key] = entry.Colour;
    }
    // The palette holds what its 256 entries can; further colours still colour their pixels.
    const int64_t slot = entry.Hex ? k : 17 + k;
    if (slot < 256)
      applied.entries[static_cast<size_t>(slot)] = {RedOf(entry.Colour), GreenOf(entry.Colour), BlueOf(entry.Colour),
                                                    0};
    if (entry.Hex) {
      anyHex = true;
      palette = applied;
    }
  }
  out.Palette = anyHex ? palette : XpmNamePalette();
  out.Palette.count = 256;

  const int w = static_cast<int>(std::max<int64_t>(width, kMinSide));
  const int h = static_cast<int>(std::max<int64_t>(height, kMinSide));
  out.Image.SetSize(w, h);
  if (out.Image.Empty()) RefuseFile(file, "not enough memory for the picture.");
  // Must come before the rows, as short rows and unknown symbols leave their pixels untouched.
  out.Image.Clear(blank);
  int64_t rowsRead = 0;  // rows whose string the text closes
  for (int64_t y = 0; y < height && strings.Next(text); ++y) {
    // Only the last string can be unclosed. Its pixels are still drawn, but the row does not count
    // as read.
    if (strings.LastClosed()) ++rowsRead;
    TColor32* row = out.Image.ScanLine(static_cast<int>(y));
    // Extra symbols are dropped, and so is a partial one: seven characters at two per pixel give
    // three pixels.
    const int64_t columns = std::min<int64_t>(width, static_cast<int64_t>(text.size() / symbolSize));
    const char* s = text.data();
    for (int64_t x = 0; x < columns; ++x, s += symbolSize) {
      const uint32_t key = SymbolKey(s, symbolSize);
      if (cpp <= 2) {
        if (known[key]) row[x] = table[key];
      } else if (auto it = map.find(key); it != map.end()) {
        row[x] = it->second;
      }
    }
  }
  // A text cut short among the rows (or inside the last one) is damage, as in every picture
  // reader: the rows read stay, the user is told.
  if (rowsRead < height) out.Damage = EndedEarly(static_cast<int>(rowsRead), static_cast<int>(height));
  return out;
}

namespace {

// Printable ASCII without the quote and the backslash, backquote first, then "a".
const std::string& SymbolAlphabet() {
  // The alphabet has 93 characters: the 63 listed here and 30 more from the loop, the space among
  // them.
  static const std::string alphabet = [] {
    std::string a = "`abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int c = 32; c < 127; ++c)
      if (c != '"' && c != '\\' && a.find(static_cast<char>(c)) == std::string::npos) a += static_cast<char>(c);
    return a;
  }();
  return alphabet;
}

// Writes the index in base 93 with the highest digit first, padded with backquotes. At two
// characters, index 1 is a backquote and "a", and index 94 is "aa".
std::string SymbolOf(size_t index, int cpp) {
  const std::string& alphabet = SymbolAlphabet();
  std::string s(static_cast<size_t>(cpp), ' ');
  for (int i = cpp - 1; i >= 0; --i) {
    s[static_cast<size_t>(i)] = alphabet[index % alphabet.size()];
    index /= alphabet.size();
  }
  return s;
}

std::string HexKey(TColor32 c) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s = "c #";
  for (uint8_t v : {RedOf(c), GreenOf(c), BlueOf(c)}) {
    s += kHex[v >> 4];
    s += kHex[v & 15];
  }
  return s;
}

// Also serves transparent pixels in the Names notation, whose id is kXpmNoneIndex; the reader
// matches "none" in either case.
std::string LowerName(int index) {
  std::string s = "c ";
  for (const char* p = XpmColorNames()[static_cast<size_t>(index)].Name; *p; ++p)
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return s;
}

}  // namespace

std::string EncodeXpm(const TBitmap32& image, TXpmNotation notation) {
  // Transparent pixels are "None" in both notations; in hexadecimal they take an id no colour has.
  constexpr uint32_t kHexNone = 0x01000000u;
  const int w = image.Width(), h = image.Height();
  const bool hex = notation == TXpmNotation::Hex;
  // Entry 0 is black; the others in the order their colours first appear.
  std::vector<std::string> keys = {hex ? "c #000000" : "c black"};
  std::vector<uint32_t> pixelEntry(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::unordered_map<uint32_t, uint32_t> entryOf;  // colour (hex) or name index -> entry
  // Remembers the palette search for each distinct colour, so repeated pixels do not search again.
  std::unordered_map<TColor32, int> nearest;
  entryOf[hex ? 0u : static_cast<uint32_t>(kXpmBlackIndex)] = 0;
  const LogPalette& names = XpmNamePalette();
  for (int y = 0; y < h; ++y) {
    const TColor32* row = image.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      uint32_t id;
      if (AlphaOf(row[x]) == 0) {
        id = hex ? kHexNone : kXpmNoneIndex;
      } else if (hex) {
        id = row[x] & 0x00FFFFFFu;
      } else {
        // With alpha forced to full, pixels that differ only in a nonzero alpha share one search.
        const TColor32 rgb = row[x] | 0xFF000000u;
        auto it = nearest.find(rgb);
        if (it == nearest.end()) it = nearest.emplace(rgb, names.NearestIndex(rgb)).first;
        id = static_cast<uint32_t>(it->second);
      }
      // A new id gets the index that the push_back below then fills; a known id keeps its earlier
      // entry.
      auto [it, added] = entryOf.emplace(id, static_cast<uint32_t>(keys.size()));
      if (added) keys.push_back(id == kHexNone ? "c None" : hex ? HexKey(id) : LowerName(static_cast<int>(id)));
      pixelEntry[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = it->second;
    }
  }
  int cpp = 1;
  // One character serves up to 93 entries, two serve 8649 and three 804357.
  for (size_t room = SymbolAlphabet().size(); room < keys.size(); room *= SymbolAlphabet().size()) ++cpp;
  std::vector<std::string> symbols(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) symbols[i] = SymbolOf(i, cpp);

  std::string text = "/* XPM */\nstatic char *tessarine_xpm[] = {\n/* width height ncolors chars_per_pixel */\n\"" +
                     std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(keys.size()) + " " +
                     std::to_string(cpp) + "\",\n/* colors */\n";
  for (size_t i = 0; i < keys.size(); ++i) text += "\"" + symbols[i] + " " + keys[i] + "\",\n";
  text += "/* pixels */\n";
  // The 4 covers a row's two quotes, comma and newline; the 8 covers the closing lines.
  text.reserve(text.size() + (static_cast<size_t>(w) * static_cast<size_t>(cpp) + 4) * static_cast<size_t>(h) + 8);
  for (int y = 0; y < h; ++y) {
    text += '"';
    const uint32_t* entries = pixelEntry.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) text += symbols[entries[x]];
    text += y + 1 < h ? "\",\n" : "\"\n};\n";
  }
  text += "\r\n";
  return text;
}
