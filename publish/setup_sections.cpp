// The entry sections of a setup script: one entry per line, as a list of named parameters.
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "formats/pe_resources.h"
#include "platform/byte_order.h"
#include "platform/folders.h"
#include "publish/setup_compiler.h"

namespace fs = std::filesystem;

// Turns the entry lines of a setup script into checked records and appends them to the lists in
// data_. A handler parses its line against a static table of parameters, and then reads the values
// by their position in that table, so table order and indexes must change together.
// ParseParameters also refills givenParams_, which ReadVersions and RequireParams consult, so both
// must follow the parse of the same line. ReadVersions comes before ValidateConstants, because the
// versions decide which constants are accepted. Records are appended after their checks, and file
// entries additionally share data locations through locationAt_.
enum TParamFlag : int { pfNone = 0, pfNotEmpty = 1, pfNoQuotes = 2 };

namespace {

using Spec = std::vector<TSetupCompiler::TParamSpec>;
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// One accepted word and the bit it sets. The bit need not exist in the stored record: some callers
// use bits above the stored width as private markers and mask them off afterwards.
struct FlagName {
  const char* Name;
  uint32_t Bit;
};

// Reads a blank-separated list of flags; gives false on an unknown word.
bool TakeFlags(const std::string& value, const std::vector<FlagName>& names, uint32_t& bits,
               std::vector<std::string>* words = nullptr) {
  // Bits are added to whatever the caller passes in, so callers start from 0. An empty value
  // succeeds and sets nothing. After a false result the bits of the words before the unknown one
  // are already set, so they must not be used.
  size_t p = 0;
  while (p < value.size()) {
    while (p < value.size() && static_cast<unsigned char>(value[p]) <= ' ') ++p;
    size_t end = p;
    while (end < value.size() && static_cast<unsigned char>(value[end]) > ' ') ++end;
    // Blanks at the end of the value leave nothing to read. Without this exit an empty word would
    // be looked up and reported as an unknown flag.
    if (end == p) break;
    std::string word = value.substr(p, end - p);
    p = end;
    auto it = std::find_if(names.begin(), names.end(), [&](const FlagName& f) { return SameText(f.Name, word); });
    if (it == names.end()) return false;
    bits |= it->Bit;
    // The spelling of the table is handed back, not that of the script, so callers can compare
    // words with == although the lookup ignores case.
    if (words) words->push_back(it->Name);
  }
  return true;
}

// Constants of this group and the next are accepted whatever versions the entry allows.
const char* const kGroup1[] = {"src", "srcexe", "tmp", "app", "win", "sys", "sd", "groupname", "fonts", "hwnd"};
const char* const kGroup2[] = {"pf", "cf", "computername", "dao"};
// Constants refused as soon as the entry allows a version below 4.0 on either side of the pair.
const char* const kGroup3[] = {"group",         "userdesktop",     "userstartmenu",  "userprograms",  "userstartup",
                               "commondesktop", "commonstartmenu", "commonprograms", "commonstartup", "sendto"};
// Constants with a higher floor: a win word that is not 0 must be at least 0x040A, an nt word that
// is not 0 at least 0x0400.
const char* const kGroup4[] = {"userappdata", "userdocs"};
// Constants with a meaning in a few fields only. A caller has to list them in allowedSpecial,
// otherwise they are an error.
const char* const kGroup5[] = {"olddata", "break"};

// Taking the array by reference keeps its length, so a group can grow without a separate count.
// The comparison is case-sensitive, unlike that of flags and parameter names: "app" is found,
// "App" is not.
template <size_t N>
bool In(const char* const (&group)[N], const std::string& name) {
  for (const char* g : group)
    if (name == g) return true;
  return false;
}

// A name made only of wildcards (and dots): every entry of its folder matches it.
bool MatchesEverything(const std::string& part) {
  return part.find('*') != std::string::npos && part.find_first_not_of("*?.") == std::string::npos;
}

// True when a deletion names a folder constant itself ("{userappdata}") or everything directly
// in one ("{userdocs}\*"): the folder stands for the user's own folder, not the program's.
bool DeletesAWholeFolder(const std::string& name, std::string& constant) {
  // A name starting with "{{" is an escaped brace, not a constant, so it cannot stand for a
  // folder.
  if (name.size() < 2 || name[0] != '{' || name[1] == '{') return false;
  size_t close = name.find('}');
  if (close == std::string::npos) return false;
  constant = name.substr(0, close + 1);
  std::string rest = name.substr(close + 1);
  // Text directly after the brace, as in "{app}old", names something beside the folder and not the
  // folder or its contents.
  if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') return false;
  std::vector<std::string> parts;
  size_t p = 0;
  // Splits the rest at either kind of slash and drops empty and "." parts, so "{userdocs}\.\*" is
  // judged like "{userdocs}\*". The <= lets the last part through when end reaches the size; p
  // then becomes size + 1 and ends the loop.
  while (p <= rest.size()) {
    size_t end = rest.find_first_of("\\/", p);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(p, end - p);
    if (!part.empty() && part != ".") parts.push_back(part);
    p = end + 1;
  }
  // "{userdocs}\" leaves no parts and "{userdocs}\*" leaves the single part "*", so both give
  // true. "{userdocs}\logs\*" leaves two parts and gives false.
  return parts.empty() || (parts.size() == 1 && MatchesEverything(parts[0]));
}

}  // namespace

