/*
 * Turns the values of an installer dialog into the lines of a setup script. InstallerScriptLines
 * checks the values first and throws at the first one it refuses, so a caller never gets a partial
 * list; only then does it build the sections from top to bottom. The helpers quote, escape and
 * split text on the way, and FindWizardImage supplies a picture when the dialog names none that
 * exists. No file is written here.
 */
#include "publish/installer_script.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The script is read line by line, so a break inside a value would end its entry and start
// another.
bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// An empty path, a missing file and a folder all give false, which lets the caller leave the line
// out.
bool IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares whole components, split at either separator: "a\..\b" and "a/.." are found, while
// "my..icons" passes because its dots are only part of a name.
bool HasDotDot(const std::string& s) {
  size_t p = 0;
  for (;;) {
    size_t end = s.find_first_of("\\/", p);
    if (s.substr(p, end == std::string::npos ? std::string::npos : end - p) == "..") return true;
    if (end == std::string::npos) return false;
    p = end + 1;
  }
}

// A quoted parameter value: a double quote doubles.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Text put where constants are read: a brace doubles so it stays a brace.
std::string Literal(const std::string& s) {
  // Only the opening brace starts a constant, so the closing one stays single: "a{b}" becomes
  // "a{{b}".
  std::string out;
  for (char c : s) out += c == '{' ? std::string("{{") : std::string(1, c);
  return out;
}

// The last component of a path, whichever separator it uses.
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void Refuse(const std::string& text) { throw EInstallerScriptError(text); }

}  // namespace

std::vector<std::string> InstallerScriptLines(const TInstallerScriptValues& v) {
  const std::string& f = v.Folder;
  if (f.empty()) Refuse("Please type the folder the icons are installed into.");
  // The last test catches a drive, with or without a separator after it: "C:\x" and "C:x" both
  // have the colon at index 1.
  if (f[0] == '/' || f[0] == '\\' || (f.size() >= 2 && f[1] == ':'))
    Refuse("The installation folder \"" + f + "\" must be a name below the programs folder, not a full path.");
  if (HasDotDot(f)) Refuse("The installation folder \"" + f + "\" cannot hold \"..\".");
  if (v.Group.find('\\') != std::string::npos || HasDotDot(v.Group))
    Refuse("The program group \"" + v.Group + "\" cannot hold a backslash or \"..\".");
  // The name is the wording used in the message; the value points into v, which outlives the
  // table.
  struct Field {
    const char* name;
    const std::string* value;
  } fields[] = {{"installation folder", &v.Folder},
                {"program group", &v.Group},
                {"window title", &v.Title},
                {"version", &v.Version},
                {"copyright notice", &v.Notice},
                {"logo", &v.Logo},
                {"licence", &v.Licence},
                {"program folder", &v.ProgramFolder},
                {"collection name", &v.ExeName}};
  for (const Field& field : fields)
    if (HasLineBreak(*field.value)) Refuse(std::string("The ") + field.name + " cannot hold a line break.");
  for (const std::string& file : v.Files)
    if (HasLineBreak(file)) Refuse("The file name \"" + file + "\" cannot hold a line break.");

  // {pf} stays outside Literal so that it is still read as a constant, while a brace typed in the
  // folder name is not.
  std::vector<std::string> lines = {
      "[Setup]", "Bits=32", "AppName=" + v.Title, "AppVerName=" + v.Version, "AppCopyright=" + v.Notice,
      "DefaultDirName={pf}\\" + Literal(v.Folder), "DefaultGroupName=" + Literal(v.Group),
      v.DiskSpanning ? "DiskSpanning=1" : "DiskSpanning=0", "ReserveBytes=1024", "SourceDir=" + v.ProgramFolder,
      // Clearing the box must turn the uninstaller off.
      v.Uninstaller ? "alwayscreateuninstallicon=1" : "Uninstallable=0", "WizardImageBackColor=cl" + v.LogoColour,
      "BackColor=cl" + v.BackColour};
  // A logo that exists wins, then the picture beside the program; with neither, the line is left
  // out.
  if (IsFile(v.Logo)) {
    lines.push_back("WizardImageFile=" + v.Logo);
  } else if (std::string picture = FindWizardImage(v.ProgramFolder); !picture.empty()) {
    lines.push_back("WizardImageFile=" + picture);
  }
  lines.push_back("WindowShowCaption=0");
  if (IsFile(v.Licence)) lines.push_back("LicenseFile=" + v.Licence);
  lines.push_back("DisableDirExistsWarning=1");
  lines.push_back("AllowNoIcons=1");
  lines.push_back("[Files]");
  for (const std::string& file : v.Files)
    lines.push_back("Source: " + Quote(file) + "; DestDir: \"{app}\"; Flags: isreadme");
  lines.push_back("[Icons]");
  // The menu and desktop entries start the collection program; when the files are installed
  // one by one there is no such program, and an entry would start nothing.
  const bool installsProgram = std::any_of(v.Files.begin(), v.Files.end(), [&](const std::string& file) {
    // A listed file may carry a path, so only its last component is compared, without regard to
    // case: "/tmp/Icons.EXE" matches "icons.exe".
    return strcasecmp(FileNamePart(file).c_str(), v.ExeName.c_str()) == 0;
  });
  // Both entries end alike; for "icons.exe" the tail is ; Filename: "{app}\icons.exe"; WorkingDir:
  // "{app}".
  const std::string target = "; Filename: " + Quote("{app}\\" + Literal(v.ExeName)) + "; WorkingDir: \"{app}\"";
  if (installsProgram) lines.push_back("Name: " + Quote("{group}\\" + Literal(v.Group)) + target);
  if (installsProgram && v.DesktopIcon)
    lines.push_back("Name: " + Quote("{userdesktop}\\" + Literal(v.Group)) + target);
  if (v.Uninstaller) {
    lines.push_back("[UninstallDelete]");
    lines.push_back("Type: filesandordirs; Name: \"{app}\"");
    lines.push_back("Type: files; Name: \"{app}\\Unins000.exe\"");
    lines.push_back("Type: files; Name: \"{app}\\Unins000.dat\"");
    lines.push_back("Type: files; Name: \"{app}\\Unins000.msg\"");
    lines.push_back("Type: files; Name: \"{app}\\uninstall.lnk\"");
    lines.push_back("Type: dirifempty; Name: \"{app}\"");
  }
  return lines;
}

// A folder that cannot be read sets ec, which ends the loop and gives the empty result instead of
// an exception.
std::string FindWizardImage(const std::string& programFolder) {
  std::error_code ec;
  for (fs::directory_iterator it(programFolder.empty() ? "." : programFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (strcasecmp(name.c_str(), "wizimage.bmp") == 0 && it->is_regular_file(ec)) {
      // The result keeps the folder as it was given, adding a slash only where one is needed; an
      // empty folder searches the current one and returns the bare name.
      std::string folder = programFolder;
      if (!folder.empty() && folder.back() != '/') folder += '/';
      return folder + name;
    }
  }
  return {};
}
