/*
 * Collects the fields of a file type, gives defaults to the empty ones and registers the type by
 * having FileAssociations write this program's entry. Register runs Validate first, so a missing
 * program or extension raises before anything is written.
 */
#include "shell/file_type.h"

#include <filesystem>
#include <stdexcept>

#include "shell/file_associations.h"

void TFileType::SetFileExtension(const std::string& text) {
  FileExtension = !text.empty() && text[0] == '.' ? text : "." + text;
}

bool TFileType::Validate() {
  // The extension begins with a dot when set through SetFileExtension, so ".ico" gives "ico File".
  if (FileTypeName.empty() && !FileExtension.empty()) FileTypeName = FileExtension.substr(1) + " File";
  if (OpenWith.empty()) throw std::runtime_error("TFileType.OpenWith has not been set");
  if (FileExtension.empty()) throw std::runtime_error("TFileType.FileExtension has not been set");
  if (Verb.empty()) Verb = "Open";
  if (MenuCaption.empty()) MenuCaption = "&" + Verb;
  if (UseDde) {
    if (DdeMessage.empty()) DdeMessage = "[Open(%1)]";
    // The program's file name without folder and last suffix: "/opt/view.bin" gives "view".
    if (DdeApplication.empty()) DdeApplication = std::filesystem::path(OpenWith).stem().string();
    if (DdeTopic.empty()) DdeTopic = "Server";
  }
  return true;
}

bool TFileType::Register(FileAssociations& associations) {
  Validate();
  // The entry written is this program's own: it never names another program.
  std::error_code ec;
  // Different spellings of one file, such as a link, are accepted. A path that cannot be looked up
  // compares as false and raises.
  if (OpenWith != associations.ProgramPath() && !std::filesystem::equivalent(OpenWith, associations.ProgramPath(), ec))
    throw std::runtime_error("Only Tessarine itself can be registered as an opener here, not " + OpenWith + ".");
  associations.WriteOwnEntry("\"" + OpenWith + "\" \"%1\"");
  return true;
}
