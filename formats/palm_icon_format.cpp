#include "formats/palm_icon_format.h"

#include <cctype>
#include <cstring>

#include "formats/decoded_image.h"

TPalmIcon DecodePalmIcon(const uint8_t* data, size_t size, TColor32 blank, const std::string& file) {
  const char* text = reinterpret_cast<const char*>(data);
  size_t lineEnd = 0;
  while (lineEnd < size && text[lineEnd] != '\n' && text[lineEnd] != '\r') ++lineEnd;
  size_t start = 0;
  if (const void* eq = lineEnd == 0 ? nullptr : std::memchr(text, '=', lineEnd))
    start = static_cast<size_t>(static_cast<const char*>(eq) - text) + 1;
  const int64_t digits = static_cast<int64_t>(lineEnd - start);
  if (digits == 0) RefuseFile(file, "the file is cut short: its first line holds no icon digits.");
  if (digits > kMaxPalmLine)
    RefuseFile(file, "the icon line holds " + std::to_string(digits) + " characters, more than the " +
                         std::to_string(kMaxPalmLine) + " of the largest icon this program opens.");
  // Every character stands for four pixels: one that is no hexadecimal digit means the text
  // is no icon (any text file may carry the .TXT name), not four white pixels.
  for (size_t i = start; i < lineEnd; ++i) {
    if (std::isxdigit(static_cast<unsigned char>(text[i]))) continue;
    RefuseFile(file, "its first line is no date-book icon: character " + std::to_string(i - start + 1) +
                         " of the icon digits is " + QuotedFileText(std::string(1, text[i])) +
                         ", not a hexadecimal digit, in the line " + QuotedFileText(std::string(text, lineEnd)) + ".");
  }
  int side = 1;
  while (int64_t{side} * side < 4 * digits) ++side;
  // A whole k x k icon has k*k/4 digits, rounded down (or up, as this program's writer fills
  // the last digit); its side is then the side read. A line the file ends inside with any
  // other count is a file cut short: the pixels it has are shown, the rest stay blank, and
  // the read says so.
  const int64_t count = int64_t{side} * side;
  const bool whole = lineEnd < size || digits == count / 4 || digits == (count + 3) / 4;
  TPalmIcon icon;
  icon.Image = TBitmap32(side, side);
  if (icon.Image.Empty()) RefuseFile(file, "not enough memory for the icon.");
  icon.Image.Clear(blank);
  TColor32* pixels = icon.Image.Bits();
  int64_t k = 0;
  for (size_t i = start; i < lineEnd; ++i) {
    const char c = text[i];
    const int value = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : c - 'a' + 10;
    for (int bit = 3; bit >= 0 && k < count; --bit, ++k) pixels[k] = (value >> bit) & 1 ? 0xFF000000u : 0xFFFFFFFFu;
  }
  if (!whole) icon.Damage = EndedEarly(static_cast<int>(k / side), side);
  return icon;
}

std::string EncodePalmIcon(const TBitmap32& image) {
  static const char kHex[] = "0123456789ABCDEF";
  const int64_t count = int64_t{image.Width()} * image.Height();
  const TColor32* pixels = image.Bits();
  std::string text;
  text.reserve(static_cast<size_t>((count + 3) / 4 + 2));
  for (int64_t k = 0; k < count; k += 4) {
    int value = 0;
    for (int bit = 0; bit < 4; ++bit) {
      const int64_t i = k + bit;
      const bool set = i < count && pixels[i] != 0xFFFFFFFFu && AlphaOf(pixels[i]) != 0;
      value = (value << 1) | (set ? 1 : 0);
    }
    text += kHex[value];
  }
  text += "\r\n";
  return text;
}
