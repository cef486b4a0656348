#include "common/error_report.h"

#include "common/message_boxes.h"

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
