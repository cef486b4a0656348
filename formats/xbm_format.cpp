/*
 * Turns the C source text of an X bitmap into black and white pixels and back. Decoding moves one
 * cursor through the text: the header is read first and leaves the cursor behind the opening
 * brace, then the pixel items are read from there. Between the two, the sizes are checked against
 * a limit and against the length of the text, so a false claim is refused before memory is taken
 * for the pixels. Encoding builds the whole text in one string, in bytes of eight pixels.
 */
#include "formats/xbm_format.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "formats/decoded_image.h"

namespace {

constexpr TColor32 kBlack = 0xFF000000u;
constexpr TColor32 kWhite = 0xFFFFFFFFu;
// A bitmap side the text format can sensibly carry; the pixel bytes must be in the file too.
constexpr int64_t kMaxSide = 16384;
// Cannot clash with a value from the file, as ParseInteger accepts no magnitude above 2147483647.
constexpr int64_t kNoHotSpot = INT64_MIN;

// A cursor over the text, which it does not copy: the data and the file name must outlive it.
// ReadHeader has to run before ReadItems, because it moves the cursor to the first item.
class TXbmText {
 public:
  TXbmText(const uint8_t* data, size_t size, const std::string& file)
      : p_(reinterpret_cast<const char*>(data)), end_(p_ + size), file_(file) {}

  // Reads "#define <name> <value>" lines up to the opening brace of the pixel array.
  void ReadHeader(int64_t& width, int64_t& height, int64_t& hotX, int64_t& hotY, bool& shortItems) {
    // A size the header does not give stays -1, which DecodeXbm refuses together with zero and
    // negative sizes.
    width = height = -1;
    hotX = hotY = kNoHotSpot;
    const char* brace =
        p_ == end_ ? nullptr : static_cast<const char*>(std::memchr(p_, '{', static_cast<size_t>(end_ - p_)));
    if (brace == nullptr) RefuseFile(file_, "no pixel array found; the file is no X bitmap.");
    std::string header(p_, brace);
    size_t at = 0;
    while ((at = header.find("#define", at)) != std::string::npos) {
      // Steps over the seven characters of "#define", so that the next search cannot find the same
      // one again.
      at += 7;
      std::string name, value;
      at = Token(header, at, name);
      at = Token(header, at, value);
      const std::string upper = Upper(name);
      int64_t* target = nullptr;
      // Only the end of the name counts, so "Icon_width" and plain "width" both set the width.
      // When a name comes twice, the later value wins.
      if (EndsWith(upper, "WIDTH"))
        target = &width;
      else if (EndsWith(upper, "HEIGHT"))
        target = &height;
      else if (EndsWith(upper, "X_HOT"))
        target = &hotX;
      else if (EndsWith(upper, "Y_HOT"))
        target = &hotY;
      if (target == nullptr) continue;
      // Only the four known names need a number; other defines may hold anything. A missing value
      // arrives as an empty string and is refused too.
      if (!ParseInteger(value, *target)) RefuseFile(file_, QuotedFileText(value) + " is not a number (" + name + ").");
    }
    // X10 bitmaps hold 16 pixels in each item.
    shortItems = header.find("short") != std::string::npos;
    p_ = brace + 1;
  }

  // The numbers of the pixel array, at most `limit` of them.
  std::vector<uint16_t> ReadItems(size_t limit, int64_t maxValue) {
    std::vector<uint16_t> items;
    // Reading stops at the limit, so surplus items are ignored and the closing brace is not looked
    // for. An array that closes early gives a shorter list, which the caller must check.
    while (p_ < end_ && items.size() < limit) {
      while (p_ < end_ && (std::isspace(static_cast<unsigned char>(*p_)) || *p_ == ',')) ++p_;
      if (p_ >= end_ || *p_ == '}') break;
      const char* start = p_;
      while (p_ < end_ && std::isalnum(static_cast<unsigned char>(*p_))) ++p_;
      // A number the file ends inside may have lost digits: "0x0002" cut to "0x000" still reads.
      if (p_ == end_) RefuseFile(file_, "the file is cut short inside its pixel array.");
      int64_t value = 0;
      // A character that is neither a letter nor a digit, such as '-', leaves p_ at start; the
      // message then quotes that one character.
      if (p_ == start || !ParseInteger(start, p_, value) || value < 0 || value > maxValue)
        RefuseFile(file_, QuotedFileText(p_ == start ? std::string(1, *p_) : std::string(start, p_)) +
                              " is not a pixel byte.");
      items.push_back(static_cast<uint16_t>(value));
    }
    return items;
  }

