/*
 * Packs the fields of a list entry into one sortable text, reads paths back out of it, and
 * supplies the conversions entries need. FormatItem writes a kind letter, a 15-character key, the
 * name, "|" and a 31-character tail; ItemTextPath and ItemTextLess find the name by these widths,
 * so the three have to change together. In tree view, letters after the slashes of a name let a
 * plain character comparison put a folder above its contents and its sub-folders above its files.
 * The functions keep no state between calls.
 */
#include "browse/tree_file_entry.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The constructor's extension groups, in the order they are searched, with the icon group
// each one stands for.
struct ExtensionGroup {
  // Keys of four characters run together and searched as a substring, so short extensions carry
  // filler dots: "a.c" has the key ".C..", found inside ".C...CPP". A new short extension needs
  // the same padding.
  const char* keys;
  int group;
};
constexpr ExtensionGroup kExtensionGroups[] = {
    {".COM.EXE.LNK", 10},
    {".TIF.BMP.GEM.IMG.ST..PNG.JPG.IFF", 18},
    {".CGM.CDR.CDT.EPS.WPG.AI..DHP.DXF.HPG.TEO.WMF", 11},
    {".ZIP.LZH.CAB", 12},
    {".XLC.PIC.CHT.SHW", 13},
    {".XLS.WKS.WK1.WK2.WQ1", 14},
    {".PUB.CHP", 15},
    {".DBF.DB..DIF.PB.", 16},
    {".BAK.TMP.$$$.OLD", 17},
    {".TXT.ASC.DOC.WRI.WP..WP5.WP6", 19},
    {".VOC.WAV.MID.SNG.CMF.ORG", 21},
    {".HLP", 22},
    {".DLL.SYS.BIN.DRV.386.CFG", 23},
    {".FNT.CHR.GFT.FON.SFP", 24},
    {".FLI.AVI", 25},
    {".PAS.BAS.C...CPP", 26},
    {".ANI", 31},
    {".ICL", 32},
    {".ICO.ICC", 33},
    {".HTM.HTML", 34},
    {".BAT", 35},
    {".MSG", 36},
    {".PIF", 37},
    {".REG", 38},
    {".MOV", 39},
    {".GIF", 40},
    {".GRP", 41},
    {".PCX", 42},
    {".INI.INF", 43},
};

// Everything after the separator: group (1) + attributes (6) + time (11) + size (11) + open (1)
// + level (1).
constexpr size_t kTailWidth = 31;
constexpr size_t kKeyWidth = 15;

std::string Lower(std::string s) {
  // The cast matters for bytes above 127, as in UTF-8 names: as a negative char they would be
  // outside what tolower accepts.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// In tree view a path is marked so that a folder sorts directly above its contents: the
// marker letter after every "/" (the root gets none before it).
std::string MarkFolderPath(const std::string& folderPath) {
  // "/usr/lib/" becomes "/Gusr/Glib/": the closing slash is taken off first so that no marker
  // follows it, then put back. The root "/" comes out as "/".
  std::string path = folderPath;
  if (!path.empty() && path.back() == '/') path.pop_back();
  std::string out;
  for (char c : path) {
    out += c;
    if (c == '/') out += 'G';
  }
  return out + "/";
}

}  // namespace

// The width is a minimum, and longer numbers are not cut. -5 in width 4 becomes "0005" and then
// "-005". Negating in unsigned arithmetic also covers the smallest int64_t, whose absolute value
// does not fit the signed type.
std::string ZeroPad(int64_t value, int width) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  if (value < 0) digits[0] = '-';
  return digits;
}

std::string ExtensionKey(const std::string& fileName) {
  // A dot before the last slash belongs to a folder, so "/a.b/c" has no extension. "page.html"
  // gives ".HTM".
  size_t slash = fileName.rfind('/');
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string key = AsciiUpper(fileName.substr(dot)).substr(0, 4);
  key.resize(4, '.');
  return key;
}

int ExtensionIconGroup(const std::string& fileName) {
  std::string key = ExtensionKey(fileName);
  if (key.empty()) return 9;
  for (const ExtensionGroup& g : kExtensionGroups)
    if (std::string(g.keys).find(key) != std::string::npos) return g.group;
  return 9;
}

