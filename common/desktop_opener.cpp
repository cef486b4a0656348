/*
 * Runs the desktop's opener as a child process and reports back only on failure. The constructor
 * connects the process signals before it starts the program; standard error is gathered while it
 * runs, and a failed start or the finish leads to End. End passes a text to onFailure, or stays
 * silent on success, and then the object deletes itself, so a pointer from Show must not be used
 * after that.
 */
#include "common/desktop_opener.h"

#include <QProcess>
#include <QTimer>

#include "common/message_boxes.h"

namespace {

// Enough for the opener's own complaint; a browser that keeps writing is not kept in memory.
constexpr qsizetype kErrorTail = 2000;

// Each new object copies this value in its constructor, so a change reaches only openers started
// later.
QString& OpenerProgram() {
  static QString program = "xdg-open";
  return program;
}

}  // namespace

void TDesktopOpener::SetOpenerProgram(const QString& program) {
  OpenerProgram() = program.isEmpty() ? QString("xdg-open") : program;
}

TDesktopOpener* TDesktopOpener::Show(const QString& target, const QString& what,
                                     std::function<void(const QString&)> onFailure, QObject* parent) {
  return new TDesktopOpener(target, what, std::move(onFailure), parent);
}

TDesktopOpener::TDesktopOpener(const QString& target, const QString& what,
                               std::function<void(const QString&)> onFailure, QObject* parent)
    : QObject(parent), what_(what), onFailure_(std::move(onFailure)), process_(new QProcess(this)) {
  const QString opener = OpenerProgram();
  // With null devices the opener cannot wait for input or block on an output pipe that nobody
  // reads.
  process_->setStandardInputFile(QProcess::nullDevice());
  process_->setStandardOutputFile(QProcess::nullDevice());
  connect(process_, &QProcess::readyReadStandardError, this, [this] {
    errors_ += process_->readAllStandardError();
    if (errors_.size() > kErrorTail) errors_ = errors_.right(kErrorTail);
  });
  // QProcess does not emit finished after a failed start, so that case ends here. A crash raises
  // errorOccurred too, but finished follows and reports it.
  connect(process_, &QProcess::errorOccurred, this, [this, opener](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      End(QString("%1 could not be shown: the desktop's opener (%2) could not be started.").arg(what_, opener));
  });
  connect(process_, &QProcess::finished, this, [this, opener](int code, QProcess::ExitStatus status) {
    errors_ += process_->readAllStandardError();
    if (status == QProcess::NormalExit && code == 0) {
      End({});
      return;
    }
    QString text = status == QProcess::NormalExit
                       ? QString("%1 could not be shown: the desktop's opener (%2) ended with exit code %3.")
                             .arg(what_, opener)
                             .arg(code)
                       : QString("%1 could not be shown: the desktop's opener (%2) stopped.").arg(what_, opener);
    const QString said = QString::fromLocal8Bit(errors_.right(kErrorTail)).trimmed();
    if (!said.isEmpty()) text += "\n\n" + said;
    End(text);
  });
  process_->start(opener, {target});
}

void TDesktopOpener::End(const QString& failure) {
  // The first outcome wins, so onFailure runs at most once.
  if (ended_) return;
  ended_ = true;
  // Told after the process's own signal has returned; the object goes after the message.
  QTimer::singleShot(0, this, [this, failure] {
    if (!failure.isEmpty() && onFailure_) onFailure_(failure);
    deleteLater();
  });
}

void VisitWebPage(const QString& url) {
  TDesktopOpener::Show(url, "The page " + url,
                       [](const QString& text) { AlertMessage("Tessarine", text.toStdString()); });
}
