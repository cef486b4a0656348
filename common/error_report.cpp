/*
 * Turns error codes and exceptions into text and passes it to ShowAppMessage, which puts it in the
 * alert box. The save functions choose between a message that names the file and the general
 * exception text.
 */
#include "common/error_report.h"

#include "common/message_boxes.h"
#include "platform/errors.h"

void ShowAppMessage(const std::string& text) { AlertMessage(CapturedAppTitle(), text); }

void ShowIoError(int code) { ShowAppMessage(IoErrorMessage(code)); }

void ShowExceptionMessage(const std::exception& e) {
  std::string text = ExceptionMessageText(e);
  if (!text.empty()) ShowAppMessage(text);
}

void ShowExceptionMessage(std::exception_ptr e) {
  // Rethrowing is how the object behind the pointer is reached, and rethrowing a null one is
  // undefined.
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    ShowExceptionMessage(ex);
  } catch (...) {
    ShowAppMessage("Unknown error");
  }
}

std::string SaveFailureText(const std::exception& e) {
  const auto* io = dynamic_cast<const EInOutError*>(&e);
  if (!io || io->FileName.empty()) return ExceptionMessageText(e);
  return "Unable to save " + io->FileName + ":\r\r" + WriteFailureReason(e);
}

void ShowSaveFailure(const std::exception& e) {
  const std::string text = SaveFailureText(e);
  if (!text.empty()) ShowAppMessage(text);
}

void ShowFailureWriting(const std::string& file, const std::exception& e) {
  const auto* io = dynamic_cast<const EInOutError*>(&e);
  // The names must match exactly, so an I/O error on another file gets the general text.
  if (io && !file.empty() && io->FileName == file)
    ShowSaveFailure(e);
  else
    ShowExceptionMessage(e);
}
