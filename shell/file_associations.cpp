/*
 * Finds and changes the desktop entry that opens each icon type. Reading goes from a MIME type
 * through the mimeapps.list files to an entry id, then to that entry's file and its Exec line;
 * nothing is cached, so each question reads the stores afresh. Changing goes the other way:
 * SetAssociation turns a command into an entry id and SetDefaultHandler writes that id to the
 * user's own list. An id must have an installed file before it can become a default, so this
 * program's entry is written first. Two functions at the end add a record of the former opener in
 * the settings.
 */
#include "shell/file_associations.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/binary_file.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "shell/desktop_entry_text.h"

namespace fs = std::filesystem;

// POSIX leaves this declaration to the program; RunQuietly hands it on so that the child gets the
// same environment.
extern char** environ;

namespace {

struct KnownType {
  const char* ext;
  const char* mime;
};
// The extensions in the order the list shows them. The two library types are ours; the
// desktop's shared database knows the other three.
constexpr KnownType kTypes[] = {
    {".ANI", "application/x-navi-animation"}, {".CUL", "application/x-tessarine-cursor-library"},
    {".CUR", "image/x-win-bitmap"},           {".ICL", "application/x-tessarine-icon-library"},
    {".ICO", "image/vnd.microsoft.icon"},
};

constexpr const char* kMimePackage = "tessarine.xml";
constexpr const char* kDefaultsGroup = "Default Applications";
constexpr const char* kEntryGroup = "Desktop Entry";

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// An unset and an empty variable both give the fallback. Empty pieces are dropped, so "/a::/b"
// gives "/a" and "/b". The last piece sets start to one past the size, which ends the loop.
std::vector<std::string> SplitPath(const char* value, const char* fallback) {
  std::string text = value && *value ? value : fallback;
  std::vector<std::string> dirs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) dirs.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

// A small text file of the stores; none when it is missing, unreadable or too large to be one.
std::optional<std::string> ReadStoreFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec || size > kMaxKeyFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size is tested again on what was really read, since the file can grow after file_size was
  // asked.
  if (text.size() > kMaxKeyFileBytes) return std::nullopt;
  return text;
}

void WriteStoreFile(const std::string& path, const std::string& text) {
  try {
    std::error_code ec;
    // The error code is not looked at here: if the folder cannot be made, the write below is left
    // to report it.
    fs::create_directories(fs::path(path).parent_path(), ec);
    WriteFileAtomically(path, text.data(), text.size());
  } catch (const std::exception& e) {
    // Every standard exception becomes an AssociationError, so callers have one type to catch and
    // a text that names the path.
    throw AssociationError("Cannot write " + path + ":\r\r" + e.what());
  }
}

// Runs a program by its argument list (never through a shell) and waits for it; false when
// it cannot be started or fails.
bool RunQuietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay alive and unchanged until the
  // spawn returns. The list must end with a null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The program is looked up on PATH. The call returns its error number instead of setting errno.
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  // A signal can interrupt the wait before the child ends, so EINTR means wait again; any other
  // error gives up.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  // A child killed by a signal has no exit status and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Equal texts match even when no such file exists. Otherwise the file system decides, so a
// symbolic link matches its target; a path that cannot be looked up sets ec and gives false.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// The text is the same on each call, which lets WriteOwnEntry compare it with the stored package
// to see whether anything changed.
std::string MimePackageText() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  const std::pair<const char*, const char*> own[] = {{".ICL", "Icon library"}, {".CUL", "Cursor library"}};
  for (auto [ext, comment] : own) {
    std::string glob = ext;
    // The table holds capitals, while the pattern is written in small letters: ".ICL" becomes
    // "*.icl".
    for (char& c : glob) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    xml += "  <mime-type type=\"" + MimeTypeOfExtension(ext) + "\">\n    <comment>" + comment +
           "</comment>\n    <glob pattern=\"*" + glob + "\"/>\n  </mime-type>\n";
  }
  return xml + "</mime-info>\n";
}

}  // namespace

