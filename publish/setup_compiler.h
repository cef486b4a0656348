#pragma once
// The setup-script compiler: reads an installer script section by section, collects its
// settings and entries in the records of the installer layout and writes the installer (a
// copy of the loader stub followed by the compressed setup program, the messages, the setup
// data and the compressed files) into the output folder.
//
// Everything the compile writes goes under temporary names first; earlier output is replaced
// only when the whole compile succeeded, so a failed or stopped compile leaves it as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/setup_records.h"
#include "publish/setup_script.h"

// The [Setup] directives, each named in a script without the "ss" prefix.
enum TSetupSectionDirectives : int {
  ssAdminPrivilegesRequired,
  ssAllowNoIcons,
  ssAllowRootDirectory,
  ssAlwaysCreateUninstallIcon,
  ssAlwaysRestart,
  ssAlwaysUsePersonalGroup,
  ssAppCopyright,
  ssAppName,
  ssAppVerName,
  ssBackColor,
  ssBackSolid,
  ssBits,
  ssChangesAssociations,
  ssCompressLevel,
  ssCreateAppDir,
  ssDefaultDirName,
  ssDefaultGroupName,
  ssDisableAppendDir,
  ssDisableDirExistsWarning,
  ssDisableDirPage,
  ssDisableProgramGroupPage,
  ssDisableStartupPrompt,
  ssDiskClusterSize,
  ssDiskSize,
  ssDiskSpanning,
  ssDontMergeDuplicateFiles,
  ssEnableDirDoesntExistWarning,
  ssExtraDiskSpaceRequired,
  ssInfoAfterFile,
  ssInfoBeforeFile,
  ssLicenseFile,
  ssMessagesFile,
  ssMinVersion,
  ssOnlyBelowVersion,
  ssOutputBaseFilename,
  ssOutputDir,
  ssOverwriteUninstRegEntries,
  ssPassword,
  ssReserveBytes,
  ssSourceDir,
  ssUninstallable,
  ssUninstallIconName,
  ssUseSetupLdr,
  ssWindowResizable,
  ssWindowShowCaption,
  ssWindowStartMaximized,
  ssWindowVisible,
  ssWizardImageBackColor,
  ssWizardImageFile,
};
inline constexpr int kSetupDirectiveCount = 49;
const char* SetupDirectiveName(int directive);  // without "ss"

// Header option bits set by the [Setup] switches.
enum TSetupOption : uint32_t {
  shDisableStartupPrompt = 0x1,
  shUninstallable = 0x2,
  shCreateAppDir = 0x4,
  shDisableDirPage = 0x8,
  shDisableDirExistsWarning = 0x10,
  shDisableProgramGroupPage = 0x20,
  shAllowNoIcons = 0x40,
  shAlwaysRestart = 0x80,
  shBackSolid = 0x100,
  shAlwaysUsePersonalGroup = 0x200,
  shWindowVisible = 0x400,
  shWindowShowCaption = 0x800,
  shWindowResizable = 0x1000,
  shWindowStartMaximized = 0x2000,
  shEnableDirDoesntExistWarning = 0x4000,
  shDisableAppendDir = 0x8000,
  shPassword = 0x10000,
  shAllowRootDirectory = 0x20000,
  shAdminPrivilegesRequired = 0x40000,
  shAlwaysCreateUninstallIcon = 0x80000,
  shOverwriteUninstRegEntries = 0x100000,
  shChangesAssociations = 0x200000,
};
inline constexpr uint32_t kDefaultSetupOptions = 0x103C06;

// [Files] flag bits.
enum TSetupFileFlag : uint16_t {
  foConfirmOverwrite = 0x1,
  foUninsNeverUninstall = 0x2,
  foRestartReplace = 0x4,
  foDeleteAfterInstall = 0x8,
  foRegisterServer = 0x10,
  foRegisterTypeLib = 0x20,
  foSharedFile = 0x40,
  foIsReadme = 0x80,
  foCompareTimeStampAlso = 0x100,
  foFontIsntTrueType = 0x200,
  foSkipIfSourceDoesntExist = 0x400,
  foOverwriteReadOnly = 0x800,
};

// The folder that holds the compiled installer when a script names none. The distribution
// command sets it to its collection's folder before it compiles.
const std::string& DefaultSetupOutputDir();
void SetDefaultSetupOutputDir(const std::string& folder);

using TCompilerStatusProc = std::function<void(const std::string& text)>;
// Called between steps; may throw to stop the compile.
using TCompilerIdleProc = std::function<void()>;

class TSetupCompiler {
 public:
  // One parameter of an entry section's table: its name and whether it may be empty or hold quotes.
  struct TParamSpec {
    const char* Name;
    int Flags;
  };

  TSetupCompiler();

  // The folder with "compiler:" files and the runtime stubs (default: the program's folder).
  std::string ProgramDir;
  TScriptLineReader LineReader;
  TCompilerIdleProc IdleProc;
  TCompilerStatusProc StatusProc;