// Both vectors run parallel to the parameter table. Given tells a parameter that is absent from
// one written with an empty value, which Values alone cannot show.
struct TParsedParams {
  std::vector<std::string> Values;
  std::vector<bool> Given;
};

// The callback fail must throw and never return: after an unknown name, for example, the code goes
// on to index the table with i, which would then be one past its end.
static TParsedParams ParseWithTable(const std::string& line, const Spec& table,
                                    const std::function<void(const std::string&)>& fail) {
  TParsedParams out;
  out.Values.resize(table.size());
  out.Given.resize(table.size());
  std::vector<TBreakStringRec> params;
  try {
    params = ParseParameterList(line);
  } catch (const std::invalid_argument& e) {
    fail(e.what());
  }
  for (const TBreakStringRec& p : params) {
    // The position in the table, not the order on the line, decides the slot, so a script may
    // write its parameters in any order.
    size_t i = 0;
    while (i < table.size() && !SameText(table[i].Name, p.ParamName)) ++i;
    if (i == table.size()) fail("Unrecognized parameter name " + Quoted(p.ParamName));
    const char* name = table[i].Name;
    if (out.Given[i]) fail("Cannot have multiple " + Quoted(name) + " parameters");
    // The table's flags are checked only for parameters that are present. A missing one passes
    // here and is caught by RequireParams if the entry cannot do without it.
    if ((table[i].Flags & pfNotEmpty) && p.ParamData.empty()) fail("Parameter " + Quoted(name) + " is empty");
    if ((table[i].Flags & pfNoQuotes) && p.ParamData.find('"') != std::string::npos)
      fail("Parameter " + Quoted(name) + " cannot include quotes (\")");
    out.Values[i] = p.ParamData;
    out.Given[i] = true;
  }
  return out;
}

std::vector<std::string> TSetupCompiler::ParseParameters(const std::string& line, int lineNumber,
                                                         const std::vector<TParamSpec>& table) {
  // The parser's messages carry no line number, so the callback adds it here for syntax errors and
  // table errors alike.
  TParsedParams parsed = ParseWithTable(line, table, [&](const std::string& m) { RaiseLineError(lineNumber, m); });
  // The handlers ask which parameters the line gave (for required ones and defaults).
  givenParams_ = parsed.Given;
  return parsed.Values;
}

void TSetupCompiler::ReadVersions(int lineNumber, const std::vector<std::string>& values, int minIndex,
                                  int onlyBelowIndex, TSetupVersionPair& minVersion, TSetupVersionPair& onlyBelow) {
  // An entry without MinVersion inherits the header's value as it stands at this moment, so the
  // header must have its final MinVersion before entries are added. OnlyBelowVersion has no such
  // default and stays 0.
  minVersion = data_.Header.MinVersion;
  onlyBelow = 0;
  if (givenParams_[minIndex] && !ParseVersionPair(values[minIndex], minVersion))
    RaiseLineError(lineNumber, "Parameter \"MinVersion\" is not a valid value");
  if (givenParams_[onlyBelowIndex] && !ParseVersionPair(values[onlyBelowIndex], onlyBelow))
    RaiseLineError(lineNumber, "Parameter \"OnlyBelowVersion\" is not a valid value");
}

void TSetupCompiler::RequireParams(int lineNumber, const std::vector<TParamSpec>& table,
                                   std::initializer_list<int> required) {
  // Tests presence, not content: a required parameter written with an empty value passes unless
  // its table row has pfNotEmpty. The numbers are positions in the same table that was last
  // parsed.
  for (int i : required)
    if (!givenParams_[i]) RaiseLineError(lineNumber, "Required parameter " + Quoted(table[i].Name) + " not specified");
}

void TSetupCompiler::ValidateConstants(const std::string& text, int lineNumber, TSetupVersionPair versions,
                                       const std::vector<std::string>& allowedSpecial) {
  // Appended to the errors for an unclosed brace and an unknown name, the two cases where the
  // author of the script may have meant a literal brace.
  const std::string tail =
      ".\r\n\r\nUse two consecutive \"{\" characters if you are trying to embed a single \"{\" and not a constant";
  size_t p = 0;
  // Looks for opening braces only, so a stray "}" is plain text. In "{{x} {app}" the first two
  // characters are skipped as an escape, the "}" is passed over, and "app" is the one name
  // checked.
  while ((p = text.find('{', p)) != std::string::npos) {
    if (p + 1 < text.size() && text[p + 1] == '{') {
      p += 2;
      continue;
    }
    size_t close = text.find('}', p + 1);
    if (close == std::string::npos)
      RaiseLineError(lineNumber, "A \"}\" is missing at the end of the constant " + Quoted(text.substr(p + 1)) + tail);
    std::string name = text.substr(p + 1, close - p - 1);
    p = close + 1;
    uint16_t win = WinVersion(versions), nt = NtVersion(versions);
    // Any name starting with "%" is accepted without looking at the rest, and so is "{\}". An
    // empty name, from "{}", matches nothing here and ends as an unknown constant.
    if (In(kGroup1, name) || In(kGroup2, name) || (!name.empty() && name[0] == '%') || name == "\\") continue;
    if (In(kGroup3, name)) {
      if (AllowsPre4Versions(versions))
        RaiseLineError(lineNumber,
                       "The constant " + Quoted(name) + " is used.\r\n\r\n" + MinVersionAdvice(0x0400, 0x0400));
      continue;
    }
    if (In(kGroup4, name)) {
      // A word of 0 is not compared. With a win word of 0x0400 the constant is refused, with
      // 0x040A it passes, provided that the nt word is 0 or at least 0x0400.
      if ((win != 0 && win < 0x040A) || (nt != 0 && nt < 0x0400))
        RaiseLineError(lineNumber,
                       "The constant " + Quoted(name) + " is used.\r\n\r\n" + MinVersionAdvice(0x040A, 0x0400));
      continue;
    }
    if (In(kGroup5, name)) {
      if (std::find(allowedSpecial.begin(), allowedSpecial.end(), name) == allowedSpecial.end())
        RaiseLineError(lineNumber, "The constant " + Quoted(name) + " cannot be used here");
      continue;
    }
    RaiseLineError(lineNumber, "Unknown constant " + Quoted(name) + tail);
  }
}

