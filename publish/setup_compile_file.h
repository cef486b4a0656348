#pragma once
// The main window's compile of an installer script: from a file or from the lines of its
// hidden Memo1, with a progress window showing the compiler's status lines whose Stop ends
// the compile (the earlier output stays as it was).

#include <string>

class QPlainTextEdit;
class QWidget;

// Compiles the script; the program folder holds "compiler:" files and the runtime stubs.
// On success tells the user which installer was written and gives its path. A compile error
// from the memo's script selects the start of its line in the memo; every error passes on.
std::string CompileFile(QWidget* mainWindow, QPlainTextEdit* memo, const std::string& fileName, bool fromFile,
                        const std::string& programDir);
