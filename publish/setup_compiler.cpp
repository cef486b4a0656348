/*
 * Turns an installer script into header options, compiler settings and message texts.
 * CompileSetupScript drives a run: it makes a TSetupCompiler, whose constructor puts the defaults
 * in place, hands it the line reader and the two callbacks, and starts Compile. ReadSection goes
 * through a line source from the top for one section and passes that section's lines to a handler.
 * Directives are remembered with their line numbers, so a file that proves unreadable later can
 * still be blamed on the line that named it. Errors leave as ESetupCompilerError carrying
 * lineNumber_.
 */
#include "publish/setup_compiler.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "platform/binary_file.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

// The index is the directive's number, so a name must stand at the position of its ss constant. A
// name in the wrong place would make the script set a different directive.
const char* const kDirectiveNames[kSetupDirectiveCount] = {
    "AdminPrivilegesRequired",
    "AllowNoIcons",
    "AllowRootDirectory",
    "AlwaysCreateUninstallIcon",
    "AlwaysRestart",
    "AlwaysUsePersonalGroup",
    "AppCopyright",
    "AppName",
    "AppVerName",
    "BackColor",
    "BackSolid",
    "Bits",
    "ChangesAssociations",
    "CompressLevel",
    "CreateAppDir",
    "DefaultDirName",
    "DefaultGroupName",
    "DisableAppendDir",
    "DisableDirExistsWarning",
    "DisableDirPage",
    "DisableProgramGroupPage",
    "DisableStartupPrompt",
    "DiskClusterSize",
    "DiskSize",
    "DiskSpanning",
    "DontMergeDuplicateFiles",
    "EnableDirDoesntExistWarning",
    "ExtraDiskSpaceRequired",
    "InfoAfterFile",
    "InfoBeforeFile",
    "LicenseFile",
    "MessagesFile",
    "MinVersion",
    "OnlyBelowVersion",
    "OutputBaseFilename",
    "OutputDir",
    "OverwriteUninstRegEntries",
    "Password",
    "ReserveBytes",
    "SourceDir",
    "Uninstallable",
    "UninstallIconName",
    "UseSetupLdr",
    "WindowResizable",
    "WindowShowCaption",
    "WindowStartMaximized",
    "WindowVisible",
    "WizardImageBackColor",
    "WizardImageFile",
};

// Pairs a yes/no directive with the header option bit that it sets or clears.
struct Switch {
  int directive;
  uint32_t bit;
};
// ApplySetupDirective looks here before its switch, so these directives need no case there. On/off
// directives that steer the compiler instead of the header, such as DiskSpanning, are handled in
// the switch.
const Switch kSwitches[] = {
    {ssDisableStartupPrompt, shDisableStartupPrompt},
    {ssUninstallable, shUninstallable},
    {ssCreateAppDir, shCreateAppDir},
    {ssDisableDirPage, shDisableDirPage},
    {ssDisableDirExistsWarning, shDisableDirExistsWarning},
    {ssDisableProgramGroupPage, shDisableProgramGroupPage},
    {ssAllowNoIcons, shAllowNoIcons},
    {ssAlwaysRestart, shAlwaysRestart},
    {ssBackSolid, shBackSolid},
    {ssAlwaysUsePersonalGroup, shAlwaysUsePersonalGroup},
    {ssWindowVisible, shWindowVisible},
    {ssWindowShowCaption, shWindowShowCaption},
    {ssWindowResizable, shWindowResizable},
    {ssWindowStartMaximized, shWindowStartMaximized},
    {ssEnableDirDoesntExistWarning, shEnableDirDoesntExistWarning},
    {ssDisableAppendDir, shDisableAppendDir},
    {ssAllowRootDirectory, shAllowRootDirectory},
    {ssAdminPrivilegesRequired, shAdminPrivilegesRequired},
    {ssAlwaysCreateUninstallIcon, shAlwaysCreateUninstallIcon},
    {ssOverwriteUninstRegEntries, shOverwriteUninstRegEntries},
    {ssChangesAssociations, shChangesAssociations},
};

