/*
 * Sends document dialogs through one replaceable runner held in a function-local static, falling
 * back to exec() when it is empty.
 */
#include "editor/document_dialogs.h"

#include <QDialog>

namespace {
std::function<int(QDialog&)>& Runner() {
  static std::function<int(QDialog&)> runner;
  return runner;
}
}  // namespace

int RunDocumentDialog(QDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.exec(); }

void SetDocumentDialogRunner(std::function<int(QDialog&)> runner) { Runner() = std::move(runner); }
