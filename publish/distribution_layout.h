#pragma once
// Distribution layout files (".TSS"): every setting of the distribution dialog, so a
// collection and its installer can be built again later. Plain text, one value a line,
// lines ending in CR LF:
//   "Tessarine 7", tree-view flag, N, N list items, the 14 text fields Edit1..Edit14,
//   two colour indices, the nine check boxes CheckBox1..CheckBox9 ("1"/"0").

#include <array>
#include <string>
#include <vector>

inline constexpr const char* kLayoutSignature = "Tessarine 7";

struct TDistributionLayout {
  bool TreeView = false;
  std::vector<std::string> Items;     // the collection list's item texts
  std::array<std::string, 14> Edits;  // Edit1 .. Edit14
  int BackgroundColor = 12;           // ComboBox1 index
  int LogoColor = 6;                  // ComboBox2 index
  std::array<bool, 9> Checks{};       // CheckBox1 .. CheckBox9
};

// "Icons" and "Icons.txt" both become "Icons.TSS".
std::string ForceLayoutExtension(const std::string& path);

// Writes the layout atomically. Line breaks inside texts would split the lines, so they are
// written as blanks.
void SaveDistributionLayout(const std::string& path, const TDistributionLayout& layout);

// Reads a layout. False when the first line is not the signature (another program's
// file). A file that ends early or whose numbers are not numbers raises EInOutError and
// layout is left as it was.
bool LoadDistributionLayout(const std::string& path, TDistributionLayout& layout);