// Joins the flag names into the message when compiled, so both arguments must be string literals.
// It also expects a variable called lineNumber where it is used.
#define BOTH_FLAGS_ERROR(a, b) \
  RaiseLineError(lineNumber, "Parameter \"Flags\" cannot have both the \"" a "\" and \"" b "\" flags")

// The unnamed parameter gives this handler the same signature as those that use their extra value.
void TSetupCompiler::AddDirEntry(const std::string& line, int, int lineNumber) {
  static const Spec table = {
      {"Flags", 0}, {"Name", pfNotEmpty | pfNoQuotes}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  auto v = ParseParameters(line, lineNumber, table);
  TInstallDirEntry e;
  uint32_t flags = 0;
  if (!TakeFlags(v[0], {{"uninsneveruninstall", 1}, {"deleteafterinstall", 2}, {"uninsalwaysuninstall", 4}}, flags))
    RaiseLineError(lineNumber, "Parameter \"Flags\" includes an unknown flag");
  e.Name = v[1];
  ReadVersions(lineNumber, v, 2, 3, e.MinVersion, e.OnlyBelowVersion);
  RequireParams(lineNumber, table, {1});
  // The two flags contradict each other about removing the folder, so the line is refused and
  // neither is given priority.
  if ((flags & 1) && (flags & 4)) BOTH_FLAGS_ERROR("uninsneveruninstall", "uninsalwaysuninstall");
  e.Flags = static_cast<uint8_t>(flags);
  // Must come after ReadVersions: which constants are allowed depends on e.MinVersion, which may
  // come from the line or from the header.
  ValidateConstants(e.Name, lineNumber, e.MinVersion);
  data_.Dirs.push_back(std::move(e));
}

void TSetupCompiler::AddIconEntry(const std::string& line, int, int lineNumber) {
  static const Spec table = {{"Flags", 0},
                             {"Name", pfNotEmpty | pfNoQuotes},
                             {"Filename", pfNotEmpty | pfNoQuotes},
                             {"Parameters", 0},
                             {"WorkingDir", pfNoQuotes},
                             {"IconFilename", pfNoQuotes},
                             {"IconIndex", 0},
                             {"MinVersion", 0},
                             {"OnlyBelowVersion", 0},
                             {"Comment", 0}};
  auto v = ParseParameters(line, lineNumber, table);
  TInstallIconEntry e;
  uint32_t flags = 0;
  if (!TakeFlags(v[0],
                 {{"uninsneveruninstall", 1}, {"runminimized", 2}, {"createonlyiffileexists", 4}, {"useapppaths", 8}},
                 flags))
    RaiseLineError(lineNumber, "Parameter \"Flags\" includes an unknown flag");
  e.Flags = static_cast<uint8_t>(flags);
  e.Name = v[1];
  e.Filename = v[2];
  e.Parameters = v[3];
  e.WorkingDir = v[4];
  e.IconFilename = v[5];
  // Without the parameter the record keeps its default index. When it is given, an empty value is
  // an error, because std::stoll throws on it.
  if (givenParams_[6]) {
    int64_t index = 0;
    try {
      size_t used = 0;
      index = std::stoll(v[6], &used);
      // std::stoll stops at the first character it cannot use, so "3x" would pass as 3 without the
      // length check. The throw joins range errors and trailing text to the failures of std::stoll
      // itself, and all end in one message.
      if (used != v[6].size() || index < INT32_MIN || index > INT32_MAX) throw std::invalid_argument("");
    } catch (const std::exception&) {
      RaiseLineError(lineNumber, "Parameter \"IconIndex\" is not a valid integer");
    }
    e.IconIndex = static_cast<int32_t>(index);
  }
  ReadVersions(lineNumber, v, 7, 8, e.MinVersion, e.OnlyBelowVersion);
  e.Comment = v[9];
  RequireParams(lineNumber, table, {1, 2});
  const std::string nt3 =
      "\r\n\r\nunless support for Windows NT 3.x is disabled by using the MinVersion [Setup] section option, i.e. "
      "\"MinVersion=4,4\"";
  // Entries that may run on versions below 4.0 get stricter rules: the icon sits directly in the
  // program group, so "{group}\My Icon" passes and "{group}\Tools\My Icon" does not.
  if (AllowsPre4Versions(e.MinVersion)) {
    // The prefix "{group}\" has 8 characters. The min keeps substr from throwing on a shorter
    // name, which the next test then rejects.
    std::string rest = e.Name.substr(std::min<size_t>(8, e.Name.size()));
    if (e.Name.compare(0, 8, "{group}\\") != 0 || rest.find_first_of("\\{}") != std::string::npos)
      RaiseLineError(lineNumber,
                     "Parameter \"IconName\" must begin with \"{group}\\\" and cannot include any further occurances "
                     "of these characters:\r\n\r\n\\ { }" +
                         nt3);
    if (e.Parameters.find_first_of(",()[]") != std::string::npos)
      RaiseLineError(lineNumber,
                     "Parameter \"Parameters\" cannot include any of these characters:\r\n\r\n, ( ) [ ]" + nt3);
  }
  if (e.Name.find('"') != std::string::npos)
    RaiseLineError(lineNumber, "Parameter \"Name\" cannot include quotes (\")");
  if (e.Name.find('\\') == std::string::npos)
    RaiseLineError(lineNumber,
                   "Parameter \"IconName\" must include a path for the icon, for example, \"{group}\\My Icon\"");
  // The prefix is cut off before the check because "group" is refused for versions below 4.0,
  // although the rules above demand exactly this prefix there. Any other constant in the name is
  // still checked.
  std::string name = e.Name.compare(0, 8, "{group}\\") == 0 ? e.Name.substr(8) : e.Name;
  for (const std::string* s : {&name, &e.Filename, &e.Parameters, &e.WorkingDir, &e.IconFilename, &e.Comment})
    ValidateConstants(*s, lineNumber, e.MinVersion);
  data_.Icons.push_back(std::move(e));
}

void TSetupCompiler::AddIniEntry(const std::string& line, int, int lineNumber) {
  static const Spec table = {{"Flags", 0},  {"Filename", pfNoQuotes}, {"Section", pfNotEmpty}, {"Key", pfNotEmpty},
                             {"String", 0}, {"MinVersion", 0},        {"OnlyBelowVersion", 0}};
  auto v = ParseParameters(line, lineNumber, table);
  TInstallIniEntry e;
  uint32_t flags = 0;
  if (!TakeFlags(v[0],
                 {{"uninsdeleteentry", 2},
                  {"uninsdeletesection", 4},
                  {"createkeyifdoesntexist", 1},
                  {"uninsdeletesectionifempty", 8}},
                 flags))
    RaiseLineError(lineNumber, "Parameter \"Flags\" includes an unknown flag");
  e.Filename = v[1];
  e.Section = v[2];
  e.Key = v[3];
  // Bit 0x10 records that String was written at all, so an empty string stays distinct from no
  // string. It shares the byte with the flag words and must not collide with their bits.
  if (givenParams_[4]) {
    e.String = v[4];
    flags |= 0x10;
  }
  ReadVersions(lineNumber, v, 5, 6, e.MinVersion, e.OnlyBelowVersion);
  // Filename and Section are required, Key is not. Filename may be empty when given, since its
  // table row lacks pfNotEmpty.
  RequireParams(lineNumber, table, {1, 2});
  if ((flags & 2) && (flags & 4)) BOTH_FLAGS_ERROR("uninsdeleteentry", "uninsdeletesection");
  if ((flags & 4) && (flags & 8)) BOTH_FLAGS_ERROR("uninsdeletesection", "uninsdeletesectionifempty");
  e.Flags = static_cast<uint8_t>(flags);
  for (const std::string* s : {&e.Filename, &e.Section, &e.Key, &e.String})
    ValidateConstants(*s, lineNumber, e.MinVersion);
  data_.Inis.push_back(std::move(e));
}

void TSetupCompiler::AddRegistryEntry(const std::string& line, int, int lineNumber) {
  static const Spec table = {{"Flags", 0},     {"Root", 0},      {"Subkey", 0},     {"ValueType", 0},
                             {"ValueName", 0}, {"ValueData", 0}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  auto v = ParseParameters(line, lineNumber, table);
  TInstallRegistryEntry e;
  uint32_t flags = 0;
  if (!TakeFlags(v[0],
                 {{"createvalueifdoesntexist", 1},
                  {"uninsdeletevalue", 2},
                  {"uninsdeletekey", 8},
                  {"uninsdeletekeyifempty", 0x10},
                  {"uninsclearvalue", 4},
                  {"preservestringtype", 0x20}},
                 flags))
    RaiseLineError(lineNumber, "Parameter \"Flags\" includes an unknown flag");
  if (givenParams_[1]) {
    // The values are the predefined root key handles of the Windows registry, stored in the record
    // as they are.
    static const std::pair<const char*, uint32_t> roots[] = {
        {"HKCR", 0x80000000}, {"HKCU", 0x80000001}, {"HKLM", 0x80000002}, {"HKU", 0x80000003}, {"HKCC", 0x80000005}};
    std::string root = TrimBlanks(v[1]);
    bool found = false;
    for (const auto& [n, h] : roots)
      if (SameText(n, root)) e.Root = h, found = true;
    if (!found) RaiseLineError(lineNumber, "Parameter \"Root\" is not a valid value");
  }
  e.Subkey = v[2];
  if (!e.Subkey.empty() && e.Subkey[0] == '\\')
    RaiseLineError(lineNumber, "Parameter \"Subkey\" cannot begin with a backslash (\\)");
  if (givenParams_[3]) {
    // The position of the name is the stored value type, and the switch below relies on these
    // numbers, so the order must not change.
    static const char* const types[] = {"NONE", "STRING", "EXPANDSZ", "DWORD", "BINARY", "MULTISZ"};
    std::string type = TrimBlanks(v[3]);
    int found = -1;
    for (int i = 0; i < 6; ++i)
      if (SameText(types[i], type)) found = i;
    if (found < 0) RaiseLineError(lineNumber, "Parameter \"ValueType\" is not a valid value");
    e.ValueType = static_cast<uint8_t>(found);
  }
  e.ValueName = v[4];
  ReadVersions(lineNumber, v, 6, 7, e.MinVersion, e.OnlyBelowVersion);
  const std::string& data = v[5];
  auto badData = [&]() { RaiseLineError(lineNumber, "Parameter \"ValueData\" is not a valid value"); };
  switch (e.ValueType) {
    // The three string types keep the text as written. Their constants are checked further down,
    // once the flags have been tested as well.
    case 1:
    case 2:
    case 5:
      e.ValueData = data;
      break;
    case 3: {
      std::string t = TrimBlanks(data);
      int64_t value = 0;
      // The sign is taken off first and "$" then selects base 16, so "$FF" and "-$FF" are both
      // accepted.
      bool negative = !t.empty() && t[0] == '-';
      std::string digits = negative ? t.substr(1) : t;
      int base = 10;
      if (!digits.empty() && digits[0] == '$') base = 16, digits = digits.substr(1);
      try {
        size_t used = 0;
        value = static_cast<int64_t>(std::stoull(digits, &used, base));
        // std::stoull skips leading blanks and takes a sign of its own. Requiring a digit first
        // refuses those forms, and comparing the length refuses trailing text such as "12a".
        if (digits.empty() || used != digits.size() || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
            value > 0xFFFFFFFFLL)
          badData();
      } catch (const std::logic_error&) {
        badData();
      }
      uint8_t raw[4];
      // The number is stored as four bytes, lowest first. "$FF" becomes FF 00 00 00, and "-1"
      // wraps to 0xFFFFFFFF and becomes FF FF FF FF.
      PutLE32(raw, static_cast<uint32_t>(negative ? -value : value));
      e.ValueData.assign(reinterpret_cast<char*>(raw), 4);
      break;
    }
    case 4: {
      std::string t = TrimBlanks(data);
      size_t p = 0;
      while (p < t.size()) {
        // The data is pairs of hexadecimal digits with at least one blank between them: "01 FF"
        // gives two bytes, "01FF" and "1 FF" are errors. Empty data gives no bytes.
        if (p + 2 > t.size() || !std::isxdigit(static_cast<unsigned char>(t[p])) ||
            !std::isxdigit(static_cast<unsigned char>(t[p + 1])))
          badData();
        e.ValueData.push_back(static_cast<char>(std::stoi(t.substr(p, 2), nullptr, 16)));
        p += 2;
        if (p < t.size()) {
          if (t[p] != ' ') badData();
          while (p < t.size() && t[p] == ' ') ++p;
        }
      }
      break;
    }
    default:
      break;
  }
  RequireParams(lineNumber, table, {1, 2});
  // Refuses the uninstall flags that ask for different treatment of the same key or value.
  // Clearing or deleting a value can still be combined with deleting the key if it is empty.
  if ((flags & 8) && (flags & 0x10)) BOTH_FLAGS_ERROR("uninsdeletekey", "uninsdeletekeyifempty");
  if ((flags & 4) && (flags & 8)) BOTH_FLAGS_ERROR("uninsclearvalue", "uninsdeletekey");
  if ((flags & 2) && (flags & 8)) BOTH_FLAGS_ERROR("uninsdeletevalue", "uninsdeletekey");
  if ((flags & 2) && (flags & 4)) BOTH_FLAGS_ERROR("uninsdeletevalue", "uninsclearvalue");
  e.Flags = static_cast<uint8_t>(flags);
  ValidateConstants(e.Subkey, lineNumber, e.MinVersion);
  ValidateConstants(e.ValueName, lineNumber, e.MinVersion);
  // Only text types are checked. For the number and binary types ValueData already holds raw
  // bytes, where a byte of 0x7B would be taken for an opening brace.
  if (e.ValueType == 1 || e.ValueType == 2) ValidateConstants(e.ValueData, lineNumber, e.MinVersion, {"olddata"});
  if (e.ValueType == 5) ValidateConstants(e.ValueData, lineNumber, e.MinVersion, {"olddata", "break"});
  data_.Registry.push_back(std::move(e));
}

void TSetupCompiler::AddDeleteEntry(const std::string& line, int extra, int lineNumber) {
  static const Spec table = {{"Type", 0}, {"Name", pfNotEmpty}, {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  auto v = ParseParameters(line, lineNumber, table);
  TInstallDeleteEntry e;
  if (givenParams_[0]) {
    // The position is the stored DeleteType: 0 for files, 1 for files and folders, 2 for an empty
    // folder.
    static const char* const types[] = {"files", "filesandordirs", "dirifempty"};
    int found = -1;
    for (int i = 0; i < 3; ++i)
      if (SameText(types[i], v[0])) found = i;
    if (found < 0) RaiseLineError(lineNumber, "Parameter \"Type\" is not a valid value");
    e.DeleteType = static_cast<uint8_t>(found);
  }
  e.Name = v[1];
  ReadVersions(lineNumber, v, 2, 3, e.MinVersion, e.OnlyBelowVersion);
  RequireParams(lineNumber, table, {0, 1});
  ValidateConstants(e.Name, lineNumber, e.MinVersion);
  std::string constant;
  // Applies to deletions at install time (extra 0), whatever their Type. "{app}" and "{app}\*" are
  // refused there, "{app}\*.log" is accepted; the uninstall list takes all three.
  if (extra == 0 && DeletesAWholeFolder(TrimBlanks(e.Name), constant))
    RaiseLineError(lineNumber, "Parameter \"Name\" would delete all of " + constant +
                                   "; name the files or the subfolder to delete");
  (extra == 0 ? data_.InstallDeletes : data_.UninstallDeletes).push_back(std::move(e));
}

void TSetupCompiler::AddRunEntry(const std::string& line, int extra, int lineNumber) {
  static const Spec table = {{"Flags", 0},      {"Filename", pfNotEmpty | pfNoQuotes},
                             {"Parameters", 0}, {"WorkingDir", 0},
                             {"MinVersion", 0}, {"OnlyBelowVersion", 0}};
  auto v = ParseParameters(line, lineNumber, table);
  TInstallRunEntry e;
  uint32_t flags = 0;
  std::vector<std::string> words;
  // The wait words have bits of their own only because the table needs them; the mode is worked
  // out from words, since bits lose the order. "nowait waituntilidle" ends with Wait 2, the
  // reverse order with 1.
  if (!TakeFlags(v[0], {{"nowait", 0x100}, {"waituntilidle", 0x200}, {"shellexec", 1}}, flags, &words))
    RaiseLineError(lineNumber, "Parameter \"Flags\" includes an unknown flag");
  // The wait words choose a mode; the last one written counts.
  for (const std::string& w : words) {
    if (w == "nowait") e.Wait = 1;
    if (w == "waituntilidle") e.Wait = 2;
  }
  // Keeps the shellexec bit and drops the markers 0x100 and 0x200, which are not part of the
  // stored flags.
  e.Flags = static_cast<uint8_t>(flags & 1);
  e.Filename = v[1];
  e.Parameters = v[2];
  e.WorkingDir = v[3];
  ReadVersions(lineNumber, v, 4, 5, e.MinVersion, e.OnlyBelowVersion);
  for (const std::string* s : {&e.Filename, &e.Parameters, &e.WorkingDir})
    ValidateConstants(*s, lineNumber, e.MinVersion);
  (extra == 0 ? data_.Runs : data_.UninstallRuns).push_back(std::move(e));
}

void TSetupCompiler::ReadFileVersion(const std::string& path, TDataLocationEntry& location) {
  // 0 means not examined yet, 1 a version was found, 2 examined without finding one. Setting 2
  // first lets every early way out leave the right answer, and keeps the file from being opened
  // again for its next entry.
  location.VersionState = 2;
  try {
    TExeImage image(path);
    TResourceList& types = image.Resources();
    for (int i = 0; i < types.Count(); ++i) {
      TResourceItem& type = types.Item(i);
      if (type.IsNamed() || type.Id() != rtVersion || !type.HasSubList()) continue;
      TResourceList& list = type.GetSubList();
      if (list.Count() == 0) continue;
      // The first item of the first version list that is not empty decides. If its block fails the
      // checks below, the search ends and no later list is tried.
      std::vector<uint8_t> bytes = list.Item(0).Bytes();
      // VS_VERSIONINFO: three u16, the key "VS_VERSION_INFO" in UTF-16 with its zero, then
      // padding to four bytes and the fixed block, which starts with its signature.
      const size_t fixedAt = 40;
      // The three words take 6 bytes and the 16 UTF-16 units of the key 32, which makes 38, padded
      // to 40. The size is tested first, so the reads up to offset 40 + 16 stay inside the 52-byte
      // block.
      if (bytes.size() < fixedAt + 52 || GetLE16(bytes.data() + 2) < 52 ||
          GetLE32(bytes.data() + fixedAt) != 0xFEEF04BDu)
        return;
      location.FileVersionMS = GetLE32(bytes.data() + fixedAt + 8);
      location.FileVersionLS = GetLE32(bytes.data() + fixedAt + 12);
      location.VersionState = 1;
      return;
    }
  } catch (const Exception&) {
    // Not a Windows executable (an ELF program, a picture...): it simply has no version.
  }
}

void TSetupCompiler::AddFileEntries(const std::string& line, int extra, int lineNumber) {
  if (extra == 0) CallIdle();
  static const Spec table = {{"Flags", 0},
                             {"Source", pfNotEmpty | pfNoQuotes},
                             {"DestDir", pfNotEmpty | pfNoQuotes},
                             {"DestName", pfNotEmpty | pfNoQuotes},
                             {"CopyMode", 0},
                             {"Attribs", 0},
                             {"FontInstall", pfNotEmpty},
                             {"MinVersion", 0},
                             {"OnlyBelowVersion", 0}};
  // Serves as the template for the whole line: it is filled once and copied for each file the line
  // stands for.
  TInstallFileEntry e;
  bool external = false;
  std::string source, destDir, destName;
  if (extra != 0) {
    // The uninstaller and the server-registration program come from the program's folder.
    e.FileType = static_cast<uint8_t>(extra);
    e.MinVersion = data_.Header.MinVersion;
    if (extra == ftRegSvrExe) e.Flags = foUninsNeverUninstall;
    source = JoinFsPath(ProgramDir, extra == ftUninstExe ? "UNINST.$$$" : "REGSVR.$$$");
  } else {
    auto v = ParseParameters(line, lineNumber, table);
    static const std::vector<FlagName> fileFlags = {{"confirmoverwrite", foConfirmOverwrite},
                                                    {"uninsneveruninstall", foUninsNeverUninstall},
                                                    {"isreadme", foIsReadme},
                                                    {"regserver", foRegisterServer},
                                                    {"sharedfile", foSharedFile},
                                                    {"restartreplace", foRestartReplace},
                                                    {"deleteafterinstall", foDeleteAfterInstall},
                                                    {"comparetimestampalso", foCompareTimeStampAlso},
                                                    {"fontisnttruetype", foFontIsntTrueType},
                                                    {"regtypelib", foRegisterTypeLib},
                                                    {"external", 0x10000},
                                                    {"skipifsourcedoesntexist", foSkipIfSourceDoesntExist},
                                                    {"overwritereadonly", foOverwriteReadOnly}};
    uint32_t flags = 0;
    if (!TakeFlags(v[0], fileFlags, flags)) RaiseLineError(lineNumber, "Parameter \"Flags\" includes an unknown flag");
    // The external marker lies above the 16 bits of the stored flags. It is moved to its own
    // variable and masked off, and afterwards shows up in the entry as a LocationIndex of -1.
    external = flags & 0x10000;
    flags &= 0xFFFF;
    source = v[1];
    destDir = v[2];
    destName = v[3];
    if (destName.find('\\') != std::string::npos)
      RaiseLineError(lineNumber, "Parameter \"DestName\" cannot include backslashes (\\)");
    if (givenParams_[4]) {
      // The position is the stored CopyMode. Value 2, alwaysoverwrite, is the one that needs no
      // version information further down.
      static const char* const modes[] = {"normal", "onlyifdoesntexist", "alwaysoverwrite", "alwaysskipifsameorolder"};
      int found = -1;
      for (int i = 0; i < 4; ++i)
        if (SameText(modes[i], v[4])) found = i;
      if (found < 0) RaiseLineError(lineNumber, "Parameter \"CopyMode\" is not a valid value");
      e.CopyMode = static_cast<uint8_t>(found);
    }
    uint32_t attribs = 0;
    if (!TakeFlags(v[5], {{"readonly", 1}, {"hidden", 2}, {"system", 4}}, attribs))
      RaiseLineError(lineNumber, "Parameter \"Attribs\" includes an unknown flag");
    e.Attribs = attribs;
    ReadVersions(lineNumber, v, 7, 8, e.MinVersion, e.OnlyBelowVersion);
    RequireParams(lineNumber, table, {1, 2});

    // A destination in {tmp} implies deletion after the install, so the flag is added before the
    // test below and the same restrictions apply. "{tmp}\sub" counts, "{tmp}x" does not.
    if (destDir == "{tmp}" || destDir.compare(0, 6, "{tmp}\\") == 0) flags |= foDeleteAfterInstall;
    if (flags & foDeleteAfterInstall) {
      static const std::pair<const char*, uint32_t> refused[] = {{"isreadme", foIsReadme},
                                                                 {"restartreplace", foRestartReplace},
                                                                 {"uninsneveruninstall", foUninsNeverUninstall},
                                                                 {"regserver", foRegisterServer},
                                                                 {"regtypelib", foRegisterTypeLib},
                                                                 {"sharedfile", foSharedFile}};
      for (const auto& [name, bit] : refused)
        if (flags & bit)
          RaiseLineError(lineNumber, std::string("Parameter \"Flags\" cannot have the \"") + name +
                                         "\" flag on a file copied to the {tmp} directory, or when the "
                                         "\"deleteafterinstall\" flag is used");
      // Must stay after the loop: the same bit is on the refused list when the script writes it,
      // so setting it earlier would reject every temporary file.
      flags |= foUninsNeverUninstall;
    }
    if ((flags & foRestartReplace) && (flags & foRegisterServer) && AllowsPre4Versions(e.MinVersion))
      RaiseLineError(lineNumber,
                     "Parameter \"Flags\" has both the \"restartreplace\" and \"registerserver\" flags.\r\n\r\n" +
                         MinVersionAdvice(0x0400, 0x0400));
    // A file that has to be registered but may be replaced only at a restart calls for the
    // registration program. One such line is enough; later lines do not reset the mark.
    if (((data_.Header.Options & shAlwaysRestart) || (flags & foRestartReplace)) &&
        (flags & (foRegisterServer | foRegisterTypeLib)))
      needRegSvr_ = true;
    // "Arial" is stored as "Arial (TrueType)" unless the flag says that the font is of another
    // kind.
    if (givenParams_[6]) e.FontInstall = (flags & foFontIsntTrueType) ? v[6] : v[6] + " (TrueType)";
    e.Flags = static_cast<uint16_t>(flags);

    bool wildcards = source.find_first_of("*?") != std::string::npos;
    if (external) {
      // An external source is not looked up while compiling, so it is checked as text: a path, no
      // wildcards, known constants. The required backslash also lets the file name be cut off its
      // end later.
      if (source.find('\\') == std::string::npos)
        RaiseLineError(lineNumber,
                       "Parameter \"Source\" must include a path for the filename when the flag \"external\" is used");
      if (wildcards)
        RaiseLineError(lineNumber, "Parameter \"Source\" can't include wildcards when the flag \"external\" is used");
      ValidateConstants(source, lineNumber, e.MinVersion);
    }
    // With one fixed name, all files matching the pattern would get the same destination.
    if (wildcards && givenParams_[3])
      RaiseLineError(lineNumber,
                     "Parameter \"DestName\" cannot be specified if the \"Source\" parameter contains wildcards");
    ValidateConstants(destDir, lineNumber, e.MinVersion);
    ValidateConstants(destName, lineNumber, e.MinVersion);
  }

  // The files this line stands for.
  std::vector<std::string> sources;
  if (external || extra != 0) {
    sources.push_back(source);
  } else {
    std::string full = ResolveSourcePath(source);
    // The resolved path is tested, not the text from the script. Without wildcards it must name an
    // existing regular file; stat follows links, so a link to such a file is accepted.
    if (full.find_first_of("*?") == std::string::npos) {
      struct stat st;
      if (::stat(full.c_str(), &st) != 0) RaiseLineError(lineNumber, "Source file " + Quoted(full) + " does not exist");
      if (!S_ISREG(st.st_mode)) RaiseLineError(lineNumber, "Source file " + Quoted(full) + " is not a regular file");
      sources.push_back(full);
    } else {
      fs::path pattern(full);
      fs::path folder = pattern.parent_path();
      // Only the last part of the path is a mask; the folder is used literally and its subfolders
      // are not entered.
      std::string mask = pattern.filename().string();
      std::error_code ec;
      std::vector<std::string> names;
      // The error code keeps the walk from throwing. A folder that cannot be opened gives no names
      // and ends in the "No files found" error below.
      for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        // Case is ignored, so "*.TXT" finds "a.txt". FNM_PERIOD makes a leading dot match only a
        // written dot, so "*" leaves out names such as ".cache".
        if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) names.push_back(name);
      }
      // Names sorted, so the installer's file order does not depend on the folder's order.
      std::sort(names.begin(), names.end());
      for (const std::string& n : names) sources.push_back((folder / n).string());
      if (sources.empty()) RaiseLineError(lineNumber, "No files found matching " + Quoted(full));
    }
  }

  for (const std::string& path : sources) {
    if (!external && extra == 0) {
      // Sizes are checked here, where the line is known, before any file is read.
      struct stat st;
      // Exactly 0xFFFFFFFF bytes still pass, the largest size that 32 bits can express. A failing
      // stat is not reported at this point.
      if (::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > 0xFFFFFFFFu)
        RaiseLineError(lineNumber, "Source file " + Quoted(path) + " is larger than 4 GB, the most an installer holds");
    }
    TInstallFileEntry entry = e;
    if (extra == 0) {
      std::string dest = destDir;
      // Adds the separator only where it is missing: "{app}" and "{app}\" both lead to
      // "{app}\a.txt" for a source file a.txt.
      if (!dest.empty() && dest.back() != '\\') dest += '\\';
      if (!destName.empty()) {
        dest += destName;
      } else {
        // An external source is split at its last backslash because it is a Windows path; the
        // others are paths of the compiling system and are split by the filesystem library.
        std::string name = external ? source.substr(source.rfind('\\') + 1) : fs::path(path).filename().string();
        dest += name;
      }
      entry.DestName = dest;
    }
    if (external) {
      entry.SourceText = source;
      // Marks an entry without stored data; its source is found through SourceText instead.
      entry.LocationIndex = -1;
    } else {
      int index = -1;
      // Several entries for one path then share a single location, and so a single copy of the
      // data. With merging turned off each entry gets a location of its own.
      if (!DontMergeDuplicateFiles) {
        // Only the identical path is the same file: names here are case-sensitive.
        auto it = locationAt_.find(path);
        if (it != locationAt_.end()) index = it->second;
      }
      if (index < 0) {
        // The new index is the size before the append. Locations and locationPaths_ grow together
        // here, so one index serves both, and that pairing must be kept.
        index = static_cast<int>(data_.Locations.size());
        data_.Locations.emplace_back();
        locationPaths_.push_back(path);
        locationAt_.emplace(path, index);
      }
      entry.LocationIndex = index;
      // The reference is taken after the append, because growing the vector may move its elements.
      TDataLocationEntry& location = data_.Locations[static_cast<size_t>(index)];
      // Reads the version at most once per location. If the first entry for a file always
      // overwrites, the state stays 0 and a later entry with another copy mode triggers the
      // reading.
      if (entry.CopyMode != 2 && location.VersionState == 0) {
        ReportStatus("   Reading version info: " + path);
        ReadFileVersion(path, location);
      }
    }
    data_.Files.push_back(std::move(entry));
  }
}
