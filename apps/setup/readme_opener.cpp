/*
 * Runs xdg-open on one file as a child process and turns its outcome into at most one message for
 * the user. The process signals for a failed start and for the end both lead to End, which acts on
 * the first outcome, calls the callback on a failure and releases WaitForEnd. Standard error is
 * gathered as it arrives, so that its last part can be added to that message.
 */
#include "apps/setup/readme_opener.h"

#include <QEventLoop>
#include <QProcess>

namespace {

constexpr char kOpener[] = "xdg-open";
// Enough for the opener's own complaint; a viewer that keeps writing is not kept in memory.
constexpr qsizetype kErrorTail = 2000;

}  // namespace

TReadmeOpener::TReadmeOpener(const std::string& file, std::function<void(const QString&)> onFailure)
    : file_(QString::fromStdString(file)), onFailure_(std::move(onFailure)), process_(std::make_unique<QProcess>()) {
  process_->setStandardInputFile(QProcess::nullDevice());
  process_->setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(process_.get(), &QProcess::readyReadStandardError, [this] {
    errors_ += process_->readAllStandardError();
    // With 1500 bytes held and 800 more read, the oldest 300 go.
    if (errors_.size() > kErrorTail) errors_ = errors_.right(kErrorTail);
  });
  // QProcess sends no finished signal after a failed start, so that case must end here; a crash is
  // still followed by finished.
  QObject::connect(process_.get(), &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      End(QString("The file %1 could not be shown: the desktop's opener (%2) could not be started.")
              .arg(file_, kOpener));
  });
  QObject::connect(process_.get(), &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
    errors_ += process_->readAllStandardError();
    if (status == QProcess::NormalExit && code == 0) {
      End({});
      return;
    }
    QString text =
        status == QProcess::NormalExit
            ? QString("The file %1 could not be shown: the desktop's opener (%2) ended with exit code %3.")
                  .arg(file_, kOpener)
                  .arg(code)
            : QString("The file %1 could not be shown: the desktop's opener (%2) stopped.").arg(file_, kOpener);
    const QString said = QString::fromLocal8Bit(errors_.right(kErrorTail)).trimmed();
    if (!said.isEmpty()) text += "\n\n" + said;
    End(text);
  });
  process_->start(kOpener, {file_});
}

TReadmeOpener::~TReadmeOpener() {
  if (!process_) return;
  // Disconnected first, so that the kill below cannot reach End and the callback during
  // destruction.
  process_->disconnect();
  if (process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished(-1);
  }
}

void TReadmeOpener::End(const QString& failure) {
  if (ended_) return;
  ended_ = true;
  // The callback runs before the loop is told to quit, so WaitForEnd returns after the failure was
  // told.
  if (!failure.isEmpty() && onFailure_) onFailure_(failure);
  if (waiting_) waiting_->quit();
}

void TReadmeOpener::WaitForEnd() {
  // Once ended, nothing would call quit any more and the loop would not return.
  if (ended_) return;
  QEventLoop loop;
  waiting_ = &loop;
  loop.exec();
  waiting_ = nullptr;
}
