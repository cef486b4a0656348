/*
 * Drives CompileFile end to end, with the script taken from a memo or from a file on disk, and
 * checks what the caller is left with: the returned installer path, the alert, the cursor in the
 * memo and the window's enabled state. Two tests put ScriptedMessages in place of the dialogs, so
 * its recorded alerts and progress can be read afterwards. The key test shows the real alert
 * instead and answers it from a timer while CompileFile is still running. A failed or stopped
 * compile is expected to arrive as ESetupCompilerError.
 */
#include "publish/setup_compile_file.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "common/dialog_message_service.h"
#include "platform/messages.h"
#include "publish/setup_compiler.h"
#include "tests/publish/setup_fixture.h"

namespace {

// Every line gets a newline, the last one too, so script line n is text block n - 1 in the memo
// and one empty block follows the script.
QString Script(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& l : lines) text += QString::fromStdString(l) + "\n";
  return text;
}

}  // namespace

TEST(SetupCompileFile, CompilesTheMemoShowsProgressAndNamesTheInstaller) {
  SetupFixture f;
  ScriptedMessages messages;
  QWidget window;
  QPlainTextEdit memo(&window);
  memo.setPlainText(Script(SetupFixture::Minimal()));
  std::string out = CompileFile(&window, &memo, f.scripts.File("Setup.ini"), false, f.program.Path());
  EXPECT_EQ(out, f.scripts.File("setup.exe"));
  // An ASSERT, because the next lines index alerts[0] and must not run on an empty list.
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Create Distribution File");
  EXPECT_EQ(messages.alerts[0].text,
            "The icons have been successfully compiled and the result has been stored in the file:\r\"" + out + "\"");
  ASSERT_EQ(messages.progress.size(), 1u);
  EXPECT_FALSE(messages.progress[0]->statuses.empty());
  EXPECT_TRUE(window.isEnabled());
}

// The success message is the program's own alert, owned by the main window: it answers its
// keys like every other message box.
TEST(SetupCompileFile, TheSuccessMessageClosesWithReturnAndEscape) {
  SetupFixture f;
  QWidget window;
  QPlainTextEdit memo(&window);
  memo.setPlainText(Script(SetupFixture::Minimal()));
  window.show();
  DialogMessageService service;
  service.CreateAlertDialog(&window);
  SetMessageService(&service);
  // Declared after the service, so it is destroyed first: the global pointer is cleared before the
  // service goes, however the test ends.
  struct Restore {
    ~Restore() { SetMessageService(nullptr); }
  } restore;
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    bool seen = false, enabled = false, closedByKey = false;
    QWidget* box = service.AlertDialog();
    std::function<void()> answer = [&] {
      if (!box->isVisible()) {
        QTimer::singleShot(5, answer);  // the compile's progress window comes first
        return;
      }
      seen = true;
      enabled = box->isEnabled();
      QWidget* target = box->focusWidget() ? box->focusWidget() : box;
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
      QApplication::sendEvent(target, &press);
      QApplication::sendEvent(target, &release);
      closedByKey = !box->isVisible();
      if (!closedByKey) static_cast<QDialog*>(box)->done(0);  // so a failing run ends
    };
    // Set before the call, since CompileFile does not return until the alert is closed; the timer
    // fires in the event loop running inside it.
    QTimer::singleShot(5, answer);
    CompileFile(&window, &memo, f.scripts.File("Setup.ini"), false, f.program.Path());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(closedByKey);
  }
}

TEST(SetupCompileFile, AnErrorSelectsItsLineAndStopLeavesNoInstaller) {
  SetupFixture f;
  ScriptedMessages messages;
  QWidget window;
  QPlainTextEdit memo(&window);
  std::vector<std::string> lines = SetupFixture::Minimal();
  lines.push_back("[Files]");
  lines.push_back("Source: missing.txt; DestDir: {app}");  // the seventh line
  memo.setPlainText(Script(lines));
  try {
    CompileFile(&window, &memo, f.scripts.File("Setup.ini"), false, f.program.Path());
    FAIL() << "compiled";
  } catch (const ESetupCompilerError& e) {
    EXPECT_EQ(e.LineNumber, 7);
  }
  EXPECT_EQ(memo.textCursor().blockNumber(), 6);
  EXPECT_EQ(memo.textCursor().positionInBlock(), 0);
  EXPECT_TRUE(window.isEnabled());

  // An error tied to no line selects nothing.
  memo.setPlainText(Script({"[Setup]", "Bits=32"}));
  // The end is position 16 (two lines of 7 characters, each with its newline), so a jump to the
  // start of either line would show.
  memo.moveCursor(QTextCursor::End);
  int before = memo.textCursor().position();
  EXPECT_THROW(CompileFile(&window, &memo, f.scripts.File("Setup.ini"), false, f.program.Path()), ESetupCompilerError);
  EXPECT_EQ(memo.textCursor().position(), before);

  // From a file; then Stop in the progress window takes that installer away with it.
  WriteText(f.scripts.File("Setup.ini"), Script(SetupFixture::Minimal()).toStdString());
  std::string out = CompileFile(&window, nullptr, f.scripts.File("Setup.ini"), true, f.program.Path());
  // The file must exist here, or its absence after the stopped run would prove nothing.
  ASSERT_TRUE(std::filesystem::exists(out));
  WriteText(f.scripts.File("Setup.ini"), Script(SetupFixture::Minimal()).toStdString() + "AppCopyright=new\n");
  // Set only now, so that the first compile could run to its end.
  messages.cancelAfterSteps = 3;
  EXPECT_THROW(CompileFile(&window, nullptr, f.scripts.File("Setup.ini"), true, f.program.Path()), ESetupCompilerError);
  EXPECT_FALSE(std::filesystem::exists(out));
}