// A function-local static is built at its first use, so the folder can be set or read at any time.
// All compilers in the process share it.
std::string& DefaultOutputDirVariable() {
  static std::string folder;
  return folder;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A whole number as the script writes it: decimal or "$" hexadecimal, optionally signed.
bool ParseInteger(const std::string& text, int64_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  bool negative = first != last && *first == '-';
  if (negative || (first != last && *first == '+')) ++first;
  int base = 10;
  if (first != last && *first == '$') base = 16, ++first;
  // Refuses a text with no digits, such as "", "-" or "$".
  if (first == last) return false;
  uint64_t v = 0;
  auto [end, err] = std::from_chars(first, last, v, base);
  // Reading must stop exactly at the end, which refuses "12k" and "0x10". For an unsigned type
  // from_chars takes no minus sign, so "--5" fails as well. The bound keeps the negation below
  // within range.
  if (err != std::errc() || end != last || v > 0x80000000u) return false;
  value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  // The bound above lets 2147483648 through for the sake of the negative end: "-2147483648" is
  // accepted here, while "$80000000" is refused.
  return value >= INT32_MIN && value <= INT32_MAX;
}

// An empty folder becomes "/" here. SourceDir does not run into this, as Reset makes it "." and
// its directive refuses an empty value.
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Paths in scripts use backslashes; the files here use slashes.
std::string ToLocalPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

static_assert(sizeof kDirectiveNames / sizeof kDirectiveNames[0] == kSetupDirectiveCount);

// A number out of range gives an empty string, not null, so the result can be used as text without
// a check.
const char* SetupDirectiveName(int directive) {
  return directive >= 0 && directive < kSetupDirectiveCount ? kDirectiveNames[directive] : "";
}

const std::string& DefaultSetupOutputDir() { return DefaultOutputDirVariable(); }
// Takes effect for compilers made or reset afterwards. One that already exists keeps the OutputDir
// it copied, and an OutputDir directive in the script overrides either.
void SetDefaultSetupOutputDir(const std::string& folder) { DefaultOutputDirVariable() = folder; }

// ProgramDir is set here and not in Reset, so a later Reset leaves it alone, as it does the reader
// and the callbacks.
TSetupCompiler::TSetupCompiler() : ProgramDir(ProgramFolder()) { Reset(); }

void TSetupCompiler::Reset() {
  data_ = TSetupData();
  locationPaths_.clear();
  locationAt_.clear();
  messages_.assign(kSetupMessageCount, std::string());
  // Kept apart from the texts, so that a message deliberately given as empty still counts as
  // given.
  messageGiven_.assign(kSetupMessageCount, false);
  SourceDir = ".";
  OutputDir = DefaultSetupOutputDir();
  OutputBaseFilename = "setup";
  CompressLevel = 7;
  DontMergeDuplicateFiles = false;
  UseSetupLdr = true;
  DiskSpanning = false;
  DiskSize = 1457664;
  DiskClusterSize = 512;
  ReserveBytes = 0;
  MessagesFile = "compiler:DEFAULT.ISL";
  LicenseFile.clear();
  InfoBeforeFile.clear();
  InfoAfterFile.clear();
  WizardImageFile = "compiler:WIZIMAGE.BMP";
  Bits = 0;
  // One bit for each directive already met. The 64 bits set the limit for the number of
  // directives.
  seen_ = 0;
  std::fill(std::begin(directiveLine_), std::end(directiveLine_), 0);
  needRegSvr_ = false;
  lineNumber_ = 0;
  TInstallHeader& h = data_.Header;
  h.MinVersion = MakeVersionPair(0x0400, 0x0400);
  h.OnlyBelowVersion = 0;
  h.BackColor = 0xFF0000;
  h.WizardImageBackColor = 0x808000;
  // The options start from a preset, so a switch set to 0 in the script has to clear its bit, and
  // one left out keeps its default.
  h.Options = kDefaultSetupOptions;
}

// With withTime the local time is added, giving for example "text  [14:05:09]". Without a
// StatusProc nothing happens.
void TSetupCompiler::ReportStatus(const std::string& text, bool withTime) {
  if (!StatusProc) return;
  if (!withTime) return StatusProc(text);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  StatusProc(text + "  [" + clock + "]");
}

// The callback may throw to end the compile, as the one in RunCompile does when the user presses
// Stop. Code that calls this must therefore leave things in order for an exception.
void TSetupCompiler::CallIdle() {
  if (IdleProc) IdleProc();
}

// Does not return. The exception takes whatever lineNumber_ holds at that moment, which is 0 as
// long as no line has been set.
void TSetupCompiler::RaiseCompileError(const std::string& text) {
  ReportStatus("*** Compile aborted.", true);
  throw ESetupCompilerError("ERROR: " + text, lineNumber_);
}

void TSetupCompiler::RaiseLineError(int line, const std::string& text) {
  lineNumber_ = line;
  RaiseCompileError("Line " + std::to_string(line) + ":\r\n\r\n" + text);
}

// Reads the first section of the given name and stops at the next header, so a second section of
// the same name is not reached. Names are compared with SameText. A section that is not found
// simply yields no calls to the handler.
void TSetupCompiler::ReadSection(const std::string& section, int extra, const TScriptLineReader& reader,
                                 bool statusLines, const std::function<void(const std::string&, int, int)>& handler) {
  bool open = false;
  int lineNumber = 0;
  std::string line;
  // Only the first request has reset set, which takes the reader back to its start. That is why
  // one reader can serve several sections in turn.
  for (bool reset = true;; reset = false) {
    uint8_t got = reader(reset, line);
    if (got == slEnd) break;
    // Blank lines and comments are counted too, so the numbers agree with what an editor shows.
    ++lineNumber;
    // Checked before the section test, so an overlong line in an earlier section stops the compile
    // as well.
    if (got == slTooLong) RaiseLineError(lineNumber, "Line too long");
    std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed[0] == '[') {
      if (open) break;
      size_t close = trimmed.find(']');
      // A header without "]" opens nothing, though it does end a section that is being read.
      if (close != std::string::npos && SameText(trimmed.substr(1, close - 1), section)) open = true;
      continue;
    }
    if (!open) continue;
    if (statusLines) ReportStatus("Reading [" + section + "] section, line " + std::to_string(lineNumber));
    // The handler gets the line untrimmed, because blanks in a message text matter to
    // StoreMessage.
    handler(line, extra, lineNumber);
  }
}

