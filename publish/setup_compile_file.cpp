#include "publish/setup_compile_file.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <filesystem>

#include "common/message_boxes.h"
#include "platform/messages.h"
#include "publish/setup_compiler.h"

namespace {

// The memo's lines, one at a time; a line longer than the compiler takes is reported as such.
TScriptLineReader CompilerReadScriptProcEdit(QPlainTextEdit* memo) {
  auto counter = std::make_shared<int>(0);
  return [memo, counter](bool reset, std::string& line) -> uint8_t {
    if (reset) *counter = 0;
    QTextDocument* doc = memo->document();
    if (*counter >= doc->blockCount()) return slEnd;
    std::string text = doc->findBlockByNumber((*counter)++).text().toUtf8().toStdString();
    if (text.size() > kMaxScriptLine) {
      line = text.substr(0, kMaxScriptLine + 1);
      return slTooLong;
    }
    line = text;
    return slLine;
  };
}

TScriptLineReader CompilerReadScriptProcFile(const std::string& fileName) { return MakeScriptFileReader(fileName); }

// Compiles with the main window disabled and the hourglass up; both are restored on every
// path before the caller shows anything.
std::string RunCompile(QWidget* mainWindow, QPlainTextEdit* memo, const std::string& folder, TScriptLineReader& reader,
                       bool fromFile, const std::string& programDir, const std::string& caption) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (mainWindow) mainWindow->setEnabled(false);
  struct Restore {
    QWidget* window;
    ~Restore() {
      if (window) window->setEnabled(true);
      QApplication::restoreOverrideCursor();
    }
  } restore{mainWindow};
  std::unique_ptr<ProgressReporter> progress = Messages().BeginProgress(caption);
  auto status = [&](const std::string& text) {
    if (!text.empty()) progress->SetStatus(caption, text);
  };
  auto idle = [&]() {
    progress->ProcessEvents();
    progress->Step();
    if (progress->Cancelled()) throw ESetupCompilerError("ERROR: The compile was stopped.", 0);
  };
  std::string output;
  try {
    output = CompileSetupScript(folder, reader, programDir, idle, status);
  } catch (const ESetupCompilerError& e) {
    if (!fromFile && memo && e.LineNumber > 0) {
      QTextBlock block = memo->document()->findBlockByNumber(e.LineNumber - 1);
      QTextCursor cursor(block);
      memo->setTextCursor(cursor);
      memo->ensureCursorVisible();
    }
    throw;
  }
  return output;
}

}  // namespace

std::string CompileFile(QWidget* mainWindow, QPlainTextEdit* memo, const std::string& fileName, bool fromFile,
                        const std::string& programDir) {
  TScriptLineReader reader = fromFile ? CompilerReadScriptProcFile(fileName) : CompilerReadScriptProcEdit(memo);
  std::string folder = std::filesystem::path(fileName).parent_path().string();
  const std::string caption = "Create Distribution File";
  std::string output = RunCompile(mainWindow, memo, folder, reader, fromFile, programDir, caption);
  // The window is enabled again first: the message box belongs to it and would otherwise stay
  // disabled, deaf to OK, Return and Escape.
  AlertMessage(caption, "The icons have been successfully compiled and the result has been stored in the file:\r\"" +
                            output + "\"");
  return output;
}
