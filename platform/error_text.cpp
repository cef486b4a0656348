/*
 * Turns exceptions and I/O error codes into the texts shown to the user. ExceptionMessageText
 * sorts an exception by its type; for an EInOutError it starts from the text IoErrorMessage has
 * for the code and adds the file's name. WriteFailureReason gives the bare reason instead, taken
 * from the exception's own message. The two call each other, but for opposite cases (one for an
 * EInOutError, the other for anything else), so the calls end after one step.
 */
#include "platform/error_text.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/errors.h"
#include "platform/folders.h"

namespace {

const char* kOutOfMemoryText =
    "There is not enough memory to complete\rthe requested operation! Try closing\runused applications or "
    "reconfiguring\rWindows to free additional memory.";
const char* kInvalidPointerText =
    "Unable to release allocated memory! Memory\rmay have been corrupted by another application.";

// Taken while the program's modules start, before the main window sets its own title.
const std::string g_capturedTitle = AppTitleOfProgramFile(ProgramFile());

}  // namespace

// Codes 19 and 150 share a text, as do 101 and 112. Only 0 gives an empty text: a code without a
// case still shows its number, so 7 gives "Unknown Error #7".
std::string IoErrorMessage(int code) {
  switch (code) {
    case 0:
      return "";
    case 1:
      return "Invalid DOS function!";
    case 2:
      return "File not found!";
    case 3:
      return "Invalid filename or directory!";
    case 4:
      return "Too many files open!";
    case 5:
      return "Access denied! The file is set to Read Only, is currently in use by another\r\napplication or the "
             "disk has been write protected.";
    case 6:
      return "Invalid file handle!";
    case 8:
      return "Not enough memory!";
    case 12:
      return "Invalid file access code!";
    case 15:
      return "Invalid drive!";
    case 16:
      return "Cannot remove current directory.";
    case 19:
    case 150:
      return "Disk is write protected!";
    case 30:
      return "The disk that you are currently trying to use contains an error.\r\nThis is usually caused by bad "
             "sectors on the disk itself.";
    case 31:
      return "Disk is unformatted.";
    case 32:
      return "File is currently being used by the system.";
    case 100:
      return "Disk read error! File may be damaged.";
    case 101:
    case 112:
      return "The disk is full! Please insert another disk and try again.";
    case 106:
      return "Invalid file format!";
    case 152:
      return "The drive is empty! Please insert~a diskette and try again.";
    case 154:
      return "CRC error in data!";
    case 156:
      return "Disk seek error!";
    case 157:
      return "Unknown media type!";
    case 158:
      return "Sector not found!";
    case 159:
      return "The printer is out of paper!";
    case 160:
      return "Device write fault!";
    case 161:
      return "Device read fault!";
    case 162:
      return "Hardware failure!";
    case 10001:
      return "Unable to create temporary file! Check\rdirectory settings under Preferences in\rthe Options menu.";
    default:
      return "Unknown Error #" + std::to_string(code);
  }
}

const std::string& CapturedAppTitle() { return g_capturedTitle; }

std::string AppTitleOfProgramFile(const std::string& programFile) {
  const std::string stem = std::filesystem::path(programFile).stem().string();
  std::string lower = stem;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 are where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Installed programs are named in lower case; the alerts carry the product's name.
  if (stem.empty() || lower == "tessarine") return "Tessarine";
  // The lower-case copy serves only the comparison; another name keeps its own case, so
  // "/opt/MyEdit.bin" gives "MyEdit".
  return stem;
}

std::string WriteFailureReason(const std::exception& e) {
  const auto* io = dynamic_cast<const EInOutError*>(&e);
  if (!io) return ExceptionMessageText(e);
  // The file layer's messages read "<file>: <the system's reason>".
  std::string reason = io->what();
  // With FileName "a.txt", "a.txt: Permission denied" becomes "Permission denied". The default
  // message the EInOutError constructor builds, such as "I/O error 2", says nothing to a user and
  // is replaced by the text for the code. Any other message is returned unchanged.
  const std::string named = io->FileName + ": ";
  if (!io->FileName.empty() && reason.rfind(named, 0) == 0)
    reason.erase(0, named.size());
  else if (reason == "I/O error " + std::to_string(io->ErrorCode))
    reason = IoErrorMessage(io->ErrorCode);
  return reason;
}

std::string ExceptionMessageText(const std::exception& e) {
  if (auto* io = dynamic_cast<const EInOutError*>(&e)) {
    // The user learns which file failed: the one named, never a temporary file of a save.
    std::string text = IoErrorMessage(io->ErrorCode);
    // "Access denied" stands for several causes; the read-only text fits only some of them.
    if (io->ErrorCode == ioAccessDenied && !io->FileName.empty()) {
      // The code is 5 in all these cases, so only the wording of the reason tells them apart. The
      // comparisons depend on the exact texts the file layer raises; a change there must be made
      // here too, or the general text for code 5 is shown.
      const std::string reason = WriteFailureReason(e);
      if (reason == std::strerror(EISDIR))
        text = "The name is that of a folder, not a file!";
      else if (reason == "not a regular file")
        text = "The name is that of a device, FIFO or socket, not a regular file!";
      else if (reason.rfind("cannot be read: ", 0) == 0)  // a reader's open was refused
        text = "Access denied! The file cannot be read.";
    }
    // An empty text (code 0) stays empty even when a file is named. Otherwise the name follows
    // after a blank line: "File not found!", then "a.txt".
    return text.empty() || io->FileName.empty() ? text : text + "\r\r" + io->FileName;
  }
  // EOutOfMemory does not derive from std::bad_alloc, so both types have to be tested.
  if (dynamic_cast<const EOutOfMemory*>(&e) || dynamic_cast<const std::bad_alloc*>(&e)) return kOutOfMemoryText;
  if (dynamic_cast<const EInvalidPointer*>(&e)) return kInvalidPointerText;
  return e.what();
}