// Splits the line at the first "=", so the value may itself contain further ones. A line without
// "=" is treated as a directive with an empty value, which each directive then accepts or refuses.
// The value goes to a header option, a header field or a setting of the compiler.
void TSetupCompiler::ApplySetupDirective(const std::string& line, int lineNumber) {
  size_t p = 0;
  while (p < line.size() && static_cast<unsigned char>(line[p]) < '!') ++p;
  size_t eq = line.find('=', p);
  std::string name = TrimBlanks(line.substr(p, eq == std::string::npos ? std::string::npos : eq - p));
  std::string value;
  if (eq != std::string::npos) value = TrimBlanks(line.substr(eq + 1));
  int directive = -1;
  for (int i = 0; i < kSetupDirectiveCount; ++i)
    if (SameText(kDirectiveNames[i], name)) directive = i;
  if (directive < 0) RaiseLineError(lineNumber, "Unrecognized [Setup] section directive " + Quoted(name));
  // A repeated directive is an error; it does not replace the earlier value.
  if (Seen(directive))
    RaiseLineError(lineNumber,
                   "[Setup] section directive " + Quoted(kDirectiveNames[directive]) + " already specified");
  // The 64-bit one is needed, as shifting a plain int would not reach directives numbered 32 and
  // above.
  seen_ |= uint64_t{1} << directive;
  // Kept for errors that show up only later: a licence file that cannot be read is reported at the
  // line that named it.
  directiveLine_[directive] = lineNumber;

  auto invalid = [&]() -> void { RaiseLineError(lineNumber, name + " is invalid"); };
  // Only "0" and "1" are accepted; "yes" or an empty value is an error.
  auto onOff = [&]() {
    if (value == "0") return false;
    if (value == "1") return true;
    RaiseLineError(lineNumber, name + " is invalid");
  };
  auto integer = [&]() {
    int64_t v = 0;
    if (!ParseInteger(value, v)) invalid();
    return v;
  };
  auto notEmpty = [&](std::string v) {
    if (v.empty()) invalid();
    return v;
  };
  // The table is tried first. A match ends the function here, so the switch below sees only
  // directives that carry a value or a compiler setting.
  for (const Switch& s : kSwitches) {
    if (s.directive != directive) continue;
    if (onOff()) {
      data_.Header.Options |= s.bit;
    } else {
      data_.Header.Options &= ~s.bit;
    }
    return;
  }
  TInstallHeader& h = data_.Header;
  switch (directive) {
    case ssAppName:
      h.AppName = notEmpty(value);
      break;
    case ssAppVerName:
      h.AppVerName = notEmpty(value);
      break;
    case ssAppCopyright:
      h.AppCopyright = value;
      break;
    case ssDefaultDirName:
      h.DefaultDirName = value;
      break;
    case ssDefaultGroupName:
      h.DefaultGroupName = value;
      break;
    case ssUninstallIconName:
      h.UninstallIconName = StripQuotes(value);
      break;
    case ssBackColor:
      if (!ParseColourText(value, h.BackColor)) invalid();
      break;
    case ssWizardImageBackColor:
      if (!ParseColourText(value, h.WizardImageBackColor)) invalid();
      break;
    case ssBits: {
      int64_t bits = integer();
      if (bits == 16)
        RaiseLineError(lineNumber, "You need to use the 16-bit compiler to compile a 16-bit installation");
      // The number has to be 32 to get past both checks. Bits stays 0 when the directive is
      // absent, which keeps "not given" distinguishable.
      if (bits != 32) RaiseLineError(lineNumber, "[Setup] section directive \"Bits\" must be either 16 or 32");
      Bits = 32;
      break;
    }
    case ssCompressLevel: {
      int64_t level = integer();
      if (level < 0 || level > 9) invalid();
      CompressLevel = static_cast<int>(level);
      break;
    }
    case ssDiskClusterSize: {
      int64_t size = integer();
      if (size < 1 || size > 32768) RaiseLineError(lineNumber, "DiskClusterSize must be between 1 and 32768");
      DiskClusterSize = size;
      break;
    }
    case ssDiskSize: {
      int64_t size = integer();
      // Only the lower end is tested here; the upper one comes from ParseInteger, which takes
      // nothing above 2147483647.
      if (size < 262144) RaiseLineError(lineNumber, "DiskSize must be at least 262144");
      DiskSize = size;
      break;
    }
    case ssDiskSpanning:
      DiskSpanning = onOff();
      break;
    case ssDontMergeDuplicateFiles:
      DontMergeDuplicateFiles = onOff();
      break;
    case ssUseSetupLdr:
      UseSetupLdr = onOff();
      break;
    case ssExtraDiskSpaceRequired: {
      int64_t bytes = integer();
      // Tested before the cast, since -1 would otherwise turn into 4294967295 bytes.
      if (bytes < 0) invalid();
      h.ExtraDiskSpaceRequired = static_cast<uint32_t>(bytes);
      break;
    }
    case ssReserveBytes: {
      int64_t bytes = integer();
      if (bytes < 0) invalid();
      ReserveBytes = bytes;
      break;
    }
    case ssInfoAfterFile:
      InfoAfterFile = StripQuotes(value);
      break;
    case ssInfoBeforeFile:
      InfoBeforeFile = StripQuotes(value);
      break;
    case ssLicenseFile:
      LicenseFile = StripQuotes(value);
      break;
    case ssMessagesFile:
      // The emptiness check follows StripQuotes, so a value with nothing left once its quotes are
      // gone is refused too.
      MessagesFile = notEmpty(StripQuotes(value));
      break;
    case ssOutputBaseFilename:
      OutputBaseFilename = notEmpty(StripQuotes(value));
      break;
    case ssOutputDir:
      OutputDir = notEmpty(StripQuotes(value));
      break;
    case ssWizardImageFile:
      WizardImageFile = notEmpty(StripQuotes(value));
      break;
    case ssSourceDir:
      SourceDir = notEmpty(value);
      break;
    case ssMinVersion:
      if (!ParseVersionPair(value, h.MinVersion)) invalid();
      break;
    case ssOnlyBelowVersion:
      if (!ParseVersionPair(value, h.OnlyBelowVersion)) invalid();
      break;
    case ssPassword:
      // Only a check value of the password goes into the installer: a gate for the user who
      // runs it, not a protection of the files, which are not encrypted.
      if (!value.empty()) {
        // The option bit is set together with the check value, so the header shows that there is a
        // password. An empty value leaves both as they were.
        h.PasswordCrc = Crc32(value);
        h.Options |= shPassword;
      }
      break;
  }
}

