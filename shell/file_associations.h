#pragma once
// Which program the desktop opens the icon file types with. The desktop keeps this in the
// freedesktop stores: an application entry ("tessarine.desktop") under the user's data
// folder, the MIME types of the extensions (our own package for the two library types the
// desktop does not know), and the default application of each type in the user's
// mimeapps.list. Only the five icon types are ever touched; nothing here writes an entry or
// a default of another type or another program.
//
// An association is shown as a list item "ext|type||command": the extension in capitals with
// its dot, the MIME type, and the command line of the current opener (the program's own path
// in double quotes when the type has none). A command uses "%1" for the file, as the list
// always did; the application entry says "%f" instead.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class Registry;

// Where the desktop keeps its stores.
struct AssociationFolders {
  std::string dataHome;                 // $XDG_DATA_HOME
  std::string configHome;               // $XDG_CONFIG_HOME
  std::vector<std::string> dataDirs;    // $XDG_DATA_DIRS
  std::vector<std::string> configDirs;  // $XDG_CONFIG_DIRS
  static AssociationFolders FromEnvironment();
};

// The name of our application entry.
inline constexpr const char* kOwnDesktopEntry = "tessarine.desktop";
// The section of the settings that remembers each type's opener before this program took
// it over (value name ".ICO" etc.).
inline constexpr const char* kPreviousOpenerSection = "Tessarine";

// A failure of the association stores, with the text shown to the user.
class AssociationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AssociationItem {
  std::string ext, type, command;
};
std::string AssociationItemText(const AssociationItem& item);
// The three non-empty fields of an item in order (empty fields are skipped).
AssociationItem SplitAssociationItem(const std::string& text);

// True for ".ICO", ".CUR", ".ANI", ".ICL" and ".CUL" in any case.
bool IsAssociableExtension(const std::string& ext);
// The MIME type the desktop knows the extension by; empty for other extensions.
std::string MimeTypeOfExtension(const std::string& ext);
// The command as an opener runs it: unchanged when it names "%1" already, else followed by
// a blank and "%1" in double quotes.
std::string CommandWithFileArgument(const std::string& command);

class FileAssociations {
 public:
  FileAssociations(AssociationFolders folders, std::string programPath);

  const std::string& ProgramPath() const { return program_; }
  const AssociationFolders& Folders() const { return folders_; }

  // One item per icon type, in the order of their extensions.
  std::vector<std::string> ScanAssociations() const;
  // The application entry that opens a MIME type now; empty when there is none (or the one
  // named is not installed).
  std::string DefaultHandler(const std::string& mimeType) const;
  // The file of an installed application entry, and its command line.
  std::optional<std::string> DesktopEntryFile(const std::string& id) const;
  std::string HandlerCommand(const std::string& id) const;

  // Makes command the opener of ext (other extensions are left alone). A command of this
  // program writes our application entry with that command; any other command must be
  // the one of an installed application entry, which then becomes the default; a bare
  // entry name ("viewer.desktop") names that entry. Raises AssociationError otherwise, and
  // on a store that cannot be written; nothing is half written.
  void SetAssociation(const std::string& ext, const std::string& command);
  // Makes an installed application entry the opener of ext.
  void SetDefaultHandler(const std::string& ext, const std::string& id);
  // Writes our application entry (its Exec line from a command with "%1") and the MIME
  // package of the library types, and refreshes the desktop's MIME database when the tool
  // for it is installed.
  void WriteOwnEntry(const std::string& command) const;

 private:
  std::string ExecOfCommand(const std::string& command) const;
  std::string FindEntryRunning(const std::string& program) const;
  AssociationFolders folders_;
  std::string program_;
};

// "Make Tessarine the Associated Application": our program becomes the opener of ext; the
// opener it had is recorded under kPreviousOpenerSection of store the first time only (an
// empty record when it had none or had this program already).
void MakeProgramAssociated(FileAssociations& associations, Registry& store, const std::string& ext);
// "Restore the Default Associated Application": puts the recorded opener back. False, with
// nothing written, when no opener was recorded for ext.
bool RestorePreviousAssociation(FileAssociations& associations, Registry& store, const std::string& ext);

// What the association list shows of a command (a command that begins with a quoted program
// shows only that path, in quotes), and that text shortened from its start until
// fits(text) holds.
std::string ApplistShownCommand(const std::string& command);
template <class Fits>
std::string ShortenFromStart(std::string text, Fits fits) {
  while (!text.empty() && !fits(text)) text.erase(0, 1);
  return text;
}
