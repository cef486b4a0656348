// Texts arrive from files (text objects, notes, labels): any bytes must decode, lay out and
// render without harm. The first byte picks the layout flags, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/freetype_faces.h"
#include "paint/freetype_text.h"
#include "paint/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 512) return 0;
  static const bool installed = (SetTextRasterizer(std::make_shared<TFreeTypeText>()), true);
  (void)installed;
  const uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::u32string chars = DecodeText(text);
  if (chars.size() > text.size()) __builtin_trap();
  TTextLayoutOptions o;
  o.Prefixes = flags & 1;
  o.ExpandTabs = flags & 2;
  o.SingleLine = flags & 4;
  o.WordBreak = flags & 8;
  o.BreakWords = flags & 16;
  o.Width = (flags >> 5) * 8;
  o.TabWidth = 16;
  LayoutText(text, o, [](const std::string& s) { return 4 * int(s.size()); });
  TBitmap32 b(64, 32);
  b.Font.Name = "DejaVu Sans";
  b.Font.Size = 8;
  b.Font.Orientation = (flags & 0xC0) * 10;
  b.Canvas().DrawText(TRect{0, 0, 64, 32}, text,
                      (flags & 1 ? 0 : tfNoPrefix) | (flags & 2 ? tfExpandTabs : 0) | (flags & 8 ? tfWordBreak : 0) |
                          (flags & 16 ? tfEditControl : 0));
  if (flags & 32) b.DrawStyledText(0, 0, text.substr(0, 64), 0xFF000000, 0xFFFFFFFF, flags & 64);
  return 0;
}