// With SourceDir "." the path "bmp\a.ico" becomes "./bmp/a.ico", while "C:\x.ico" only has its
// slashes turned. "compiler:WIZIMAGE.BMP" is looked up in ProgramDir.
std::string TSetupCompiler::ResolveSourcePath(const std::string& path) const {
  // This test has to come first, because the colon in "compiler:" would otherwise make the path
  // count as absolute below.
  if (path.size() >= 9 && SameText(path.substr(0, 9), "compiler:"))
    return JoinFsPath(ProgramDir, ToLocalPath(path.substr(9)));
  // An empty path stays empty. Joined to SourceDir it would name the folder instead of no file.
  if (path.empty() || path.find(':') != std::string::npos || path[0] == '\\' || path[0] == '/')
    return ToLocalPath(path);
  return WithSlash(SourceDir) + ToLocalPath(path);
}

// Stores one "name=text" line. A later line for the same message replaces the earlier one, which
// LoadMessages relies on. extra is 0 for lines of the script and 1 for lines of the messages file.
void TSetupCompiler::StoreMessage(const std::string& line, int extra, int lineNumber) {
  // Errors of the messages file name its line but leave the script's line alone.
  auto fail = [&](const std::string& text) {
    // Only a script line may go into lineNumber_. A number from the messages file would make the
    // memo select an unrelated line.
    if (extra == 0) RaiseLineError(lineNumber, text);
    RaiseCompileError("Line " + std::to_string(lineNumber) + ":\r\n\r\n" + text);
  };
  size_t eq = line.find('=');
  if (eq == std::string::npos) fail("Missing \"=\" separator between message name and text");
  std::string name = line.substr(0, eq);
  int id = FindSetupMessage(name);
  if (id < 0) fail("Message name " + Quoted(name) + " is not recognized by this version of the installer system");
  std::string text;
  const std::string rest = line.substr(eq + 1);
  for (size_t i = 0; i < rest.size(); ++i) {
    // "One%nTwo" becomes two lines. A "%" followed by anything else, or standing last, is kept as
    // it is.
    if (rest[i] == '%' && i + 1 < rest.size() && rest[i + 1] == 'n') {
      text += "\r\n";
      ++i;
    } else if (rest[i] == '\0') {
      break;  // the installer's texts end at a zero byte
    } else {
      text += rest[i];
    }
  }
  messages_[id] = text;
  messageGiven_[id] = true;
}

