#pragma once
// A file type to register with the desktop: its extension, name and opening program, with
// the fields of a DDE conversation kept for what the caller sets. The desktop has no DDE:
// files handed to a running program arrive through its instance channel, so Register
// writes only this program's own application entry (with the type's MIME type when it is
// one of the icon types) and never the entry or default opener of another type.

#include <string>

class FileAssociations;

class TFileType {
 public:
  std::string FileExtension, FileTypeName, OpenWith, DdeMessage, DdeIfExec, DdeApplication, DdeTopic, MenuCaption, Verb;
  bool UseDde = false;

  // Puts a "." in front when the text does not begin with one.
  void SetFileExtension(const std::string& text);
  // Fills the gaps; raises std::runtime_error when the program or the extension is missing.
  bool Validate();
  // Validates, then writes our application entry; true after writing. Raises on failure.
  bool Register(FileAssociations& associations);
};