AssociationFolders AssociationFolders::FromEnvironment() {
  AssociationFolders f;
  f.dataHome = DataFolder();
  f.configHome = ConfigFolder();
  // These fallbacks are the ones the XDG base directory specification gives for an unset or empty
  // variable.
  f.dataDirs = SplitPath(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share");
  f.configDirs = SplitPath(std::getenv("XDG_CONFIG_DIRS"), "/etc/xdg");
  return f;
}

std::string AssociationItemText(const AssociationItem& item) {
  return item.ext + "|" + item.type + "||" + item.command;
}

// Takes ".ICO|image/x||view a|b" apart as ".ICO", "image/x" and "view a|b". The first two fields
// end at a bar; once both are found, the bars before the command are skipped and the rest is taken
// whole.
AssociationItem SplitAssociationItem(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= text.size() && fields.size() < 3) {
    // The command is the rest of the item after the empty field, bars and all.
    if (fields.size() == 2)
      while (start < text.size() && text[start] == '|') ++start;
    size_t end = text.find('|', start);
    if (fields.size() == 2 || end == std::string::npos) end = text.size();
    if (end > start) fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // A text with fewer fields gets empty ones at the end, so the three indexes below exist: ".ICO"
  // alone gives an empty type and command.
  fields.resize(3);
  return {fields[0], fields[1], fields[2]};
}

bool IsAssociableExtension(const std::string& ext) { return !MimeTypeOfExtension(ext).empty(); }

std::string MimeTypeOfExtension(const std::string& ext) {
  const std::string up = Upper(ext);
  for (const KnownType& t : kTypes)
    if (up == t.ext) return t.mime;
  return {};
}

std::string CommandWithFileArgument(const std::string& command) {
  if (command.find("%1") != std::string::npos) return command;
  return command + " \"%1\"";
}

FileAssociations::FileAssociations(AssociationFolders folders, std::string programPath)
    : folders_(std::move(folders)), program_(std::move(programPath)) {}

std::vector<std::string> FileAssociations::ScanAssociations() const {
  std::vector<std::string> items;
  for (const KnownType& t : kTypes) {
    std::string id = DefaultHandler(t.mime);
    std::string command = id.empty() ? std::string() : HandlerCommand(id);
    // This also covers an entry whose file cannot be read or has no Exec line, so the command
    // field of an item is never empty.
    if (command.empty()) command = "\"" + program_ + "\"";
    items.push_back(AssociationItemText({t.ext, t.mime, command}));
  }
  return items;
}

std::optional<std::string> FileAssociations::DesktopEntryFile(const std::string& id) const {
  // An entry name never climbs out of the applications folders.
  if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..") return std::nullopt;
  // The user's folder comes first, so a user's copy of an entry hides the system's entry of the
  // same id.
  std::vector<std::string> dirs{folders_.dataHome};
  dirs.insert(dirs.end(), folders_.dataDirs.begin(), folders_.dataDirs.end());
  std::error_code ec;
  for (const std::string& dir : dirs) {
    fs::path apps = fs::path(dir) / "applications";
    if (fs::is_regular_file(apps / id, ec)) return (apps / id).string();
    // "vendor-app.desktop" may live as "vendor/app.desktop".
    size_t dash = id.find('-');
    // Only the first dash is turned into a folder: "vendor-my-app.desktop" is looked for as
    // "vendor/my-app.desktop".
    if (dash != std::string::npos && fs::is_regular_file(apps / id.substr(0, dash) / id.substr(dash + 1), ec))
      return (apps / id.substr(0, dash) / id.substr(dash + 1)).string();
  }
  return std::nullopt;
}

std::string FileAssociations::HandlerCommand(const std::string& id) const {
  std::optional<std::string> file = DesktopEntryFile(id);
  if (!file) return {};
  std::optional<std::string> text = ReadStoreFile(*file);
  if (!text) return {};
  // The Exec text is returned as stored, with field codes such as %f left in. An empty result can
  // mean no such entry, an unreadable file or no Exec value.
  return KeyFileValue(*text, kEntryGroup, "Exec").value_or("");
}

std::string FileAssociations::DefaultHandler(const std::string& mimeType) const {
  // The lists are asked in the desktop's order: the user's configuration first.
  std::vector<std::string> lists;
  for (const std::string& dir : {folders_.configHome}) lists.push_back(dir + "/mimeapps.list");
  for (const std::string& dir : folders_.configDirs) lists.push_back(dir + "/mimeapps.list");
  lists.push_back(folders_.dataHome + "/applications/mimeapps.list");
  for (const std::string& dir : folders_.dataDirs) lists.push_back(dir + "/applications/mimeapps.list");
  // The first list that names an installed entry decides. A list that is missing, does not name
  // the type or names only entries that are not installed passes the question on to the next.
  for (const std::string& list : lists) {
    std::optional<std::string> text = ReadStoreFile(list);
    if (!text) continue;
    std::optional<std::string> value = KeyFileValue(*text, kDefaultsGroup, mimeType);
    if (!value) continue;
    size_t start = 0;
    while (start < value->size()) {
      size_t end = value->find(';', start);
      if (end == std::string::npos) end = value->size();
      std::string id = value->substr(start, end - start);
      // With "gone.desktop;viewer.desktop;" and only the second installed, the answer is
      // "viewer.desktop". An empty piece between two semicolons is refused by DesktopEntryFile as
      // well.
      if (DesktopEntryFile(id)) return id;
      start = end + 1;
    }
  }
  return {};
}

std::string FileAssociations::ExecOfCommand(const std::string& command) const {
  // Adding the file argument before the split means that a plain program path also gets a place
  // for the file.
  std::optional<std::vector<std::string>> words = SplitExecLine(CommandWithFileArgument(command));
  if (!words || words->empty()) throw AssociationError("The command " + command + " names no program.");
  std::string exec;
  for (size_t i = 0; i < words->size(); ++i) {
    const std::string& w = (*words)[i];
    if (!exec.empty()) exec += ' ';
    // A whole word "%1" after the program becomes %f, the desktop's code for a single file, and
    // must stay unquoted to work as one. So the words "/opt/view" and "%1" end in " %f", while the
    // other words go through QuoteExecWord.
    exec += i > 0 && w == "%1" ? std::string("%f") : QuoteExecWord(w);
  }
  return exec;
}

std::string FileAssociations::FindEntryRunning(const std::string& program) const {
  std::vector<std::string> dirs{folders_.dataHome};
  dirs.insert(dirs.end(), folders_.dataDirs.begin(), folders_.dataDirs.end());
  std::error_code ec;
  for (const std::string& dir : dirs) {
    fs::path apps = fs::path(dir) / "applications";
    if (!fs::is_directory(apps, ec)) continue;
    std::vector<fs::path> entries;
    // Only files directly in the folder are looked at, so the file name can serve as the entry id.
    // The error code forms keep an unreadable folder from throwing and just end the loop.
    for (fs::directory_iterator it(apps, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".desktop") entries.push_back(it->path());
    // A directory is listed in no fixed order; sorting makes the choice the same each time when
    // several entries run the same program.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
      std::optional<std::string> text = ReadStoreFile(entry.string());
      if (!text) continue;
      auto words = SplitExecLine(KeyFileValue(*text, kEntryGroup, "Exec").value_or(""));
      // Only the program, the first word of Exec, is compared; the entry's other arguments play no
      // part.
      if (words && !words->empty() && SameFile((*words)[0], program)) return entry.filename().string();
    }
  }
  return {};
}

void FileAssociations::WriteOwnEntry(const std::string& command) const {
  std::string mimeTypes;
  for (const KnownType& t : kTypes) mimeTypes += std::string(t.mime) + ";";
  // ExecOfCommand raises for a command without a program. Building the whole entry before the
  // first write means that such a command leaves both files untouched.
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Tessarine\n"
      "GenericName=Icon Editor\n"
      "Comment=Edit icons, cursors and icon libraries\n"
      "Exec=" +
      ExecOfCommand(command) +
      "\n"
      "Terminal=false\n"
      "Categories=Graphics;2DGraphics;RasterGraphics;\n"
      "MimeType=" +
      mimeTypes + "\n";
  const std::string package = folders_.dataHome + "/mime/packages/" + kMimePackage;
  std::optional<std::string> old = ReadStoreFile(package);
  const std::string xml = MimePackageText();
  // An unchanged package is not written again, which also saves running the database tool on each
  // association.
  if (!old || *old != xml) {
    WriteStoreFile(package, xml);
    // Without the tool the package still takes effect at the desktop's next refresh.
    RunQuietly({"update-mime-database", folders_.dataHome + "/mime"});
  }
  // The entry is written each time, since its Exec line follows the command given.
  WriteStoreFile(folders_.dataHome + "/applications/" + kOwnDesktopEntry, entry);
}

void FileAssociations::SetDefaultHandler(const std::string& ext, const std::string& id) {
  const std::string mime = MimeTypeOfExtension(ext);
  if (mime.empty()) return;
  // A default naming a missing entry would be passed over by DefaultHandler, so it is refused
  // before the list is touched.
  if (!DesktopEntryFile(id)) throw AssociationError("The application " + id + " is not installed.");
  const std::string list = folders_.configHome + "/mimeapps.list";
  std::error_code ec;
  std::optional<std::string> text = ReadStoreFile(list);
  // A list that exists but cannot be read, or is too large, must stop the change: going on with an
  // empty text would replace the user's other defaults. A list that does not exist simply starts
  // empty.
  if (!text && fs::exists(list, ec)) throw AssociationError("Cannot read " + list + ".");
  // The type's value becomes this one id, such as "viewer.desktop;", in place of whatever ids it
  // held.
  WriteStoreFile(list, SetKeyFileValue(text.value_or(""), kDefaultsGroup, mime, id + ";"));
}

// Sorts the command into three cases, tried in this order: a bare entry name, this program,
// another program. Blanks, quotes and slashes rule out an entry name, and the length test rules
// out ".desktop" with nothing before it. Each case ends in SetDefaultHandler.
void FileAssociations::SetAssociation(const std::string& ext, const std::string& command) {
  if (!IsAssociableExtension(ext)) return;
  // A bare entry name, as the record of a previous opener holds it.
  if (command.size() > 8 && command.find_first_of(" \"/") == std::string::npos &&
      command.compare(command.size() - 8, 8, ".desktop") == 0) {
    SetDefaultHandler(ext, command);
    return;
  }
  std::optional<std::vector<std::string>> words = SplitExecLine(command);
  if (!words || words->empty()) throw AssociationError("The command " + command + " names no program.");
  const std::string& program = (*words)[0];
  if (SameFile(program, program_)) {
    // The entry has to be on disk before the next call, which raises for an id without a file.
    WriteOwnEntry(command);
    SetDefaultHandler(ext, kOwnDesktopEntry);
    return;
  }
  // Only the program is used to find the entry; other arguments in the command are dropped, and
  // the desktop will run the entry's own Exec line.
  std::string id = FindEntryRunning(program);
  if (id.empty()) throw AssociationError("No application of the desktop runs " + program + ".");
  SetDefaultHandler(ext, id);
}

void MakeProgramAssociated(FileAssociations& associations, Registry& store, const std::string& ext) {
  const std::string key = Upper(ext);
  // This must be read before SetAssociation, which replaces the very default being asked for.
  const std::string previous = associations.DefaultHandler(MimeTypeOfExtension(key));
  associations.SetAssociation(key, "\"" + associations.ProgramPath() + "\"");
  RegIniFile ini(kCompanyKey, store);
  // The record is made after the change has succeeded, so a raised error leaves none. The test is
  // for existence and not for content: an empty record also counts, and a later call does not
  // overwrite it.
  if (!ini.ValueExists(kPreviousOpenerSection, key)) {
    ini.WriteString(kPreviousOpenerSection, key, previous == kOwnDesktopEntry ? std::string() : previous);
    ini.Flush();
  }
}

bool RestorePreviousAssociation(FileAssociations& associations, Registry& store, const std::string& ext) {
  const std::string key = Upper(ext);
  RegIniFile ini(kCompanyKey, store);
  const std::string previous = ini.ReadString(kPreviousOpenerSection, key, "");
  if (previous.empty()) return false;
  // The record holds an entry id, so this takes the bare name case and raises if that entry has
  // since been removed. The record itself stays, so the same opener can be restored again later.
  associations.SetAssociation(key, previous);
  return true;
}

// For "/opt/view" "%1" with both parts quoted, the first quote is removed, the next one is found
// right after the path, the text is cut behind it and a quote is put back in front. A command
// without quotes is returned unchanged; one with a single quote just loses it.
std::string ApplistShownCommand(const std::string& command) {
  size_t first = command.find('"');
  if (first == std::string::npos) return command;
  std::string shown = command;
  shown.erase(first, 1);
  size_t second = shown.find('"', first);
  if (second != std::string::npos) shown = "\"" + shown.substr(0, second + 1);
  return shown;
}