std::vector<std::string> MaskTokens(const std::string& maskList) {
  std::vector<std::string> tokens;
  std::string current;
  bool quoted = false;
  for (char c : maskList) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ' ' || c == ',')) {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

bool MaskMatches(const std::string& token, const std::string& name) {
  // "*.*" meant every file, also those without an extension.
  if (token == "*.*" || token == "*") return true;
  return fnmatch(token.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::string ApplyTextCase(const std::string& text, TspskinTreeTextCase textCase) {
  switch (textCase) {
    case tcLowerCase:
      return Lower(text);
    case tcUpperCase:
      return AsciiUpper(text);
    case tcNone:
      return text;
    case tcAuto:
      break;
  }
  // Only the start of the text and the character after a blank or slash are raised, so "MY
  // FILE.TXT" becomes "My File.txt".
  std::string out = Lower(text);
  bool capitalise = true;
  for (char& c : out) {
    if (capitalise) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      capitalise = false;
    } else if (c == ' ' || c == '\\' || c == '/') {
      capitalise = true;
    }
  }
  return out;
}

// In normal view the kind letter and then the key sort the entries, so a group number in the key
// can override the name. In tree view the path must rule, so the leading key is all zeros and a
// file's own key moves behind its folder. File "/usr/a.txt" then reads "G", 15 zeros, "/Gusr/",
// "H", the 15-character key and "a.txt".
std::string FormatItem(char kind, const std::string& name, int iconGroup, int attr, int64_t time, int64_t size,
                       int open, int level, bool treeView, int groupNumber) {
  std::string ownKey = (ZeroPad(groupNumber, 4) + std::string(11, '0')).substr(0, kKeyWidth);
  std::string key = treeView ? std::string(kKeyWidth, '0') : ownKey;
  std::string shown = name;
  char letter = kind;
  if (treeView) {
    if (kind == 'H') letter = 'G';
    if (kind == 'B') {
      shown = name + "/B";
    } else if (kind == 'G') {
      shown = MarkFolderPath(name);
    } else if (kind == 'H') {
      size_t slash = name.rfind('/');
      std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
      std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
      shown = (folder.empty() ? std::string() : MarkFolderPath(folder)) + "H" + ownKey + file;
    }
  }
  // The icon group is stored as a raw character, often an unprintable one, so this text is for
  // sorting and not for display.
  return std::string(1, letter) + key + shown + "|" + std::string(1, static_cast<char>(iconGroup)) + ZeroPad(attr, 6) +
         ZeroPad(time, 11) + ZeroPad(size, 11) + ZeroPad(open, 1) + ZeroPad(level, 1);
}

// Undoes FormatItem. In tree view each pass moves the text up to a slash into the result and takes
// the letter behind it as the kind: "/Gusr/H", key, "a.txt" gives "/" with G, "/usr/" with H, and
// once the key is removed "/usr/a.txt". Texts under 48 characters cannot hold all the fixed parts
// and give an empty path.
std::string ItemTextPath(const std::string& text, bool treeView, char* lastKind) {
  char kindFound = 'D';
  if (lastKind) *lastKind = kindFound;
  if (text.size() < 1 + kKeyWidth + 1 + kTailWidth) return {};
  std::string rest = text.substr(1 + kKeyWidth, text.size() - kTailWidth - 1 - (1 + kKeyWidth));
  if (!treeView || rest.empty()) return rest;
  // A folder's closing slash has no marker after it. The root is only that slash and keeps it, so
  // its kind stays 'D'.
  if (rest.size() > 1 && rest.back() == '/') rest.pop_back();
  std::string result;
  size_t slash;
  while ((slash = rest.find('/')) != std::string::npos) {
    result += rest.substr(0, slash + 1);
    if (slash + 1 < rest.size()) {
      kindFound = rest[slash + 1];
      rest.erase(0, slash + 2);
    } else {
      rest.erase(0, slash + 1);
    }
  }
  if (kindFound == 'H') rest.erase(0, std::min(kKeyWidth, rest.size()));
  if (kindFound == 'B' && !result.empty() && result.back() == '/') result.pop_back();
  if (lastKind) *lastKind = kindFound;
  return result + rest;
}

// The final exact comparison makes two texts equal in order only when they are identical, so a
// binary search can tell a true duplicate from a name that differs in case.
bool ItemTextLess(const std::string& a, const std::string& b) {
  // The name part is compared on its own, so that a folder's marked path (a prefix) comes
  // before every path below it whatever characters follow; then the fixed tails.
  auto split = [](const std::string& t) { return t.size() >= kTailWidth + 1 ? t.size() - kTailWidth - 1 : t.size(); };
  size_t ha = split(a), hb = split(b);
  size_t n = std::min(ha, hb);
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (ha != hb) return ha < hb;
  int tails = a.compare(ha, std::string::npos, b, hb, std::string::npos);
  if (tails != 0) return tails < 0;
  return a < b;
}

// The year has seven bits counted from 1980, which gives the limit 2107, and seconds are stored in
// steps of two. 2 January 2000, 03:04:06 gives the date 10274 and the time 6275, packed as
// 673323139. From 2044 on the value exceeds 31 bits, hence int64_t.
int64_t DosDateTime(std::time_t when) {
  std::tm local{};
  if (!localtime_r(&when, &local)) return 0;
  int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return 0;
  int64_t date = ((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday;
  int64_t time = (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2);
  return (date << 16) | time;
}

void DosDateTimeTexts(int64_t packed, std::string& date, std::string& time) {
  date = time = "?";
  // 0x20 in the high word is January 1980 with day 0, so 0x210000, midnight on 1 January 1980, is
  // the first value with a real day.
  if (packed <= 0x20FFFF || packed > 0xFFFFFFFFLL) return;
  int d = static_cast<int>(packed >> 16), t = static_cast<int>(packed & 0xFFFF);
  std::tm tm{};
  tm.tm_year = (d >> 9) + 80;
  tm.tm_mon = ((d >> 5) & 15) - 1;
  tm.tm_mday = d & 31;
  tm.tm_hour = t >> 11;
  tm.tm_min = (t >> 5) & 63;
  tm.tm_sec = (t & 31) * 2;
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59) return;
  char buffer[64];
  if (std::strftime(buffer, sizeof buffer, "%x", &tm) > 0) date = buffer;
  if (std::strftime(buffer, sizeof buffer, "%X", &tm) > 0) time = buffer;
}

std::string AttributeLetters(int attr) {
  std::string letters;
  if (attr & faReadOnly) letters += 'R';
  if (attr & faHidden) letters += 'H';
  if (attr & faSysFile) letters += 'S';
  if (attr & faArchive) letters += 'A';
  return letters;
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
