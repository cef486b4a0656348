/*
 * Holds a fixed table of colour names and answers two needs from it: a palette with the same
 * numbering, and the search for a name's index. The index ties the parts together, so a colour's
 * position in the table is also its palette entry, except for the last name, which stands for
 * transparency and has no colour of its own in the palette. Table and palette are each built at
 * first use and then shared unchanged, so the references handed out stay valid while the program
 * runs.
 */
#include "formats/xpm_color_names.h"

#include <cctype>

// The position of a row is part of its meaning: kXpmBlackIndex and kXpmNoneIndex point at "BLACK"
// (107) and "NONE" (138), and the palette follows the same order. Adding, removing or moving a row
// means adjusting these constants and kXpmColorNameCount. Too many rows do not compile, but too
// few do: the rows left over get a null Name, from which FindXpmColorName would try to make a
// string. Spellings such as "GRAY" and "GREY" are separate rows with equal colours.
const std::array<TXpmColorName, kXpmColorNameCount>& XpmColorNames() {
  static const std::array<TXpmColorName, kXpmColorNameCount> names = {{
      {"LIGHT YELLOW", 255, 255, 224},
      {"SNOW", 255, 250, 250},
      {"SEASHELL", 255, 245, 238},
      {"PAPAYA WHIP", 255, 239, 213},
      {"MISTY ROSE", 255, 228, 225},
      {"MOCCASIN", 255, 228, 181},
      {"PEACH PUFF", 255, 218, 185},
      {"DARK ORANGE", 255, 140, 0},
      {"HOT PINK", 255, 105, 180},
      {"ORANGE RED", 255, 69, 0},
      {"OLD LACE", 253, 245, 230},
      {"LINEN", 250, 240, 230},
      {"MINT CREAM", 245, 255, 250},
      {"BEIGE", 245, 245, 220},
      {"SANDY BROWN", 244, 164, 96},
      {"HONEYDEW", 240, 255, 240},
      {"PALE GOLDENROD", 238, 232, 170},
      {"IVORY", 255, 255, 240},
      {"FLORAL WHITE", 255, 250, 240},
      {"CORNSILK", 255, 248, 220},
      {"LAVENDER BLUSH", 255, 240, 245},
      {"BLANCHED ALMOND", 255, 235, 205},
      {"BISQUE", 255, 228, 196},
      {"NAVAJO WHITE", 255, 222, 173},
      {"LIGHT PINK", 255, 182, 193},
      {"LIGHT SALMON", 255, 160, 122},
      {"DEEP PINK", 255, 20, 147},
      {"LIGHT GOLDENROD YELLOW", 250, 250, 210},
      {"ANTIQUE WHITE", 250, 235, 215},
      {"GHOST WHITE", 248, 248, 255},
      {"WHITE SMOKE", 245, 245, 245},
      {"AZURE", 240, 255, 255},
      {"ALICE BLUE", 240, 248, 255},
      {"LIGHT CORAL", 240, 128, 128},
      {"LIGHT GOLDENROD", 238, 221, 130},
      {"DARK SALMON", 233, 150, 122},
      {"BURLYWOOD", 222, 184, 135},
      {"THISTLE", 216, 191, 216},
      {"INDIAN RED", 205, 92, 92},
      {"ROSY BROWN", 188, 143, 143},
      {"DARK GOLDENROD", 184, 134, 11},
      {"POWDER BLUE", 176, 224, 230},
      {"MAROON", 176, 48, 96},
      {"GREEN YELLOW", 173, 255, 47},
      {"DARK GRAY", 169, 169, 169},
      {"YELLOW GREEN", 154, 205, 50},
      {"MEDIUM PURPLE", 147, 128, 219},
      {"DARK SEA GREEN", 143, 188, 143},
      {"DARK MAGENTA", 139, 0, 139},
      {"BLUE VIOLET", 138, 43, 226},
      {"LAWN GREEN", 124, 252, 0},
      {"LIGHT SLATE GRAY", 119, 136, 153},
      {"OLIVE DRAB", 107, 142, 35},
      {"DIM GRAY", 105, 105, 105},
      {"CORNFLOWER BLUE", 100, 149, 237},
      {"LIGHT CYAN", 224, 255, 255},
      {"PLUM", 221, 160, 221},
      {"PALE VIOLET RED", 219, 112, 147},
      {"LIGHT GRAY", 211, 211, 211},
      {"CHOCOLATE", 210, 105, 30},
      {"MEDIUM VIOLET RED", 199, 21, 133},
      {"DARK KHAKI", 189, 183, 107},
      {"MEDIUM ORCHID", 186, 85, 211},
      {"LIGHT STEEL BLUE", 176, 196, 222},
      {"PALE TURQUOISE", 175, 238, 238},
      {"LIGHT BLUE", 173, 216, 230},
      {"DARK ORCHID", 153, 50, 204},
      {"DARK VIOLET", 148, 0, 211},
      {"LIGHT GREEN", 144, 238, 144},
      {"SADDLE BROWN", 139, 69, 19},
      {"DARK RED", 139, 0, 0},
      {"LIGHT SKY BLUE", 135, 206, 250},
      {"LIGHT SLATE BLUE", 132, 112, 255},
      {"CHARTREUSE", 127, 255, 0},
      {"MEDIUM SLATE BLUE", 123, 104, 238},
      {"MEDIUM AQUAMARINE", 102, 205, 170},
      {"CADET BLUE", 95, 158, 160},
      {"DARK OLIVE GREEN", 85, 107, 47},
      {"DARK SLATE BLUE", 72, 61, 139},
      {"ROYAL BLUE", 65, 105, 225},
      {"MEDIUM SEA GREEN", 60, 179, 113},
      {"DARK SLATE GRAY", 47, 79, 79},
      {"FOREST GREEN", 34, 139, 34},
      {"DARK TURQUOISE", 0, 206, 209},
      {"DARK CYAN", 0, 139, 139},
      {"DARK BLUE", 0, 0, 139},
      {"STEEL BLUE", 70, 130, 180},
      {"TURQUOISE", 64, 224, 208},
      {"LIGHT SEA GREEN", 32, 178, 170},
      {"MIDNIGHT BLUE", 25, 25, 112},
      {"MEDIUM SPRING GREEN", 0, 250, 144},
      {"SPRING GREEN", 0, 255, 127},
      {"DEEP SKY BLUE", 0, 191, 255},
      {"DARK GREEN", 0, 100, 0},
      {"MEDIUM BLUE", 0, 0, 205},
      {"SLATE GRAY", 112, 128, 144},
      {"SLATE BLUE", 106, 90, 205},
      {"PINK", 255, 192, 203},
      {"SALMON", 250, 128, 114},
      {"KHAKI", 240, 230, 140},
      {"CORAL", 255, 127, 80},
      {"GOLDENROD", 218, 165, 32},
      {"GRAY", 190, 190, 190},
      {"VIOLET RED", 208, 32, 144},
      {"ORCHID", 218, 112, 214},
      {"BROWN", 165, 42, 42},
      {"AQUAMARINE", 127, 255, 212},
      {"BLACK", 0, 0, 0},
      {"WHITE", 255, 255, 255},
      {"DARK SLATE GREY", 47, 79, 79},
      {"SLATE GREY", 112, 128, 144},
      {"GREY", 190, 190, 190},
      {"RED", 255, 0, 0},
      {"WHEAT", 245, 222, 179},
      {"LEMON CHIFFON", 255, 250, 205},
      {"YELLOW", 255, 255, 0},
      {"LAVENDER", 230, 230, 250},
      {"SEA GREEN", 46, 139, 87},
      {"GAINSBORO", 220, 220, 220},
      {"CYAN", 0, 255, 255},
      {"FIREBRICK", 178, 34, 34},
      {"SKY BLUE", 135, 206, 235},
      {"LIME GREEN", 50, 205, 50},
      {"DODGER BLUE", 30, 144, 255},
      {"GOLD", 255, 215, 0},
      {"SIENNA", 160, 82, 45},
      {"NAVY BLUE", 0, 0, 128},
      {"NAVY", 0, 0, 128},
      {"PERU", 205, 133, 63},
      {"TAN", 210, 180, 140},
      {"TOMATO", 255, 99, 71},
      {"MAGENTA", 255, 0, 255},
      {"PALE GREEN", 152, 251, 152},
      {"GREEN", 0, 255, 0},
      {"BLUE", 0, 0, 255},
      {"PURPLE", 160, 32, 240},
      {"VIOLET", 238, 130, 238},
      {"ORANGE", 255, 165, 0},
      {"NONE", 128, 128, 128},
  }};
  return names;
}

