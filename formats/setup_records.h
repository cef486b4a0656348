#pragma once
// The records of the installer's setup data and the messages block.
//
// A serialised record is a u32 count of the bytes that follow, then each text field as a u32
// length and its bytes (an absent text has length 0), then the record's fixed fields byte for
// byte. Texts are byte strings. File locations are written raw, 41 bytes each, with no count.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/setup_layout.h"
#include "formats/setup_messages.h"

// A version pair: the Windows version word in the low half, the NT word in the high half;
// each word holds the major version in its high byte and the minor (0..99) in its low byte.
using TSetupVersionPair = uint32_t;
inline constexpr TSetupVersionPair MakeVersionPair(uint16_t win, uint16_t nt) { return win | uint32_t{nt} << 16; }
inline constexpr uint16_t WinVersion(TSetupVersionPair v) { return static_cast<uint16_t>(v); }
inline constexpr uint16_t NtVersion(TSetupVersionPair v) { return static_cast<uint16_t>(v >> 16); }

struct TInstallHeader {
  static constexpr int kTexts = 7, kFixed = 80;
  std::string AppName, AppVerName, AppCopyright, DefaultDirName, DefaultGroupName, UninstallIconName, BaseFilename;
  uint32_t DirectoryCount = 0, FileCount = 0, LocationCount = 0, IconCount = 0, IniCount = 0, RegistryCount = 0,
           InstallDeleteCount = 0, UninstallDeleteCount = 0, RunCount = 0, UninstallRunCount = 0;
  uint32_t LicenseTextSize = 0, InfoBeforeTextSize = 0, InfoAfterTextSize = 0;
  TSetupVersionPair MinVersion = 0, OnlyBelowVersion = 0;
  uint32_t BackColor = 0, WizardImageBackColor = 0, PasswordCrc = 0, ExtraDiskSpaceRequired = 0, Options = 0;
};

struct TInstallDirEntry {
  static constexpr int kTexts = 1, kFixed = 9;
  std::string Name;
  TSetupVersionPair MinVersion = 0, OnlyBelowVersion = 0;
  uint8_t Flags = 0;
};

enum TSetupFileType : uint8_t { ftUserFile = 0, ftUninstExe = 1, ftRegSvrExe = 2 };

struct TInstallFileEntry {
  static constexpr int kTexts = 3, kFixed = 24;
  std::string SourceText, DestName, FontInstall;
  TSetupVersionPair MinVersion = 0, OnlyBelowVersion = 0;
  int32_t LocationIndex = -1;
  uint32_t Attribs = 0;
  uint8_t CopyMode = 0;
  uint16_t Flags = 0;
  uint8_t FileType = ftUserFile;
};

struct TInstallIconEntry {
  static constexpr int kTexts = 6, kFixed = 13;
  std::string Name, Filename, Parameters, WorkingDir, IconFilename, Comment;
  TSetupVersionPair MinVersion = 0, OnlyBelowVersion = 0;
  int32_t IconIndex = 0;
  uint8_t Flags = 0;
};

struct TInstallIniEntry {
  static constexpr int kTexts = 4, kFixed = 9;
  std::string Filename, Section, Key, String;
  TSetupVersionPair MinVersion = 0, OnlyBelowVersion = 0;
  uint8_t Flags = 0;
};

struct TInstallRegistryEntry {
  static constexpr int kTexts = 3, kFixed = 14;
  std::string Subkey, ValueName, ValueData;
  TSetupVersionPair MinVersion = 0, OnlyBelowVersion = 0;
  uint32_t Root = 0;
  uint8_t ValueType = 0;
  uint8_t Flags = 0;
};

struct TInstallDeleteEntry {
  static constexpr int kTexts = 1, kFixed = 9;
  std::string Name;
  TSetupVersionPair MinVersion = 0, OnlyBelowVersion = 0;
  uint8_t DeleteType = 0;
};

struct TInstallRunEntry {
  static constexpr int kTexts = 3, kFixed = 10;
  std::string Filename, Parameters, WorkingDir;
  TSetupVersionPair MinVersion = 0, OnlyBelowVersion = 0;
  uint8_t Wait = 0;
  uint8_t Flags = 0;
};

struct TDataLocationEntry {
  static constexpr int kFixed = 41;
  uint32_t FirstDisk = 0, LastDisk = 0, StartOffset = 0, UncompressedSize = 0, CompressedSize = 0, Adler = 0;
  uint64_t Date = 0;  // local time, 100 ns steps since 1601
  uint32_t FileVersionMS = 0, FileVersionLS = 0;
  uint8_t VersionState = 0;  // 0 not read, 1 read, 2 the file has none
};

// Serialises one record (count, texts, fixed fields).
std::vector<uint8_t> EncodeEntry(const TInstallHeader& e);
std::vector<uint8_t> EncodeEntry(const TInstallDirEntry& e);
std::vector<uint8_t> EncodeEntry(const TInstallFileEntry& e);
std::vector<uint8_t> EncodeEntry(const TInstallIconEntry& e);
std::vector<uint8_t> EncodeEntry(const TInstallIniEntry& e);
std::vector<uint8_t> EncodeEntry(const TInstallRegistryEntry& e);
std::vector<uint8_t> EncodeEntry(const TInstallDeleteEntry& e);
std::vector<uint8_t> EncodeEntry(const TInstallRunEntry& e);
void EncodeLocation(const TDataLocationEntry& e, uint8_t out[TDataLocationEntry::kFixed]);
TDataLocationEntry DecodeLocation(const uint8_t in[TDataLocationEntry::kFixed]);

// Writes one record into a block.
template <typename Entry>
void WriteEntry(TBlockScope& block, const Entry& entry) {
  block.Write(EncodeEntry(entry));
}

// Everything the setup data block holds.
struct TSetupData {
  TInstallHeader Header;  // counts and text sizes are filled in when written
  std::string LicenseText, InfoBeforeText, InfoAfterText;
  std::vector<uint8_t> WizardImage;
  std::vector<TInstallDirEntry> Dirs;
  std::vector<TInstallFileEntry> Files;
  std::vector<TInstallIconEntry> Icons;
  std::vector<TInstallIniEntry> Inis;
  std::vector<TInstallRegistryEntry> Registry;
  std::vector<TInstallDeleteEntry> InstallDeletes, UninstallDeletes;
  std::vector<TInstallRunEntry> Runs, UninstallRuns;
  std::vector<TDataLocationEntry> Locations;
};

// Writes the setup data block at the file's position and gives its size. The location block
// is stored (not compressed) when storeLocations is set, so that writing it again with other
// disk numbers and offsets gives the same size.
int64_t WriteSetupData(BinaryFile& file, const TSetupData& data, int level, bool storeLocations);
// Reads a setup data block from data[pos]; raises ESetupLayoutError for damage.
TSetupData ReadSetupData(const uint8_t* data, size_t size, size_t& pos);

// Writes the messages block (one block stream) holding the 145 texts in identifier order.
void WriteMessagesBlock(BinaryFile& file, const std::vector<std::string>& messages, int level);
// Reads it back, checking the totals and both Adler-32 sums.
std::vector<std::string> ReadMessagesBlock(const uint8_t* data, size_t size, size_t& pos);

// One file's bytes from the data block or a disk file (data starts where the block or the
// disk file starts): checks the "zlb" tag, the sizes against the bytes there and the Adler-32.
std::vector<uint8_t> ReadLocationBytes(const uint8_t* data, size_t size, const TDataLocationEntry& location);
