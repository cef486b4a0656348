#pragma once
// The installer's constants and where they lead on this system. A constant names a folder (or
// a value); a destination must start with a folder we may write to, and nothing after the
// constant may lead out of it.

#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"

// A script whose text cannot be carried out here (an unknown constant, a folder that does
// not exist on this system, a destination that leaves its folder).
class ESetupEntryError : public Exception {
 public:
  using Exception::Exception;
};

struct TSetupFolders {
  std::string App;           // {app}: the folder the user chose
  std::string ProgramFiles;  // {pf}: ~/.local/opt
  std::string Temp;          // {tmp}: private to this run
  std::string Source;        // {src}: the installer's folder
  std::string SourceExe;     // {srcexe}: the installer itself
  std::string Fonts;         // {fonts}: $XDG_DATA_HOME/fonts
  std::string UserDocs;      // {userdocs}: the XDG documents folder
  std::string UserAppData;   // {userappdata}: $XDG_CONFIG_HOME
  std::string Applications;  // {userprograms}, {userstartmenu}: $XDG_DATA_HOME/applications
  std::string Autostart;     // {userstartup}: $XDG_CONFIG_HOME/autostart
  std::string Desktop;       // {userdesktop}: the XDG desktop folder
  std::string GroupName;     // {groupname}; {group} is Applications/GroupName
};

// The per-user folders from the environment (HOME, XDG_*; user-dirs.dirs for the desktop
// and documents). App, Temp, Source, SourceExe and GroupName are left for the caller.
TSetupFolders UserSetupFolders();

// One row of the constants table: the name between the braces and the folder it stands for,
// or none for a constant that names nothing we may write on this system.
struct TSetupConstant {
  const char* Name;
  std::string TSetupFolders::*Folder;  // null: a value, or not available here
  bool Writable;
};
const std::vector<TSetupConstant>& SetupConstantTable();

// The text with its constants replaced ("{{" gives "{", "{\}" a backslash, "{%NAME}" the
// environment variable) and backslashes turned into slashes. Raises ESetupEntryError for an
// unknown constant or one this system does not have.
std::string ExpandSetupConstants(const std::string& text, const TSetupFolders& folders);

// A destination checked before anything is written: the folder of the constant it starts
// with and the path below it, every part a plain name.
struct TSetupDestination {
  std::string Root;                // the constant's folder
  std::vector<std::string> Parts;  // below it; empty: the folder itself
  std::string Path() const;        // Root joined with the parts
};

// Checks a destination text: it starts with a writable folder constant, its parts are plain
// names ("." and ".." are refused, as are empty names and names with control characters),
// and no folder on the way that already exists is a symbolic link. Raises ESetupEntryError
// naming the entry.
TSetupDestination ResolveSetupDestination(const std::string& text, const TSetupFolders& folders,
                                          const std::string& entry);
// True when the nearest existing folder of the path may be written by us.
bool CanWriteBelow(const std::string& path);