// The messages file is read first and the script second, so the script's own [Messages] section
// overrides single texts. Together they must cover all the messages, and the first one without a
// text ends the compile.
void TSetupCompiler::LoadMessages(const std::string& messagesFile) {
  ReportStatus("   File: " + messagesFile);
  std::vector<uint8_t> bytes =
      ReadNamedFile(messagesFile, kMaxMessagesFile, ssMessagesFile,
                    "Messages file cannot be larger than " + std::to_string(kMaxMessagesFile) + " bytes");
  // The stream is held by a shared pointer, so that it can live on inside the reader made from it.
  auto stream = std::make_shared<std::istringstream>(std::string(bytes.begin(), bytes.end()));
  auto handler = [this](const std::string& l, int e, int n) { StoreMessage(l, e, n); };
  ReadSection("Messages", 1, MakeTextFileReader(stream), false, handler);
  CallIdle();
  ReportStatus("   Messages in script file");
  ReadSection("Messages", 0, LineReader, false, handler);
  CallIdle();
  // Runs after both sources, since a message missing from the file may have been supplied by the
  // script.
  for (int i = 0; i < kSetupMessageCount; ++i)
    if (!messageGiven_[i])
      RaiseCompileError("Message name " + Quoted(SetupMessageName(i)) +
                        " is required by this version of the installer system");
}

