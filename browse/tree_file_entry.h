#pragma once
// The entry texts of the tree-and-file list and the small rules behind them: padded numbers,
// extension keys and icon groups, mask tokens, the case of shown names, packed DOS
// date-times and attribute letters. Plain functions, so the rules can be checked in tables.
//
// Port rules (Linux):
// - An entry is a struct (TreeFileEntry); its FormatItem text is only its sort key. Linux
//   names may hold "|" and "\", so the text is read back from its fixed-width tail: the
//   separator is the 32nd character from the end, never the first "|".
// - Paths use "/"; the filesystem root "/" stands where a drive root stood. "\" stays the
//   token of the root entry ("go to the root") and ".." that of the parent entry.
// - Masks compare without regard to case; "*.*" matches every name, with or without a dot.
// - Dot-files are hidden (attribute faHidden); a file the owner cannot write is read-only.
// - The packed date-time is the DOS date and time of the local modification time.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

enum TspskinTreeTextCase { tcLowerCase, tcUpperCase, tcAuto, tcNone };

// File attribute bits as the entries carry them.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;

// One line of the list. `Name` is the real name or path (folders in tree view end with "/");
// the shown text applies the list's TextCase to it, the path never does.
struct TreeFileEntry {
  char Kind = 'H';  // 'A' new, 'B' desktop, 'D' drive, 'E' root, 'F' parent, 'G' folder, 'H' file
  std::string Name;
  int IconGroup = 9;
  int Attr = 0;
  int64_t Time = 0;
  int64_t Size = 0;
  int Open = 0;
  int Level = 0;
  std::string Text;  // FormatItem of the fields above: the sort key
};

// The absolute value padded with zeros to width; a negative value puts "-" in the first place.
std::string ZeroPad(int64_t value, int width);
// The extension with its dot, upper case, cut or padded with "." to 4 characters (".C..").
// Empty for a name without an extension.
std::string ExtensionKey(const std::string& fileName);
// The icon group of a file by its extension key (9 when no group holds it).
int ExtensionIconGroup(const std::string& fileName);
// The tokens of a mask list: split at blanks and commas, double quotes group; no empty token.
std::vector<std::string> MaskTokens(const std::string& maskList);
// True when the name matches the mask token, without regard to case.
bool MaskMatches(const std::string& token, const std::string& name);
std::string ApplyTextCase(const std::string& text, TspskinTreeTextCase textCase);
// ASCII upper case: what names and masks are compared in.
std::string AsciiUpper(std::string text);

// The entry text: kind, 15-character sort key, name (marked path in tree view), "|", the icon
// group as one character, then attributes, packed time, size, open flag and level.
std::string FormatItem(char kind, const std::string& name, int iconGroup, int attr, int64_t time, int64_t size,
                       int open, int level, bool treeView, int groupNumber);
// The path held by an entry text; lastKind gets the kind after the last level marker in tree
// view ('D' when there is none, and always in normal view).
std::string ItemTextPath(const std::string& text, bool treeView, char* lastKind = nullptr);
// Case-blind order of entry texts; exact order between texts that differ only in case.
bool ItemTextLess(const std::string& a, const std::string& b);

// Packed DOS date (high word) and time (low word) of a local time; 0 before 1980 or past 2107.
int64_t DosDateTime(std::time_t when);
// Date and time texts of a packed value; both "?" at 0x20FFFF or below or when not valid.
void DosDateTimeTexts(int64_t packed, std::string& date, std::string& time);
// "R", "H", "S", "A" for the bits set, in this order.
std::string AttributeLetters(int attr);
