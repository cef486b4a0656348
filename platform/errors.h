#pragma once
// Exception classes of the program. Failures are raised and shown once, at the event handler,
// through ShowExceptionMessage.

#include <stdexcept>
#include <string>

// Base of the program's own exceptions; carries the message shown to the user.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A failed file operation, carrying the DOS/runtime I/O error number
// (2 file not found, 3 path not found, 5 access denied, 100 read past end, 101 disk full...).
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code, const std::string& message = {}, const std::string& fileName = {})
      : Exception(message.empty() ? "I/O error " + std::to_string(code) : message),
        ErrorCode(code),
        FileName(fileName) {}
  int ErrorCode;
  // The user's file the failure concerns, when known; the message shown names it.
  std::string FileName;
};

// Memory released twice or never allocated.
class EInvalidPointer : public Exception {
 public:
  explicit EInvalidPointer(const std::string& message = "Invalid pointer operation") : Exception(message) {}
};

// Not enough memory; std::bad_alloc is treated the same way.
class EOutOfMemory : public Exception {
 public:
  explicit EOutOfMemory(const std::string& message = "Out of memory") : Exception(message) {}
};

// Our own numbers beside the system's I/O error codes.
enum IoErrorCode : int {
  ioFileNotFound = 2,
  ioPathNotFound = 3,
  ioTooManyFiles = 4,
  ioAccessDenied = 5,
  ioNotEnoughMemory = 8,
  ioReadPastEnd = 100,
  ioDiskFull = 101,
  ioInvalidFormat = 106,
  ioTempFileFailed = 10001,
};

// Maps an errno value to the I/O error number the messages know.
int IoCodeFromErrno(int err);