// Reads a whole file of at most limit bytes. A directive of -1, or one the script did not give,
// means that there is no line to blame and the error is raised without naming one.
std::vector<uint8_t> TSetupCompiler::ReadNamedFile(const std::string& path, uint64_t limit, int directive,
                                                   const std::string& tooLarge) {
  const int line = directive >= 0 ? directiveLine_[directive] : 0;
  auto fail = [&](const std::string& text) {
    if (line > 0) RaiseLineError(line, text);
    RaiseCompileError(text);
  };
  std::vector<uint8_t> bytes;
  std::string problem;
  try {
    // A FIFO or a device is refused as it is opened, before anything waits on it.
    BinaryFile file(path, BinaryFile::Mode::Read);
    const uint64_t size = static_cast<uint64_t>(file.Size());
    // Tested before any memory is reserved. A file of exactly limit bytes is still accepted.
    if (size > limit) {
      problem = tooLarge;
    } else {
      bytes.resize(static_cast<size_t>(size));
      // Cuts the buffer to what was really read, in case the file yields fewer bytes than its size
      // promised.
      bytes.resize(file.ReadSome(bytes.data(), bytes.size()));
    }
  } catch (const EInOutError& e) {
    problem = e.what();
  }
  // Raised outside the try block, when the file has already been closed.
  if (!problem.empty()) fail(problem);
  return bytes;
}

// The bytes are passed on as they are, with no conversion of encoding or line ends.
std::string TSetupCompiler::ReadTextAttachment(const std::string& path, int directive) {
  std::vector<uint8_t> bytes =
      ReadNamedFile(path, kMaxTextAttachment, directive, "Text file cannot be larger than 32000 bytes");
  return std::string(bytes.begin(), bytes.end());
}

std::string CompileSetupScript(const std::string& scriptFolder, const TScriptLineReader& reader,
                               const std::string& programDir, const TCompilerIdleProc& idle,
                               const TCompilerStatusProc& status) {
  // Each compile has its own object, so nothing carries over from an earlier script. Its
  // constructor has already taken the default output folder, so that must be set before this call.
  TSetupCompiler compiler;
  // Replaces the folder chosen by the constructor, even when programDir is empty.
  compiler.ProgramDir = programDir;
  compiler.LineReader = reader;
  compiler.IdleProc = idle;
  compiler.StatusProc = status;
  compiler.Compile(scriptFolder);
  // Reached only when Compile has not thrown, so a returned name belongs to a compile that ran to
  // its end.
  return compiler.OutputFileName();
}
