/*
 * Asks before a read-only file is replaced, adds the owner's write bit on a yes, and then tests
 * again, so that a failed chmod ends in an alert and false.
 */
#include "common/read_only_question.h"

#include <sys/stat.h>

#include "common/message_boxes.h"
#include "platform/binary_file.h"

bool ResolveReadOnly(const std::string& file) {
  if (!IsReadOnlyFile(file)) return true;
  if (!AskYesNo("Warning",
                "Tessarine has determined that the file is set to Read Only and\rmay not be modified. If you continue "
                "with the saving process the\rRead Only attribute will be removed and the file will be "
                "overwritten.\r\rDo you wish to proceed by saving over the existing file?"))
    return false;
  struct stat st {};
  // Or-ing keeps the other permission bits: 0444 becomes 0644.
  if (::stat(file.c_str(), &st) == 0) ::chmod(file.c_str(), st.st_mode | S_IWUSR);
  if (IsReadOnlyFile(file)) {
    AlertMessage("Warning", "The file " + file + " is still read-only and was not saved.");
    return false;
  }
  return true;
}
