#pragma once
// Free routines the whole program calls: integers, waits, text fields, paths and the
// numbered file names through which every temporary file is named.
//
// Paths use "/" as the separator; the filesystem root stands where a drive root stood.

#include <cstdint>
#include <string>

inline int Max(int a, int b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }

// Waits, letting the application handle its pending events on every pass.
void Delay(int milliseconds);
// Waits without handling events.
void BusyWait(int milliseconds);
// The system's warning sound.
void WarningBeep();
// 2 to the bits per pixel of the display for 8 bits or fewer, else 16777216.
int DisplayColorCount();
// The display depth in bits; overridable so the low-colour branches can be tested.
int DisplayBitsPerPixel();
void SetDisplayBitsPerPixel(int bits);  // 0 goes back to asking the screen

// 1234567 gives "1,234,567".
std::string FormatThousands(int64_t value);
// Blanks removed, then a strict signed conversion ("$" or "0x" reads hexadecimal); 0 when the
// text does not convert.
int StrToIntSafe(const std::string& text);
bool HasWildcards(const std::string& text);
// The n-th (1-based) field of a list separated by blanks or commas; double quotes group a
// field and are dropped; runs of separators count as one. Missing or empty gives def.
std::string GetField(const std::string& list, int n, const std::string& def);
// Splits at "|": no bar: first empty, second the whole text; one bar: before and after it;
// two or more: second is between the first two bars and rest gets everything after the
// second bar. rest is left alone unless there are two bars or more.
void SplitBarText(const std::string& text, std::string& first, std::string& second, std::string& rest);

// An empty folder gives the name alone; otherwise exactly one "/" between the two.
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder part up to the last "/", without the trailing "/" unless it is the root.
std::string ExtractFolder(const std::string& fileName);
// Creates the folder and every missing parent. Does nothing when errorCode is not 0; sets it
// to 0 after a creation. A folder that appears meanwhile (made by another process) counts as
// made. A failure raises EInOutError.
void ForceFolder(const std::string& folder, int32_t& errorCode);
// Linux has one root for every drive: only "/" names an existing one.
bool DriveExists(char drive);
// True when the path (its folder part when it has wildcards) names an existing folder.
bool FolderExists(const std::string& path);
// True when a file or folder matches the path or pattern.
bool PathExists(const std::string& pathOrPattern);

// Numbered file names: eight-digit numbers and an extension ("00000001.bmp"). The name is
// reserved by creating the file empty with an exclusive create, so two processes never get
// the same name. The search is bounded (kNumberedNameSearchLimit numbers); when no number is
// free the result is false.
inline constexpr int kNumberedNameSearchLimit = 100000;
// First free name from 1. When the folder cannot be made or written, the search moves to the
// per-user temporary folder and starts at 1 again; a failure there propagates.
bool NumberedFileName(const std::string& folder, const std::string& extension, std::string& fullName);
// First free name from start + 1, with the same fallback, which continues counting.
bool NumberedFileNameFrom(const std::string& folder, const std::string& extension, std::string& fullName, int start);
// First free name from counter + 1; counter receives the number used (or the last one tried).
// No fallback.
bool NextNumberedFileName(const std::string& folder, const std::string& extension, std::string& fullName, int& counter);

// "00000042.bmp" for 42 and "bmp".
std::string NumberedName(int number, const std::string& extension);
