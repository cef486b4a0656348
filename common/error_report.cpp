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
  // The file layer's messages read "<file>: <the system's reason>".
  std::string reason = io->what();
  const std::string named = io->FileName + ": ";
  if (reason.rfind(named, 0) == 0)
    reason.erase(0, named.size());
  else if (reason == "I/O error " + std::to_string(io->ErrorCode))
    reason = IoErrorMessage(io->ErrorCode);
  return "Unable to save " + io->FileName + ":\r\r" + reason;
}

void ShowSaveFailure(const std::exception& e) {
  const std::string text = SaveFailureText(e);
  if (!text.empty()) ShowAppMessage(text);
}
