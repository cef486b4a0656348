/*
 * Plain lookups and arithmetic behind the colour bar, with no widgets involved. The fixed button
 * table feeds the two depth-dependent rules, which say whether a button shows and what colour it
 * gets from the document's palette. The rest stands alone: the recent list is edited in the
 * caller's array, and grid cells and status text are computed from the arguments. No state is kept
 * between calls apart from constant tables built on first use.
 */
#include "shell/color_bar_model.h"

#include <algorithm>
#include <cstdio>

#include "paint/colors.h"

namespace {
// The table's values are written blue-green-red, as the platform's colours were.
TColor32 FromBgr(uint32_t bgr) { return WinColorToColor32(bgr); }
}  // namespace

const std::array<QuickColor, 16>& QuickColors() {
  static const std::array<QuickColor, 16> kColors = {{
      {"NeoBtn8", 0, FromBgr(0x000000), 0, 0},
      {"NeoBtn16", 15, FromBgr(0xFFFFFF), 1, 0},
      {"NeoBtn12", 7, FromBgr(0x808080), 0, 1},
      {"NeoBtn9", 8, FromBgr(0xC0C0C0), 1, 1},
      {"NeoBtn3", 1, FromBgr(0x000080), 0, 2},
      {"NeoBtn2", 9, FromBgr(0x0000FF), 1, 2},
      {"NeoBtn14", 5, FromBgr(0x800080), 0, 3},
      {"NeoBtn10", 13, FromBgr(0xFF00FF), 1, 3},
      {"NeoBtn15", 2, FromBgr(0x008000), 0, 4},
      {"NeoBtn6", 10, FromBgr(0x00FF00), 1, 4},
      {"NeoBtn13", 6, FromBgr(0x808000), 0, 5},
      {"NeoBtn1", 14, FromBgr(0xFFFF00), 1, 5},
      {"NeoBtn4", 4, FromBgr(0x800000), 0, 6},
      {"NeoBtn5", 12, FromBgr(0xFF0000), 1, 6},
      {"NeoBtn7", 3, FromBgr(0x008080), 0, 7},
      {"NeoBtn11", 11, FromBgr(0x00FFFF), 1, 7},
  }};
  return kColors;
}

bool QuickColorVisible(const QuickColor& button, int depth) {
  // Copied into a string because == on two char pointers would compare addresses, not the letters.
  const std::string name = button.Name;
  return depth != 0 || name == "NeoBtn8" || name == "NeoBtn16";
}

TColor32 QuickColorValue(const QuickColor& button, int depth, const LogPalette& palette) {
  const std::string name = button.Name;
  if (depth == 1) return palette.Color32(button.Entry);
  if (depth == 0 && name == "NeoBtn1") return 0xFF000000u;
  if (depth == 0 && name == "NeoBtn16") return 0xFFFFFFFFu;
  return palette.Color32(palette.NearestIndex(button.Value));
}

int PushRecentColor(std::array<TColor32, 8>& colors, int items, TColor32 value) {
  items = std::clamp(items, 0, 8);
  int p = 7;
  // Scanning down leaves p at the first match; without one p stays 7 and the last slot is
  // overwritten. Pushing C onto A, B, C gives p = 2, then C, A, B with the count still 3.
  for (int i = items - 1; i >= 0; --i)
    if (colors[size_t(i)] == value) p = i;
  for (int i = p; i >= 1; --i) colors[size_t(i)] = colors[size_t(i - 1)];
  colors[0] = value;
  // Below eight items a match lies at 6 or lower, so p == 7 here means the colour was new.
  if (items < 8 && p == 7) ++items;
  return items;
}

GridCell GridCellAt(int x, int y) {
  // Division toward zero, as the grid's arithmetic always was; the clamp then catches the
  // negative side as well.
  return {std::clamp(x / 7, 0, 7), std::clamp(y / 7, 0, 31)};
}

std::string ColorStatusText(TColor32 color, bool hex) {
  char text[40];
  if (hex)
    std::snprintf(text, sizeof text, "R:%02X G:%02X B:%02X", RedOf(color), GreenOf(color), BlueOf(color));
  else
    std::snprintf(text, sizeof text, "R:%d G:%d B:%d", RedOf(color), GreenOf(color), BlueOf(color));
  return text;
}

const std::array<MousePoint, 5>& LeftButtonPolygon() {
  static const std::array<MousePoint, 5> kPoints = {{{18, 7}, {11, 14}, {21, 14}, {28, 7}, {18, 7}}};
  return kPoints;
}

const std::array<MousePoint, 5>& RightButtonPolygon() {
  static const std::array<MousePoint, 5> kPoints = {{{29, 7}, {23, 14}, {31, 22}, {37, 16}, {29, 7}}};
  return kPoints;
}
