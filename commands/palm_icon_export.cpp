/*
 * Turns a canvas into text and writes it in one go. The export command settles the file name and
 * asks its questions first, so an early return never reaches the write.
 */
#include "commands/palm_icon_export.h"

#include <filesystem>

#include "commands/document_commands.h"
#include "common/message_boxes.h"
#include "common/read_only_question.h"
#include "editor/child_form.h"
#include "formats/palm_icon_format.h"
#include "platform/binary_file.h"

void SavePalmIcon(const TChildForm* active, const std::string& file) {
  const std::string text = active ? EncodePalmIcon(active->doc.Canvas) : std::string("\r\n");
  WriteFileAtomically(file, text.data(), text.size());
}

bool SaveAsPalmPilotDateBookicon(const TChildForm* active, bool ownSelector,
                                 const std::function<std::string(const std::string& filter)>& chooseFile) {
  // The program's own selector lists text files first and then every type Open reads.
  std::string filter = "*.TXT files|*.TXT|All files (*.*)|*.*";
  if (ownSelector) {
    const std::string open = TDocumentCommands::kOpenFilter;
    // Drops the description before the first bar and keeps what follows: "Images|*.BMP" would
    // become "Text files|*.TXT;*.BMP".
    filter = "Text files|*.TXT;" + open.substr(open.find('|') + 1);
  }
  std::string file = chooseFile(filter);
  if (file.empty()) return false;
  // Comes before the existence test so that the question names the file really written: "icon"
  // becomes "icon.Txt", "icon.dat" stays.
  if (!std::filesystem::path(file).has_extension()) file += ".Txt";
  std::error_code ec;
  if (std::filesystem::exists(file, ec) &&
      !AskYesNo("File already exists", file + "\r already exists on the system, Overwrite?"))
    return false;
  if (!ResolveReadOnly(file)) return false;
  SavePalmIcon(active, file);
  return true;
}
