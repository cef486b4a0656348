#pragma once
// The installer script Distribute Icons writes for its collection: every line fixed, the
// dialog's values put in quoted as the script language wants, and values that would change
// the script's meaning refused before anything is written.

#include <string>
#include <vector>

#include "platform/errors.h"

// A dialog value the script cannot carry; the text says which field and why.
class EInstallerScriptError : public Exception {
 public:
  using Exception::Exception;
};

struct TInstallerScriptValues {
  std::string Title;          // Edit10
  std::string Version;        // Edit13
  std::string Notice;         // Edit11
  std::string Folder;         // Edit2: below the programs folder
  std::string Group;          // Edit9
  bool DiskSpanning = false;  // CheckBox2
  bool Uninstaller = true;    // CheckBox1
  bool DesktopIcon = true;    // CheckBox3
  std::string ProgramFolder;  // with its trailing "/"
  std::string LogoColour;     // ComboBox2's name, "Teal"
  std::string BackColour;     // ComboBox1's name
  std::string Logo;           // Edit12, used when the file exists
  std::string Licence;        // Edit14, used when the file exists
  std::vector<std::string> Files;
  std::string ExeName;  // the collection's file name
};

// The script's lines. Raises EInstallerScriptError for an empty, absolute or climbing folder,
// a group with a backslash or "..", or any value with a line break.
std::vector<std::string> InstallerScriptLines(const TInstallerScriptValues& values);

// The wizard picture beside the program, its name matched without regard to case; empty when
// there is none.
std::string FindWizardImage(const std::string& programFolder);