  // Compiles the script; a relative SourceDir or OutputDir is taken from scriptFolder.
  // Raises ESetupCompilerError for errors in the script, EInOutError and the zlib errors
  // for the rest. The process's current folder is never changed.
  void Compile(const std::string& scriptFolder);
  // The part of Compile that reads the script and the files it names (attachments, picture,
  // messages, the entries' sources) and checks them, writing nothing; Compile goes on from
  // here to make the output folder and write the installer.
  void ReadScript(const std::string& scriptFolder);
  // The full path of the installer written.
  const std::string& OutputFileName() const { return outputFileName_; }

  // Pieces open to tests.
  void ReadSection(const std::string& section, int extra, const TScriptLineReader& reader, bool statusLines,
                   const std::function<void(const std::string& line, int extra, int lineNumber)>& handler);
  void ApplySetupDirective(const std::string& line, int lineNumber);
  void LoadMessages(const std::string& messagesFile);
  std::string ResolveSourcePath(const std::string& path) const;
  void ValidateConstants(const std::string& text, int lineNumber, TSetupVersionPair versions,
                         const std::vector<std::string>& allowedSpecial = {});
  const TSetupData& Data() const { return data_; }
  const std::vector<std::string>& LocationPaths() const { return locationPaths_; }
  const std::vector<std::string>& MessageTexts() const { return messages_; }

  // Settings of the [Setup] directives (public so tests can read what a script set).
  std::string SourceDir = ".";
  std::string OutputDir;
  std::string OutputBaseFilename = "setup";
  int CompressLevel = 7;
  bool DontMergeDuplicateFiles = false;
  bool UseSetupLdr = true;
  bool DiskSpanning = false;
  int64_t DiskSize = 1457664;
  int64_t DiskClusterSize = 512;
  int64_t ReserveBytes = 0;
  std::string MessagesFile = "compiler:DEFAULT.ISL";
  std::string LicenseFile, InfoBeforeFile, InfoAfterFile;
  std::string WizardImageFile = "compiler:WIZIMAGE.BMP";
  int Bits = 0;

  // The largest files the compiler reads whole: a licence or information text, the wizard
  // picture (the installer keeps it in memory, in a block of at most 64 MiB with the rest), a
  // messages file.
  static constexpr uint64_t kMaxTextAttachment = 32000;
  static constexpr uint64_t kMaxWizardImage = 16u << 20;
  static constexpr uint64_t kMaxMessagesFile = 4u << 20;

 private:
  friend class TSetupOutputWriter;
  void Reset();
  // Removes the installer and the disk, messages and data files an earlier compile left in
  // OutputDir, each only when its bytes show this compiler wrote it.
  void DeleteOldOutput();
  void ReportStatus(const std::string& text, bool withTime = false);
  void CallIdle();
  [[noreturn]] void RaiseCompileError(const std::string& text);
  [[noreturn]] void RaiseLineError(int line, const std::string& text);
  void StoreMessage(const std::string& line, int extra, int lineNumber);
  bool Seen(int directive) const { return (seen_ >> directive) & 1; }

  // Entry sections.
  void AddDirEntry(const std::string& line, int extra, int lineNumber);
  void AddIconEntry(const std::string& line, int extra, int lineNumber);
  void AddIniEntry(const std::string& line, int extra, int lineNumber);
  void AddRegistryEntry(const std::string& line, int extra, int lineNumber);
  void AddDeleteEntry(const std::string& line, int extra, int lineNumber);
  void AddRunEntry(const std::string& line, int extra, int lineNumber);
  void AddFileEntries(const std::string& line, int extra, int lineNumber);
  std::vector<std::string> ParseParameters(const std::string& line, int lineNumber,
                                           const std::vector<TParamSpec>& table);
  void ReadVersions(int lineNumber, const std::vector<std::string>& values, int minIndex, int onlyBelowIndex,
                    TSetupVersionPair& minVersion, TSetupVersionPair& onlyBelow);
  void RequireParams(int lineNumber, const std::vector<TParamSpec>& table, std::initializer_list<int> required);
  // The bytes of a file the script names (directive: the [Setup] line that named it, -1 for
  // none): a plain file of at most limit bytes, checked before it is read; otherwise a compile
  // error naming that line, tooLarge for a file over the limit.
  std::vector<uint8_t> ReadNamedFile(const std::string& path, uint64_t limit, int directive,
                                     const std::string& tooLarge);
  std::string ReadTextAttachment(const std::string& path, int directive);
  void ReadFileVersion(const std::string& path, TDataLocationEntry& location);

  TSetupData data_;
  std::vector<std::string> locationPaths_;
  std::unordered_map<std::string, int> locationAt_;  // the first location of each source path
  std::vector<std::string> messages_;
  std::vector<bool> messageGiven_;
  std::vector<bool> givenParams_;
  std::string outputFileName_;
  uint64_t seen_ = 0;
  int directiveLine_[kSetupDirectiveCount] = {};  // the line of each directive seen
  bool needRegSvr_ = false;
  int lineNumber_ = 0;
  std::string scriptFolder_;
  bool outputDirKnown_ = false;  // OutputDir holds the full path of the output folder
};

// Runs one compile with the callbacks installed and gives the installer's full path.
std::string CompileSetupScript(const std::string& scriptFolder, const TScriptLineReader& reader,
                               const std::string& programDir, const TCompilerIdleProc& idle = {},
                               const TCompilerStatusProc& status = {});
