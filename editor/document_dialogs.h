#pragma once
// How the document window shows its small modal dialogs (hot spot, title and author, grid,
// target chooser, icon test, the New and Duplicate forms). Tests put a script in place of
// exec() so that nothing blocks headless.

#include <functional>

class QDialog;

// Shows `dialog` modally and gives its result.
int RunDocumentDialog(QDialog& dialog);
// A script in place of exec(); empty: exec() again.
void SetDocumentDialogRunner(std::function<int(QDialog&)> runner);