const LogPalette& XpmNamePalette() {
  // The function-local static runs this lambda once, even when several threads make the first call
  // together.
  static const LogPalette palette = [] {
    LogPalette p;
    p.count = 256;
    // Stops before "NONE", so the grey 128, 128, 128 of that row does not become a palette colour.
    // The entries from 138 on keep what a new LogPalette holds, and the header's promise that they
    // are black rests on that.
    for (int i = 0; i < kXpmNoneIndex; ++i) {
      const TXpmColorName& n = XpmColorNames()[static_cast<size_t>(i)];
      p.entries[static_cast<size_t>(i)] = {n.Red, n.Green, n.Blue, 0};
    }
    return p;
  }();
  return palette;
}

namespace {

// Drops blanks and tabs and raises the rest to upper case, so "Light Yellow" becomes
// "LIGHTYELLOW"; other characters, such as hyphens, stay and count in the comparison. The cast to
// unsigned char is needed because std::toupper is undefined for negative values, which a plain
// char above 127 may have.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Both sides are squeezed, as the table's own names contain blanks. The whole name must match, so
// "light goldenrod" finds row 34 and not the longer "LIGHT GOLDENROD YELLOW" at 27. An empty or
// blank name matches no row. "none" gives 138 like any other name, so a caller has to compare with
// kXpmNoneIndex before it uses the row's colour.
int FindXpmColorName(const std::string& name) {
  const std::string wanted = Squeezed(name);
  for (int i = 0; i < kXpmColorNameCount; ++i)
    if (Squeezed(XpmColorNames()[static_cast<size_t>(i)].Name) == wanted) return i;
  return -1;
}