 private:
  // Takes the next run of characters without white space and returns the position after it; at the
  // end of the text the token is empty.
  static size_t Token(const std::string& s, size_t at, std::string& out) {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    const size_t start = at;
    while (at < s.size() && !std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    out = s.substr(start, at - start);
    return at;
  }
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
  }
  // Decimal, or hexadecimal after "0x"; values beyond 2^31 are refused.
  static bool ParseInteger(const std::string& text, int64_t& value) {
    return ParseInteger(text.data(), text.data() + text.size(), value);
  }
  // The whole text must be a number: "12;" fails. On failure the value may hold the digits read so
  // far, so callers must not use it.
  static bool ParseInteger(const char* first, const char* last, int64_t& value) {
    const std::string_view text(first, static_cast<size_t>(last - first));
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    // Only "0x" changes the base; a leading zero does not mean octal, so "010" is 10. A bare "0x"
    // has no digits left and is refused below.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
    if (i >= text.size()) return false;
    value = 0;
    for (; i < text.size(); ++i) {
      const int c = std::toupper(static_cast<unsigned char>(text[i]));
      // 99 lies above both bases, so any other character fails the test below, as does 'A' in a
      // decimal number.
      int digit = std::isdigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
      if (digit >= base) return false;
      value = value * base + digit;
      // Tested after each digit, so the 64-bit value cannot overflow however long the number is.
      // It also lets DecodeXbm narrow the hot spot to 32 bits without loss.
      if (value > 0x7FFFFFFF) return false;
    }
    if (negative) value = -value;
    return true;
  }

  const char* p_;
  const char* end_;
  const std::string& file_;
};

}  // namespace

TXbmImage DecodeXbm(const uint8_t* data, size_t size, const std::string& file) {
  TXbmImage out;
  TXbmText text(data, size, file);
  int64_t width = 0, height = 0, hotX = 0, hotY = 0;
  bool shortItems = false;
  text.ReadHeader(width, height, hotX, hotY, shortItems);
  if (width < 1 || height < 1)
    RefuseFile(file, "the width and height are missing or not positive; the file is no X bitmap.");
  if (width > kMaxSide || height > kMaxSide)
    RefuseFile(file, "a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is larger than this program opens.");
  const int bitsPerItem = shortItems ? 16 : 8;
  // Rows start on a new item, so the width is rounded up: 17 pixels take 3 items of 8 bits or 2 of
  // 16.
  const int64_t perRow = (width + bitsPerItem - 1) / bitsPerItem;
  const int64_t needed = perRow * height;
  // Each item takes at least two characters, so a claim the text cannot hold is refused
  // before the bitmap is made.
  if (needed > static_cast<int64_t>(size) / 2 + 1)
    RefuseFile(file, "the file holds fewer pixel bytes than its " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels need.");
  const std::vector<uint16_t> items = text.ReadItems(static_cast<size_t>(needed), shortItems ? 0xFFFF : 0xFF);
  if (static_cast<int64_t>(items.size()) < needed)
    RefuseFile(file, "the file holds " + std::to_string(items.size()) + " pixel items where " + std::to_string(needed) +
                         " are needed.");
  out.Image.SetSize(static_cast<int>(width), static_cast<int>(height));
  if (out.Image.Empty()) RefuseFile(file, "not enough memory for the bitmap.");
  for (int64_t y = 0; y < height; ++y) {
    TColor32* row = out.Image.ScanLine(static_cast<int>(y));
    const uint16_t* item = items.data() + y * perRow;
    for (int64_t x = 0; x < width; x += bitsPerItem, ++item) {
      // The last item of a row may be partly used: at width 10 the second byte gives 2 pixels and
      // its upper 6 bits are dropped.
      const int64_t count = std::min<int64_t>(bitsPerItem, width - x);
      unsigned bits = *item;
      // The lowest bit is taken first: 0x05 gives black, white, black, then five white pixels.
      for (int64_t i = 0; i < count; ++i, bits >>= 1) row[x + i] = bits & 1 ? kBlack : kWhite;
    }
  }
  // One coordinate alone does not count as a hot spot.
  out.HasHotSpot = hotX != kNoHotSpot && hotY != kNoHotSpot;
  if (out.HasHotSpot) {
    out.HotSpotX = static_cast<int32_t>(hotX);
    out.HotSpotY = static_cast<int32_t>(hotY);
  }
  return out;
}

std::string EncodeXbm(const TBitmap32& image, int32_t hotSpotX, int32_t hotSpotY) {
  const int w = image.Width(), h = image.Height();
  std::string text = "/* XBM */\n#define Icon_width " + std::to_string(w) + "\n#define Icon_height " +
                     std::to_string(h) + "\n#define Icon_x_hot " + std::to_string(hotSpotX) + "\n#define Icon_y_hot " +
                     std::to_string(hotSpotY) + "\nstatic unsigned char Icon_bits[] = {\n";
  static const char kHex[] = "0123456789abcdef";
  const int perRow = (w + 7) / 8;
  // Each byte takes 6 characters, as in "0xff, "; the 16 spare ones hold the end of the array,
  // while the line breaks may still make the string grow.
  text.reserve(text.size() + static_cast<size_t>(perRow) * 6 * static_cast<size_t>(h) + 16);
  for (int y = 0; y < h; ++y) {
    const TColor32* row = image.ScanLine(y);
    for (int i = 0; i < perRow; ++i) {
      unsigned byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = i * 8 + bit;
        // The width is tested first, which keeps row[x] inside the row. At width 10 the second
        // byte has bits 2 to 7 set, so it is at least 0xfc; DecodeXbm ignores those bits.
        if (x >= w || ShowsBlack(row[x])) byte |= 1u << bit;
      }
      text += "0x";
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
      text += ", ";
    }
    text += '\n';
  }
  text += "};\r\n";
  return text;
}
